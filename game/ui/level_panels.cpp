/*
 * Drives the play and win panels from the current level's state. Collected money raises the
 * level's OnCollectMoney; the play panel answers by moving its progress bar, while a star of the
 * bar compares the progress with its own threshold and adds itself to the level's Stars when it
 * fills. The win panel reads that same Stars count and runs two routines in turn: stars and reward
 * first, then the next button.
 */
#include "game/ui/level_panels.h"

#include <algorithm>

#include "game/level/scene/game_scenes.h"
#include "game/level/scene/level.h"
#include "game/senser/game_sounds.h"
#include "platform/runtime/scene_object.h"
#include "platform/runtime/world.h"

using game::level::LevelsManager;

// --- StarProgress ---

void StarProgress::OnEnable() {
  if (auto* level = LevelsManager::currentLevel()) {
    level->OnCollectMoney.Add(this, &StarProgress::CheckProgress);
    subscribed_ = true;
  }
}

void StarProgress::OnDisable() {
  if (auto* level = LevelsManager::currentLevel(); level && subscribed_)
    level->OnCollectMoney.Remove(this, &StarProgress::CheckProgress);
  subscribed_ = false;
}

void StarProgress::CheckProgress(int32_t) {
  auto* level = LevelsManager::currentLevel();
  if (!level) return;
  const auto& points = LevelsManager::progressCheckPoints;
  // An index outside the thresholds leaves the star empty instead of reading past the list.
  if (_index < 0 || _index >= static_cast<int32_t>(points.size())) return;
  if (level->LevelProgress() >= points[static_cast<size_t>(_index)]) Fill();
}

void StarProgress::Fill() {
  Star::Fill();
  auto* level = LevelsManager::currentLevel();
  if (!level) return;
  level->Stars += 1;
  // Having filled, the star stops listening; otherwise the next collection would fill and count it
  // again.
  if (subscribed_) level->OnCollectMoney.Remove(this, &StarProgress::CheckProgress);
  subscribed_ = false;
}

namespace game::ui {

// --- PanelPlay ---

std::string PanelPlay::LevelLabel(int32_t n) {
  return n < 10 ? "LEVEL 0" + std::to_string(n) : "LEVEL " + std::to_string(n);
}

void PanelPlay::Awake() { RegisterOperation("ReloadScene", &PanelPlay::ReloadScene); }

void PanelPlay::Start() {
  if (auto* t = _textLevel.get()) t->setText(LevelLabel(_levelsData->playerLevel()));
  _progressBar->setValue(0);
  auto* barRect = _progressBar->GetComponent<platform::UIRect>();
  // The bar's own box, in canvas units: stars stand over it at each threshold.
  const float w = barRect ? barRect->canvasBox().size.x : 0.f;
  _stars.assign(LevelsManager::progressCheckPoints.size(), nullptr);
  for (size_t k = 0; k < _stars.size(); ++k) {
    Star* star = world()->Instantiate(*_starTemplate, _progressBar->transform());
    star->sceneObject()->SetActive(true);
    if (auto* r = star->GetComponent<platform::UIRect>()) {
      r->_anchorMin = r->_anchorMax = {0.5f, 0.5f};
      // The anchor is the bar's middle, so x runs from -w/2 to w/2: with w = 400, a threshold of
      // 0.25 gives -200 + 100 = -100.
      r->_position = {-w / 2 + w * LevelsManager::progressCheckPoints[k], _starSpawnYOffset};
    }
    // CheckProgress looks up the star's threshold by this index.
    star->Init(static_cast<int32_t>(k));
    _stars[k] = star;
  }
}

void PanelPlay::OnEnable() {
  if (auto* level = LevelsManager::currentLevel()) {
    level->OnCollectMoney.Add(this, &PanelPlay::OnCoinsUpdate);
    // Kept so that OnDisable unsubscribes from this same level even if the current level has
    // changed by then.
    subscribedTo_ = platform::Ref<level::Level>(level);
  }
}

void PanelPlay::OnDisable() {
  if (auto* level = subscribedTo_.get()) level->OnCollectMoney.Remove(this, &PanelPlay::OnCoinsUpdate);
  subscribedTo_.reset();
}

void PanelPlay::OnCoinsUpdate(int32_t) {
  if (auto* level = LevelsManager::currentLevel()) _progressBar->setValue(level->LevelProgress());
}

void PanelPlay::ReloadScene() { GameScenes::ReloadScene(false); }

// --- PanelWin ---

void PanelWin::Awake() { RegisterOperation("NextLevel", &PanelWin::NextLevel); }

void PanelWin::OnEnable() {
  if (auto* n = _nextButton.get()) n->SetActive(false);
  StartRoutine(ShowStars());
}

platform::Routine PanelWin::ShowStars() {
  senser::GameSounds::Play("win");
  auto* level = LevelsManager::currentLevel();
  // A negative count is raised to zero before the cast, which would otherwise turn it into a huge
  // size.
  const size_t earned = level ? static_cast<size_t>(std::max(0, level->Stars)) : 0;
  for (size_t i = 0; i < _stars.size() && i < earned; ++i) {
    if (auto* s = _stars[i].get()) s->Fill();
    // The wait also follows the last star: with three earned and a delay of 0.5 s, they fill at 0,
    // 0.5 and 1 s and the reward shows at 1.5 s.
    co_await platform::Seconds{_showStarsDelay};
  }
  if (auto* r = _reward.get()) {
    r->Show();
    rewardPop_.Play(*this, r->GetComponent<platform::UIRect>(), 0.35f, 1.2f, true);
  }
  if (_nextButton) StartRoutine(ShowNext());
}

platform::Routine PanelWin::ShowNext() {
  // After the reward has counted up.
  const float wait = _reward ? _reward->_moneyCalculateTime : 0.f;
  co_await platform::Seconds{wait};
  if (auto* n = _nextButton.get()) {
    n->SetActive(true);
    nextPop_.Play(*this, n->GetComponent<platform::UIRect>(), 0.3f, 1.15f, true);
  }
}

void PanelWin::NextLevel() { GameScenes::ReloadScene(false); }

}  // namespace game::ui
