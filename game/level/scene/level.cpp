/*
 * Places the level the progress asks for, checks that it can be played and counts the money banked
 * in it. Enabling the loader either adopts a Level already in the scene, in testing mode, or
 * checks a template and instantiates it under _levelsContents. An accepted level goes through
 * DefineCurrentLevel, which makes it current and then has it work out its money targets. The
 * current level and the loaded flag are static state, cleared when the loader is destroyed.
 */
#include "game/level/scene/level.h"

#include <cmath>

#include "game/flow/manager/game_manager.h"
#include "game/heist/action_loading_bar.h"
#include "game/heist/atm.h"
#include "game/heist/leave_area.h"
#include "game/heist/money.h"
#include "game/level/scene/game_scenes.h"
#include "game/level/scene/loading_view.h"
#include "platform/core/log.h"

namespace game::level {

using platform::Ref;

void SceneContainer::Reflect(platform::TypeBuilder<SceneContainer>& b) {
  b.field("gameManager", &SceneContainer::gameManager);
}

void Level::Reflect(platform::TypeBuilder<Level>& b) {
  b.field("m_LevelInfo", &Level::m_LevelInfo).field("_atms", &Level::_atms).field("_coinsData", &Level::_coinsData);
}

float Level::LevelProgress() const {
  if (maxMoney_ == 0) return 0.f;
  // Both sums are cast before dividing to keep the fraction: 30 of 120 gives 0.25, where integer
  // division would give 0.
  return static_cast<float>(currentMoney_) / static_cast<float>(maxMoney_);
}

void Level::Initialize(LevelsManager* levelsManager, const SceneContainer& sceneContainer) {
  levelsManager_ = Ref<LevelsManager>(levelsManager);
  sceneContainer_ = sceneContainer;
  int32_t total = 0;
  for (const auto& atm : _atms)
    if (atm) total += atm->MoneyCount();
  // The target is rounded down to whole money: a total of 33 gives 13.2, so MinMoney is 13.
  minMoney_ = static_cast<int32_t>(std::floor(LevelsManager::progressCheckPoints[0] * static_cast<float>(total)));
  maxMoney_ = total;
}

// The wallet receives the amount just collected, while listeners receive the level's new total.
// With 20 banked, a count of 5 adds 5 coins and sends 25.
void Level::CollectMoney(int32_t count) {
  currentMoney_ += count;
  if (_coinsData) _coinsData->AddCoins(count);
  if (!OnCollectMoney.empty()) OnCollectMoney.Invoke(currentMoney_);
}

// ---------------- LevelsManager ----------------

void LevelsManager::Reflect(platform::TypeBuilder<LevelsManager>& b) {
  b.field("_settings", &LevelsManager::_settings)
      .field("_levelsContents", &LevelsManager::_levelsContents)
      .field("_sceneContainer", &LevelsManager::_sceneContainer);
}

int32_t LevelsManager::totalLevels() const {
  if (!_settings) return 0;
  auto* container = _settings->levelContainer();
  return container ? container->totalLevels() : 0;
}

void LevelsManager::OnEnable() {
  // Once per load of the scene; enabling the loader again places nothing new.
  if (placed_) return;
  // Set before anything is placed, so a refused level or an exception is not tried again on a
  // later enable.
  placed_ = true;
  if (_settings && _settings->isTestingMode) {
    if (platform::World* w = world()) {
      // If testing mode finds no Level in the scene, control falls through to the normal catalogue
      // load.
      if (Level* placed = w->FindFirst<Level>()) {
        if (Accept(*placed, true)) DefineCurrentLevel(placed);
        // Returns after a refusal too, so a rejected placed level is not replaced by one from the
        // catalogue.
        return;
      }
    }
  }
  MakeLoadLevel();
}

void LevelsManager::MakeLoadLevel() {
  if (!_settings) throw platform::NullReferenceException("The level loader has no settings (_settings).");
  auto* container = _settings->levelContainer();
  if (!container) throw platform::NullReferenceException("The level settings have no level container.");
  // This call throws when the container has no levels data or the id is outside its list; neither
  // exception is caught here.
  platform::SceneObject* templ = container->currentLevel();
  Level* templLevel = templ ? templ->GetComponent<Level>() : nullptr;
  if (!templLevel) {
    platform::Log::Error("Level \"" + (templ ? templ->name() : std::string("?")) +
                         "\" is refused: its root has no Level component.");
    return;
  }
  // The template is current while it is checked and copied, so code that reads
  // PlayedLevel::current() during Instantiate finds it rather than null. DefineCurrentLevel then
  // puts the copy in its place, and a refusal clears it.
  heist::PlayedLevel::SetCurrent(templLevel);
  if (!Accept(*templLevel, false)) {
    heist::PlayedLevel::SetCurrent(nullptr);
    return;
  }
  platform::SceneObject* copy = world()->Instantiate(*templ, _levelsContents.get());
  DefineCurrentLevel(copy ? copy->GetComponent<Level>() : nullptr);
}

void LevelsManager::DefineCurrentLevel(Level* level) {
  if (!level) throw platform::ArgumentNullException();
  heist::PlayedLevel::SetCurrent(level);
  // The current level and this flag are set before Initialize, which is virtual, so an override
  // can already find its own level as the current one.
  s_isLevelLoaded = true;
  level->Initialize(this, _sceneContainer);
}

void LevelsManager::OnDestroy() {
  // Statics outlive the component, so without this reset a later scene would still see the old
  // level as current and loaded.
  heist::PlayedLevel::SetCurrent(nullptr);
  s_isLevelLoaded = false;
}

// Logs only the first problem found. A refused template is left unchanged, because only a placed
// copy is deactivated.
bool LevelsManager::Accept(Level& level, bool placedCopy) {
  const std::string problem = CheckLevel(level);
  if (problem.empty()) return true;
  platform::Log::Error("Level \"" + level.sceneObject()->name() + "\" is refused: " + problem);
  // A placed level that cannot be played must not start half-wired.
  if (placedCopy) level.sceneObject()->SetActive(false);
  return false;
}

namespace {
std::string Quote(const platform::Component& c) { return "\"" + c.sceneObject()->name() + "\""; }
}  // namespace

std::string LevelsManager::CheckLevel(const Level& level) {
  auto problems = CheckLevelProblems(level);
  return problems.empty() ? std::string() : problems.front();
}

// Collects problems without stopping at the first: cash machines, then collectors, collection
// areas and leave areas. CheckLevel reports the front entry, so changing this order changes which
// problem gets logged.
std::vector<std::string> LevelsManager::CheckLevelProblems(const Level& level) {
  using namespace game::heist;
  std::vector<std::string> out;
  if (level._atms.empty()) out.push_back("_atms: the level has no cash machines");
  for (size_t i = 0; i < level._atms.size(); ++i) {
    const ATM* atm = level._atms[i].get();
    // A missing machine has no object name to quote, so its message uses the list position, such
    // as "_atms[1]".
    const std::string at = "_atms[" + std::to_string(i) + "]";
    if (!atm) {
      out.push_back(at + ": missing cash machine");
      // The checks below read the machine's fields, so an empty entry has to be skipped here.
      continue;
    }
    const std::string who = "cash machine " + Quote(*atm);
    if (!atm->_moneyTemplate)
      out.push_back(who + " _moneyTemplate: missing");
    else if (!atm->_moneyTemplate->GetComponent<Money>())
      out.push_back(who + " _moneyTemplate: \"" + atm->_moneyTemplate->name() + "\" is not a money bundle");
    if (atm->_moneyCount < 0) out.push_back(who + " _moneyCount: negative");
    if (!atm->_moneySpawnPoint) out.push_back(who + " _moneySpawnPoint: missing");
    if (!atm->_blowPrepareBar) out.push_back(who + " _blowPrepareBar: missing");
    if (!atm->_attachPoint) out.push_back(who + " _attachPoint: missing");
  }
  const platform::SceneObject* root = level.sceneObject();
  for (const MoneyCollector* c : root->GetComponentsInChildren<MoneyCollector>(true)) {
    const auto lo = c->_minMoneyPoint, hi = c->_maxMoneyPoint;
    // One axis below the minimum is enough to refuse, while equal values pass. From a minimum of
    // (0, 0, 0), a maximum of (2, 0, 2) is accepted and (2, -1, 2) is not.
    if (hi.x < lo.x || hi.y < lo.y || hi.z < lo.z)
      out.push_back("collector " + Quote(*c) + " _maxMoneyPoint: below _minMoneyPoint, the pile has no slots");
  }
  for (const CollectArea* a : root->GetComponentsInChildren<CollectArea>(true))
    if (!a->_moneyCollector) out.push_back("collection area " + Quote(*a) + " _moneyCollector: missing");
  for (const LeaveArea* a : root->GetComponentsInChildren<LeaveArea>(true)) {
    if (!a->_prepareBar) out.push_back("leave area " + Quote(*a) + " _prepareBar: missing");
    if (!a->_leaveTarget) out.push_back("leave area " + Quote(*a) + " _leaveTarget: missing");
  }
  return out;
}

}  // namespace game::level
