#include "app/autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "app/level_checks.h"
#include "game/coin/coins_data.h"
#include "game/flow/manager/game_manager.h"
#include "game/heist/atm.h"
#include "game/heist/character_controller.h"
#if __has_include("game/heist/hose_point.h")
#include "game/heist/hose_point.h"
#define HEIST_HAS_HOSE 1
#endif
#include "game/heist/leave_area.h"
#include "game/heist/money.h"
#include "game/level/scene/level.h"
#include "game/level/levels_data.h"
#include "platform/assets/asset_database.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/input/joystick.h"
#include "platform/nav/nav.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/ui.h"

namespace app {

using namespace platform;
using namespace game::heist;
using game::level::Level;
using game::level::LevelsManager;
namespace fs = std::filesystem;

namespace {

Vec3 FlatV(const Vec3& v) { return Vec3(v.x, 0, v.z); }
float FlatDist(const Vec3& a, const Vec3& b) { return glm::length(FlatV(a - b)); }

struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
      h ^= b[i];
      h *= 1099511628211ull;
    }
  }
  template <class T>
  void Add(const T& v) {
    Bytes(&v, sizeof v);
  }
  void Add(const Vec3& v) {
    Add(v.x);
    Add(v.y);
    Add(v.z);
  }
};

uint64_t HashFile(const fs::path& p, Fnv& f) {
  std::ifstream in(p, std::ios::binary);
  std::vector<char> buf(1 << 16);
  while (in) {
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    f.Bytes(buf.data(), static_cast<size_t>(in.gcount()));
  }
  return f.h;
}

}  // namespace

std::string Hex(uint64_t v) {
  char s[17];
  std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(v));
  return s;
}

std::string BuildId() {
  static const std::string id = [] {
    Fnv f;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return std::string("unknown");
    HashFile(self, f);
    return Hex(f.h);
  }();
  return id;
}

std::string CatalogueId(const fs::path& root) {
  Fnv f;
  std::vector<fs::path> files = {root / "settings/GameSettings.asset.json", root / "settings/LevelContainer.asset.json"};
  std::error_code ec;
  std::vector<fs::path> levels;
  for (auto& e : fs::directory_iterator(root / "levels", ec)) levels.push_back(e.path());
  std::sort(levels.begin(), levels.end());
  files.insert(files.end(), levels.begin(), levels.end());
  for (const auto& p : files) {
    const std::string name = fs::relative(p, root, ec).generic_string();
    f.Bytes(name.data(), name.size());
    HashFile(p, f);
  }
  return Hex(f.h);
}

uint64_t StateHash(const World& world) {
  Fnv f;
  if (auto* robber = world.FindFirst<CharacterController>()) f.Add(robber->transform()->position());
  for (Component* g : ComponentsNamed(world, "EnemyController")) f.Add(g->transform()->position());
  for (Money* m : world.FindAll<Money>(true)) f.Add(m->transform()->position());
  if (Level* l = LevelsManager::currentLevel()) f.Add(l->CurrentMoney());
  auto& db = AssetDatabase::get();
  if (auto* coins = db.Load<engine::coin::CoinsData>("settings/CoinsData")) f.Add(coins->totalCoins());
  if (auto* p = db.Load<game::level::LevelsData>("settings/LevelsData")) {
    f.Add(p->_data.idLevel);
    f.Add(p->_data.playerLevel);
    f.Add(p->_data.randomLevels);
  }
  return f.h;
}

// ---------------------------------------------------------------------------------------------

struct Autoplayer::Impl {
  // What the player is doing in the level now.
  Ref<Level> level;
  Ref<CharacterController> robber;
  int shocks = 0;
  double startedAt = -1;
  double completedAt = -1;
  bool reported = false;
  bool asked = false;  // the next level was asked for
  Ref<ATM> working;    // the machine being prepared or blown
  int tapFrames = 0;   // a tap in progress: frames the finger is still down
  double waitUntil = -1;
  std::vector<Vec3> corners;
};

Autoplayer::Autoplayer(int levels, double timeout)
    : impl_(std::make_shared<Impl>()), levels_(levels), timeout_(timeout) {}

bool Autoplayer::allWon() const {
  if (results_.empty()) return false;
  for (const auto& r : results_)
    if (!r.won) return false;
  return true;
}

std::string Autoplayer::Line(const LevelResult& r) {
  char s[256];
  std::snprintf(s, sizeof s, "level %d \"%s\": money %d/%d, stars %d, %.1f s, shocks %d, %s", r.number, r.name.c_str(),
                r.money, r.maxMoney, r.stars, r.gameTime, r.shocks, r.result.c_str());
  return s;
}

std::string Autoplayer::Summary() const {
  int won = 0, stars = 0, shocks = 0;
  int64_t money = 0, max = 0;
  double time = 0;
  for (const auto& r : results_) {
    won += r.won;
    stars += r.stars;
    shocks += r.shocks;
    money += r.money;
    max += r.maxMoney;
    time += r.gameTime;
  }
  char s[256];
  std::snprintf(s, sizeof s, "autoplay: %d of %zu levels won, money %lld/%lld, stars %d/%zu, %.1f s, shocks %d", won,
                results_.size(), static_cast<long long>(money), static_cast<long long>(max), stars, results_.size() * 3,
                time, shocks);
  return s;
}

namespace {
// The centre on screen of an active, clickable button of that object name, if one shows.
bool ButtonOnScreen(const std::string& name, Vec2& at) {
  for (Button* b : World::current().FindAll<Button>()) {
    if (b->sceneObject()->name() != name || !b->isActiveAndEnabled()) continue;
    const UIRect* r = b->sceneObject()->GetComponent<UIRect>();
    if (!r) continue;
    const auto c = r->ScreenCorners();
    at = (c[0] + c[2]) * 0.5f;
    return true;
  }
  return false;
}
}  // namespace

void Autoplayer::OnFrameStart() {
  if (finished_) return;
  Impl& s = *impl_;
  // The autoplayer's finger is the pointer of this run: a tap is one frame down, then up.
  Input::BeginFrame();
  const Vec2 held = Input::pointerPosition();
  Input::SetPointer(false, held);
  auto tap = [&](const std::string& button) {
    Vec2 at;
    if (s.tapFrames > 0 || !ButtonOnScreen(button, at)) return false;
    Input::SetPointer(true, at);
    s.tapFrames = 1;
    return true;
  };
  if (s.tapFrames > 0) {
    --s.tapFrames;
    s.waitUntil = -1;
  }
  Joystick* stick = Joystick::instance();
  Level* level = LevelsManager::currentLevel();
  if (!stick || !level) return;
  if (s.level.get() != level) {  // a fresh load of the main scene
    const Ref<Level> keep(level);
    s = Impl{};
    s.level = keep;
    s.robber = Ref<CharacterController>(World::current().FindFirst<CharacterController>());
    if (s.robber) s.robber->OnShocked.Add([impl = impl_.get()] { ++impl->shocks; });
  }
  CharacterController* robber = s.robber.get();
  if (!robber) return;
  auto release = [&] { stick->SetScripted(Vec2(0), false); };
  auto push = [&](const Vec3& dir, float strength) {
    const Vec3 d = FlatV(dir);
    if (glm::length(d) < 1e-5f) return release();
    const Vec3 u = glm::normalize(d) * std::clamp(strength, 0.f, 1.f);
    stick->SetScripted(Vec2(u.x, u.z), true);
  };

  // Before the start: the menu's PLAY.
  if (!GameManager::isStarted()) {
    release();
    // Without the menu (its stand-in start), a push of the stick starts the level.
    Vec2 unused;
    if (!tap("Play Button") && !ButtonOnScreen("Play Button", unused)) push(Vec3(0, 0, 1), 1);
    return;
  }
  const double now = Time::time();
  if (s.startedAt < 0) s.startedAt = now;

  if (GameManager::isFinished()) {
    if (!s.reported) {
      s.reported = true;
      s.completedAt = now;
      LevelResult r;
      auto* progress = AssetDatabase::get().Load<game::level::LevelsData>("settings/LevelsData");
      r.number = progress ? progress->playerLevel() - (GameManager::isCompleted() ? 1 : 0) : 0;
      r.name = level->sceneObject()->name();
      r.money = level->CurrentMoney();
      r.maxMoney = level->MaxMoney();
      for (float c : LevelsManager::progressCheckPoints) r.stars += level->LevelProgress() >= c;
      r.gameTime = now - s.startedAt;
      r.shocks = s.shocks;
      r.won = GameManager::isCompleted();
      r.result = r.won ? "won" : "lost";
      results_.push_back(r);
      std::printf("%s\n", Line(r).c_str());
      std::fflush(stdout);
    }
    // The leave cut-scene plays, then the win panel's next button moves on.
    if (static_cast<int>(results_.size()) >= levels_ || !results_.back().won) {
      if (now - s.completedAt > 1.0) {
        finished_ = true;
        World::current().RequestQuit();
      }
      return release();
    }
    release();
    // Without the win panel (its stand-in), a new push of the stick moves on.
    Vec2 unused;
    if (!tap("Next Button") && !ButtonOnScreen("Next Button", unused) && now - s.completedAt > 3.0 &&
        !stick->scriptedDragging())
      push(Vec3(0, 0, 1), 1);
    return;
  }
  if (now - s.startedAt > timeout_) {
    LevelResult r;
    r.name = level->sceneObject()->name();
    auto* progress = AssetDatabase::get().Load<game::level::LevelsData>("settings/LevelsData");
    r.number = progress ? progress->playerLevel() : 0;
    r.money = level->CurrentMoney();
    r.maxMoney = level->MaxMoney();
    for (float c : LevelsManager::progressCheckPoints) r.stars += level->LevelProgress() >= c;
    r.gameTime = now - s.startedAt;
    r.shocks = s.shocks;
    r.result = "stuck (gave up)";
    results_.push_back(r);
    std::printf("%s\n", Line(r).c_str());
    finished_ = true;
    World::current().RequestQuit();
    return release();
  }
  if (s.waitUntil > now) return release();

  const Vec3 at = robber->transform()->position();
  NavWorld& nav = NavWorld::Of(World::current());
  // Steers along the mesh toward `goal`; true once within `reach`.
  auto go = [&](const Vec3& goal, float reach) {
    const float left = FlatDist(goal, at);
    if (left <= reach) {
      release();
      return true;
    }
    Vec3 next = goal;
    if (nav.FindPath(at, goal, s.corners) || s.corners.size() >= 2)
      for (size_t i = 1; i < s.corners.size(); ++i)
        if (FlatDist(s.corners[i], at) > 0.25f) {
          next = s.corners[i];
          break;
        }
    // Ease off near the end, as a thumb does, so he stops where he is sent.
    push(next - at, left < 1.5f ? 0.35f + left / 2.3f : 1.f);
    return false;
  };
  auto pathLength = [&](const Vec3& goal) {
    if (!nav.FindPath(at, goal, s.corners) || s.corners.empty()) return FlatDist(goal, at) + 1000.f;
    float sum = 0;
    for (size_t i = 1; i < s.corners.size(); ++i) sum += glm::length(s.corners[i] - s.corners[i - 1]);
    return sum;
  };

  // The nozzle dropped after a blow: back to it, close but not on top (his body would push it
  // away), until it is in his hand again.
#ifdef HEIST_HAS_HOSE
  if (!robber->hoseAttached()) {
    for (HosePoint* n : World::current().FindAll<HosePoint>())
      if (n->isDetached()) {
        const Vec3 d = FlatV(n->transform()->position() - at);
        if (glm::length(d) > 0.7f)
          push(d, 1);
        else
          release();
        return;
      }
  }
#endif

  // --- Guards: once they are in the game, a goal whose path crosses a cone waits here until the
  // cone has turned away, and a robber inside one runs out of it sideways first. ---

  // A machine being prepared or blown: stay by it until it has blown out.
  if (s.working) {
    ATM* atm = s.working.get();
    if (atm->State() == BlowState::NotBlow) {
      const Vec3 front = atm->transform()->position() + atm->transform()->forward() * 1.2f;
      go(front, 0.3f);
      return;
    }
    return release();  // blowing; the Ref clears when it is gone
  }

  // Loose bundles first, nearest along the streets.
  Money* nearestMoney = nullptr;
  float bestMoney = 1e9f;
  for (Money* m : World::current().FindAll<Money>()) {
    Transform* p = m->transform()->parent();
    if (p && p->parent()) continue;  // on a back or a pile
    if (!m->_trigger || m->isMoving() || !m->_rigidBody || m->_rigidBody->isKinematic()) continue;
    const float d = pathLength(m->transform()->position());
    if (d < bestMoney) bestMoney = d, nearestMoney = m;
  }
  if (nearestMoney && bestMoney < 60) {
    go(nearestMoney->transform()->position(), 0.05f);
    return;
  }

  // Then the nearest machine still standing.
  ATM* nextAtm = nullptr;
  float bestAtm = 1e9f;
  for (auto& a : level->atms())
    if (a && a->State() == BlowState::NotBlow) {
      const float d = pathLength(a->transform()->position() + a->transform()->forward() * 1.2f);
      if (d < bestAtm) bestAtm = d, nextAtm = a.get();
    }
  // Machines still blowing out drop more money: wait for it.
  for (auto& a : level->atms())
    if (a && a->State() != BlowState::NotBlow) return release();
  if (nextAtm) {
    s.working = Ref<ATM>(nextAtm);
    const Vec3 front = nextAtm->transform()->position() + nextAtm->transform()->forward() * 1.2f;
    go(front, 0.3f);
    return;
  }

  // Bank what he carries at the nearest collection area.
  const SceneObject* root = level->sceneObject();
  if (robber->MoneyHolder() && robber->MoneyHolder()->count() > 0) {
    CollectArea* best = nullptr;
    float bestD = 1e9f;
    for (CollectArea* a : root->GetComponentsInChildren<CollectArea>())
      if (a->isActiveAndEnabled()) {
        const float d = pathLength(a->transform()->position());
        if (d < bestD) bestD = d, best = a;
      }
    if (best) {
      if (best->isCollecting()) return release();
      go(best->transform()->position(), 0.3f);
      return;
    }
  }
  // Every bundle landed: leave.
  for (LeaveArea* a : root->GetComponentsInChildren<LeaveArea>())
    if (a->isEnabled()) {
      if (a->isPreparing()) return release();
      go(a->transform()->position(), 0.3f);
      return;
    }
  // Bundles still flying onto the pile open the leave area in a moment.
  release();
}

}  // namespace app
