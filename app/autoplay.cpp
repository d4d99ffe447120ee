#include "app/autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "app/level_checks.h"
#include "game/coin/coins_data.h"
#include "game/flow/manager/game_manager.h"
#if __has_include("game/guards/enemy_controller.h")
#include "game/guards/enemy_controller.h"
#define HEIST_HAS_GUARDS 1
#endif
#include "game/heist/atm.h"
#include "game/heist/character_controller.h"
#if __has_include("game/heist/hose_point.h")
#include "game/heist/hose_point.h"
#define HEIST_HAS_HOSE 1
#endif
#include "game/heist/hose.h"
#include "game/heist/layers.h"
#include "game/heist/leave_area.h"
#include "game/heist/money.h"
#include "game/level/scene/level.h"
#include "game/level/levels_data.h"
#include "platform/assets/asset_database.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/input/joystick.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"  // the walls' box colliders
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
// Where the guards look, now and in the next second or so: each guard's cone where it will stand,
// facing where it walks, and, near the end of a leg or while it waits, also facing the next point
// of its route. Walls (the level's sight blockers) cut the cones as they cut the guards' sight.
// Plain geometry: the autoplayer asks the physics nothing, so its looking changes nothing.

namespace {

struct GuardView {
  Vec3 eye, velocity, forward, dest, next;
  float radius = 0, half = 0;
  bool walking = false, hasNext = false;
  bool prey = false;     // the one he is creeping up on: only his cone counts, not his elbow
  bool hunting = false;  // chasing, aiming or shooting: he has been seen
  float arrive = 1e9f;   // seconds to the end of this leg
};

struct Rect {
  float x0, z0, x1, z1;
};

bool SegmentHitsRect(const Vec3& a, const Vec3& b, const Rect& r) {
  // Slab test in the ground plane.
  float t0 = 0, t1 = 1;
  const float d[2] = {b.x - a.x, b.z - a.z}, o[2] = {a.x, a.z}, lo[2] = {r.x0, r.z0}, hi[2] = {r.x1, r.z1};
  for (int k = 0; k < 2; ++k) {
    if (std::fabs(d[k]) < 1e-6f) {
      if (o[k] < lo[k] || o[k] > hi[k]) return false;
      continue;
    }
    float ta = (lo[k] - o[k]) / d[k], tb = (hi[k] - o[k]) / d[k];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}

struct Watch {
  std::vector<GuardView> guards;
  std::vector<Rect> walls;
  bool wallsRead = false;
  // Room kept from a cone's edge and reach.
  float marginDist = 1.0f, marginDeg = 14.f;

  bool any() const { return !guards.empty(); }

  void Read(World& world, const SceneObject* levelRoot, const Component* preyGuard) {
    guards.clear();
#ifdef HEIST_HAS_GUARDS
    for (auto* g : world.FindAll<game::guards::EnemyController>()) {
      if (g->State() != BlowState::NotBlow || !g->_fieldOfView) continue;
      GuardView v;
      v.prey = g == preyGuard;
      v.eye = FlatV(g->_fieldOfView->transform()->position());
      v.forward = FlatV(g->transform()->forward());
      if (glm::length(v.forward) < 1e-4f) v.forward = Vec3(0, 0, 1);
      v.forward = glm::normalize(v.forward);
      v.radius = g->_scanRadius;
      v.half = g->_scanAngle * 0.5f;
      auto* m = g->stateMachine();
      v.hunting = m && !m->Is<game::guards::States::Enemy::Patrol>();
      if (g->_agent && g->_agent->isActiveAndEnabled()) {
        v.velocity = FlatV(g->_agent->velocity());
        v.dest = FlatV(g->_agent->destination());
        v.walking = !g->isWaiting() && glm::length(v.velocity) > 0.2f;
        if (v.walking) {
          v.forward = glm::normalize(v.velocity);
          v.arrive = FlatDist(v.dest, v.eye) / glm::length(v.velocity);
        }
      }
      const auto& pts = g->_patrolPoints;
      const int i = g->curPointIndex();
      if (!pts.empty() && i >= 0 && i < static_cast<int>(pts.size()) && pts[static_cast<size_t>(i)]) {
        v.next = FlatV(pts[static_cast<size_t>(i)]->position());
        v.hasNext = true;
      }
      guards.push_back(v);
    }
#endif
    // The walls stand where the level put them: looked for once a level (a new level makes a new
    // Watch).
    if (!levelRoot || wallsRead) return;
    wallsRead = true;
    for (auto* b : levelRoot->GetComponentsInChildren<BoxCollider>()) {
      if (b->sceneObject()->layer() != game::heist::layers::Obstacle || b->isTrigger()) continue;
      const Vec3 c = b->transform()->TransformPoint(b->center());
      const Vec3 half = b->size() * b->transform()->lossyScale() * 0.5f;
      walls.push_back({c.x - half.x, c.z - half.z, c.x + half.x, c.z + half.z});
    }
  }

  bool Blocked(const Vec3& a, const Vec3& b) const {
    for (const Rect& r : walls)
      if (SegmentHitsRect(a, b, r)) return true;
    return false;
  }

  bool InCone(const Vec3& p, const Vec3& eye, const Vec3& fwd, const GuardView& g, float grow) const {
    const Vec3 to = FlatV(p - eye);
    const float d = glm::length(to);
    if (d > g.radius + marginDist * grow) return false;
    if (d < 0.9f && !g.prey) return true;  // at his elbow
    const float cosA = glm::dot(to / d, fwd);
    const float ang = glm::degrees(std::acos(std::clamp(cosA, -1.f, 1.f)));
    if (ang > g.half + marginDeg * grow) return false;
    return !Blocked(eye, p);
  }

  // Whether a guard could see `p` in `t` seconds.
  bool Seen(const Vec3& p, float t, float grow = 1) const {
    for (const GuardView& g : guards) {
      if (g.hunting) continue;  // his cone is off; running from him is the flee's work
      const float walked = g.walking ? std::min(t, g.arrive) : 0.f;
      const Vec3 eye = g.eye + g.velocity * walked;
      if (InCone(p, eye, g.forward, g, grow)) return true;
      // About to turn for the next leg: the cone swings round where he stands.
      const bool turning = !g.walking || g.arrive < t + 1.2f;
      if (turning && g.hasNext && FlatDist(g.next, eye) > 0.3f &&
          InCone(p, eye, glm::normalize(FlatV(g.next - eye)), g, grow))
        return true;
    }
    return false;
  }

  // Seen at any moment of the next `horizon` seconds.
  bool SeenSoon(const Vec3& p, float from, float horizon, float grow = 1) const {
    for (float t = from; t <= from + horizon + 1e-4f; t += 0.25f)
      if (Seen(p, t, grow)) return true;
    return false;
  }

  const GuardView* Hunter(const Vec3& near, float within) const {
    const GuardView* best = nullptr;
    for (const GuardView& g : guards)
      if (g.hunting && FlatDist(g.eye, near) < within && (!best || FlatDist(g.eye, near) < FlatDist(best->eye, near)))
        best = &g;
    return best;
  }
};

// The hose as it lies now, hydrant to nozzle, and whether it is at its full length and pulled
// taut (then it holds the robber back: he cannot go farther along the way it lies).
struct HoseLine {
  std::vector<Vec3> points;  // world positions, hydrant first
  float length = 0, restLength = 0, curLength = 0, maxLength = 0;
  bool laid = false;

  void Read() {
    points.clear();
    laid = false;
    Hose* h = Hose::Instance.get();
    Rope* rope = h ? h->rope() : nullptr;
    RopeSolver* solver = rope ? rope->solver() : nullptr;
    if (!h || !h->ropeGenerated() || !solver) return;
    const auto& pos = solver->positions();
    const Transform* frame = solver->transform();
    for (int i : rope->ParticlesInOrder())
      if (i >= 0 && static_cast<size_t>(i) < pos.size()) points.push_back(frame->TransformPoint(Vec3(pos[static_cast<size_t>(i)])));
    length = rope->CalculateLength();
    restLength = rope->restLength();
    curLength = h->curLength();
    maxLength = h->_maxLength;
    laid = points.size() >= 2;
  }
  bool atFullLength() const { return laid && curLength >= maxLength - 0.5f; }
  bool taut() const { return atFullLength() && length > restLength * 1.01f; }
  // The point of the hose `back` along it from the nozzle toward the hydrant.
  Vec3 PointBack(float back) const {
    float walked = 0;
    for (size_t i = points.size() - 1; i > 0; --i) {
      const float seg = glm::length(points[i] - points[i - 1]);
      if (walked + seg >= back && seg > 1e-5f) return points[i] + (points[i - 1] - points[i]) * ((back - walked) / seg);
      walked += seg;
    }
    return points.front();
  }
};

// The k-th of sixteen directions round him in the ground plane, north first.
Vec3 Compass(int k) {
  const float ang = glm::radians(22.5f * static_cast<float>(k));
  return {std::sin(ang), 0, std::cos(ang)};
}

// A machine off the street (the hose it caught on has thrown it up onto nothing he can climb):
// no one can stand in front of it.
bool Lifted(const ATM& atm) { return atm.transform()->position().y > 1.5f; }

}  // namespace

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
  std::vector<Vec3> corners, probe;
  // Keeping out of the cones.
  Watch watch;
  double coneWaitSince = -1;  // waiting for a cone to pass
  double boldUntil = -1;      // no headway for long: goes on regardless until then
  Vec3 progressGoal{0, 0, 0};  // the goal and the shortest way to it lately, and since when
  float progressLen = 0;
  double progressAt = -1;
  // Stuck while pushing: a side-step, then a fresh plan.
  Vec3 anchor{0, 0, 0};
  double anchorAt = -1;
  double sideUntil = -1;
  Vec3 sideDir{0, 0, 0};
  float sideSign = 1;
  Vec3 lastPush{0, 0, 1};
  bool pushedLast = false;
  double atMachineSince = -1;
  double backUntil = -1;
  double atAreaSince = -1;
  int areaRetries = 0;
  Ref<CollectArea> areaLeft;  // an area that would not take his money
  double pickupSince = -1;
  bool pickupGivenUp = false;
  Ref<Money> chased;  // the bundle he is after, since when
  double chasedSince = -1;
  std::vector<Ref<Money>> leftAlone;
  // The hose at full length holding him back: he walks back along it until then.
  HoseLine hose;
  double tautSince = -1;
  double unwindUntil = -1;
  Vec3 stuckAt{0, 0, 0};  // where the side-steps of late began, and how many
  int stuckSteps = 0;
  int machineRetries = 0;  // steps out and in again at the machine being worked
  double intoSince = -1;   // walking into it, since when
  std::vector<Ref<ATM>> machinesLeft;  // ones whose bar never filled
  const char* mode = "";  // what he does this frame, and toward what, for the trace
  const char* goal = "";
  double tracedAt = -1;
#ifdef HEIST_HAS_GUARDS
  // A guard that keeps him waiting, crept up on from behind and blown away.
  Ref<game::guards::EnemyController> prey;
  double preySince = -100;
#endif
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

Autoplayer::LevelResult Autoplayer::Measure(Level& level, double gameTime, int shocks, int levelsAhead) {
  LevelResult r;
  auto* progress = AssetDatabase::get().Load<game::level::LevelsData>("settings/LevelsData");
  r.number = progress ? progress->playerLevel() - levelsAhead : 0;
  r.name = level.sceneObject()->name();
  r.money = level.CurrentMoney();
  r.maxMoney = level.MaxMoney();
  for (float c : LevelsManager::progressCheckPoints) r.stars += level.LevelProgress() >= c;
  r.gameTime = gameTime;
  r.shocks = shocks;
  return r;
}

void Autoplayer::EndRun() {
  if (finished_) return;
  finished_ = true;
  Impl& s = *impl_;
  Level* level = s.level.get();
  // A level cut short by the end of the run (its frames ran out, the window closed) is not won;
  // one already reported has its line.
  if (!level || s.reported || s.startedAt < 0) return;
  LevelResult r = Measure(*level, Time::time() - s.startedAt, s.shocks, 0);
  r.result = "unfinished (the run ended)";
  results_.push_back(r);
  std::printf("%s\n", Line(r).c_str());
}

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
      // A won level has moved the progress on to the next one already.
      LevelResult r = Measure(*level, now - s.startedAt, s.shocks, GameManager::isCompleted() ? 1 : 0);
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
    LevelResult r = Measure(*level, now - s.startedAt, s.shocks, 0);
    r.result = "stuck (gave up)";
    results_.push_back(r);
    std::printf("%s\n", Line(r).c_str());
    finished_ = true;
    World::current().RequestQuit();
    return release();
  }
  if (s.waitUntil > now) return release();

  const Vec3 at = robber->transform()->position();
  // HEIST_AUTOPLAY_TRACE=1: once a second, where he is and what he did.
  static const bool trace = std::getenv("HEIST_AUTOPLAY_TRACE") != nullptr;
  if (trace && now - s.tracedAt >= 1) {
    s.tracedAt = now;
    std::fprintf(stderr, "autoplay %.0f s: at (%.1f, %.1f) %s %s, carrying %d, hose %s %.1f of %.0f (lying %.1f over rest %.1f)\n",
                 now - s.startedAt, at.x, at.z, s.mode, s.goal,
                 robber->MoneyHolder() ? static_cast<int>(robber->MoneyHolder()->count()) : 0,
                 robber->hoseAttached() ? "in hand" : "off", s.hose.curLength, s.hose.maxLength, s.hose.length,
                 s.hose.restLength);
  }
  s.mode = s.goal = "";
  NavWorld& nav = NavWorld::Of(World::current());
  const SceneObject* root = level->sceneObject();
#ifdef HEIST_HAS_GUARDS
  s.watch.Read(World::current(), root, s.prey.get());
#else
  s.watch.Read(World::current(), root, nullptr);
#endif

  // A shocked robber lies still; his thumb waits too.
  if (robber->Shocked()) {
    s.anchorAt = now;
    s.anchor = at;
    s.sideUntil = -1;
    return release();
  }

  // Stuck against something while pushing: a short step to the side, then the plan again.
  if (!s.pushedLast || FlatDist(at, s.anchor) > 0.35f || s.anchorAt < 0) {
    s.anchor = at;
    s.anchorAt = now;
  } else if (now - s.anchorAt > 1.2 && s.sideUntil < now) {
    const Vec3 side = glm::normalize(Vec3(-s.lastPush.z, 0, s.lastPush.x)) * s.sideSign;
    s.sideSign = -s.sideSign;
    s.sideDir = side - glm::normalize(s.lastPush) * 0.3f;
    s.sideUntil = now + 0.45;
    s.anchor = at;
    s.anchorAt = now;
    // Side-steps one after the other and still held in the same few metres: the hose he drags has
    // caught round something (a machine, a wall's end); he walks back along it to free it.
    if (s.stuckSteps == 0 || FlatDist(at, s.stuckAt) > 1.5f) {
      s.stuckAt = at;
      s.stuckSteps = 0;
    }
    if (++s.stuckSteps >= 3 && robber->hoseAttached()) {
      s.unwindUntil = now + 3.0;
      s.stuckSteps = 0;
      s.sideUntil = -1;
    }
  }
  s.pushedLast = false;
  auto drive = [&](const Vec3& dir, float strength) {
    const Vec3 d = FlatV(dir);
    if (glm::length(d) < 1e-5f) return release();
    s.lastPush = glm::normalize(d);
    s.pushedLast = strength > 0.5f;
    push(d, strength);
  };
  if (s.sideUntil > now) {
    s.mode = "side-step";
    return drive(s.sideDir, 1);
  }

  auto onMesh = [&](const Vec3& p) {
    Vec3 q;
    return nav.NearestPoint(p, q) && FlatDist(q, p) < 0.15f;
  };
  auto pathLength = [&](const Vec3& from, const Vec3& goal) {
    if (!nav.FindPath(from, goal, s.probe) || s.probe.empty()) return FlatDist(goal, from) + 1000.f;
    float sum = 0;
    for (size_t i = 1; i < s.probe.size(); ++i) sum += glm::length(s.probe[i] - s.probe[i - 1]);
    return sum + FlatDist(s.probe.back(), goal);
  };
  const Watch& watch = s.watch;

  // Seen and hunted: away from the hunter, across his line of fire, so that a shot misses.
  if (const GuardView* h = watch.Hunter(at, 12.f)) {
    const Vec3 away = FlatV(at - h->eye);
    const Vec3 a = glm::length(away) > 1e-3f ? glm::normalize(away) : Vec3(1, 0, 0);
    Vec3 best = a;
    float bestScore = -1e9f;
    for (float sign : {1.f, -1.f}) {
      const Vec3 across = Vec3(-a.z, 0, a.x) * sign;
      const Vec3 dir = glm::normalize(across * 0.8f + a * 0.6f);
      float room = 0;
      for (float step = 0.5f; step <= 2.5f; step += 0.5f)
        if (onMesh(at + dir * step)) room = step;
      if (room > bestScore) bestScore = room, best = dir;
    }
    s.coneWaitSince = -1;
    s.mode = "hunted";
    return drive(best, 1);
  }

  // Steers along the mesh toward `goal`, out of the guards' cones; true once within `reach`.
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
    const float strength = left < 1.5f ? 0.35f + left / 2.3f : 1.f;
    // No headway toward this goal for long (the cones never clear, or he dithers between waiting
    // and stepping round): he goes through, taking the risk.
    const float len = pathLength(at, goal);
    if (FlatDist(goal, s.progressGoal) > 1 || len < s.progressLen - 0.7f || s.progressAt < 0) {
      s.progressGoal = goal;
      s.progressLen = len;
      s.progressAt = now;
    } else if (now - s.progressAt > 12 && s.boldUntil < now) {
      s.boldUntil = now + 2.5;
      s.progressAt = now;
    }
    s.mode = "path";
    if (!watch.any() || s.boldUntil > now) {
      drive(next - at, strength);
      return false;
    }
    // The way ahead, where he will be on it and when.
    bool ahead = false;
    {
      std::vector<Vec3> line = s.corners.size() >= 2 ? s.corners : std::vector<Vec3>{at, goal};
      line.front() = at;
      float walked = 0;
      for (size_t i = 1; i < line.size() && walked < 4.5f && !ahead; ++i) {
        const Vec3 a = FlatV(line[i - 1]), b = FlatV(line[i]);
        const float len = glm::length(b - a);
        for (float u = 0; u < len && walked + u < 4.5f; u += 0.35f)
          if (watch.Seen(a + (b - a) * (u / len), (walked + u) / 5.5f + 0.2f)) {
            ahead = true;
            break;
          }
        walked += len;
      }
    }
    if (!ahead) {
      s.coneWaitSince = -1;
      drive(next - at, strength);
      return false;
    }
    // Round the cone: a step that stays out of sight and still gets him closer.
    Vec3 bestStep{0, 0, 0};
    float bestLen = len - 0.5f;
    for (int k = 0; k < 16; ++k) {
      const Vec3 dir = Compass(k);
      const Vec3 q = at + dir * 1.3f;
      if (!onMesh(q) || watch.SeenSoon(q, 0.1f, 1.2f) || watch.Seen(at + dir * 0.65f, 0.1f)) continue;
      const float len = pathLength(q, goal);
      if (len < bestLen) bestLen = len, bestStep = dir;
    }
    if (glm::length(bestStep) > 0) {
      s.coneWaitSince = -1;
      s.mode = "round";
      drive(bestStep, 1);
      return false;
    }
    // No way round: wait where no cone comes, or back off to such a place.
    if (!watch.SeenSoon(at, 0, 1.5f)) {
      if (s.coneWaitSince < 0) s.coneWaitSince = now;
      s.mode = "wait";
      release();
      return false;
    }
    Vec3 bestFlee = Vec3(0);
    int fewest = 1 << 20;
    float far = -1;
    for (int k = 0; k < 16; ++k) {
      const Vec3 dir = Compass(k);
      const Vec3 q = at + dir * 1.8f;
      if (!onMesh(q)) continue;
      int seen = 0;
      for (float t = 0.25f; t <= 1.75f; t += 0.25f) seen += watch.Seen(q, t) + watch.Seen(at + dir * 0.9f, t * 0.5f);
      float gap = 1e9f;
      for (const GuardView& g : watch.guards) gap = std::min(gap, FlatDist(g.eye, q));
      if (seen < fewest || (seen == fewest && gap > far)) fewest = seen, far = gap, bestFlee = dir;
    }
    s.mode = "back off";
    if (glm::length(bestFlee) > 0) drive(bestFlee, 1);
    else release();
    return false;
  };
  auto pathFromHere = [&](const Vec3& goal) { return pathLength(at, goal); };

  // The hose at its full length, pulled taut and holding him where he stands: back along it toward
  // the hydrant, so that it comes off the corners it caught on and shortens, then the plan again.
  s.hose.Read();
  const bool atMachine = s.working && s.atMachineSince >= 0;
  if (!s.hose.taut() || atMachine || !robber->hoseAttached()) {
    s.tautSince = -1;
  } else if (s.tautSince < 0) {
    s.tautSince = now;
  } else if (now - s.tautSince > 0.6 && FlatDist(at, s.anchor) < 0.35f && s.unwindUntil < now) {
    s.unwindUntil = now + 2.5;
    s.tautSince = -1;
  }
  if (s.unwindUntil > now && s.hose.laid) {
    s.mode = "unwind";
    s.goal = "hose";
    s.sideUntil = -1;
    go(s.hose.PointBack(3.f), 0.2f);
    return;
  }

  // The nozzle dropped after a blow or a shock: back to it, close but not on top (his body would
  // push it away), until it is in his hand again.
#ifdef HEIST_HAS_HOSE
  if (!robber->hoseAttached()) {
    for (HosePoint* n : World::current().FindAll<HosePoint>())
      if (n->isDetached()) {
        s.goal = "nozzle";
        go(n->transform()->position(), 0.7f);
        return;
      }
  }
#endif

#ifdef HEIST_HAS_GUARDS
  // A guard in the way for a while: behind him, into his back, until the bar fills and the jet
  // blows him away; then wait for the nozzle to drop.
  {
    using game::guards::EnemyController;
    if (!s.prey && robber->hoseAttached() && s.coneWaitSince >= 0 && now - s.coneWaitSince > 2.0 &&
        now - s.preySince > 12) {
      EnemyController* best = nullptr;
      float bestD = 7.f;
      for (auto* g : World::current().FindAll<EnemyController>())
        if (g->State() == BlowState::NotBlow && g->stateMachine() &&
            g->stateMachine()->Is<game::guards::States::Enemy::Patrol>()) {
          const float d = FlatDist(g->transform()->position(), at);
          if (d < bestD) bestD = d, best = g;
        }
      if (best) {  // the wait goes on counting: a creep that stalls too ends in going through
        s.prey = Ref<EnemyController>(best);
        s.preySince = now;
      }
    }
    if (EnemyController* g = s.prey.get()) {
      if (g->State() != BlowState::NotBlow) {
        if (g->State() == BlowState::Blowing) return release();
        s.prey = {};
      } else if (!robber->hoseAttached() || now - s.preySince > 10 || !g->stateMachine() ||
                 !g->stateMachine()->Is<game::guards::States::Enemy::Patrol>()) {
        s.prey = {};  // he turned, or it takes too long: back to the plan
      } else {
        const Vec3 gp = g->transform()->position();
        const Vec3 fwd = FlatV(g->transform()->forward());
        const Vec3 back = gp - (glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : Vec3(0, 0, 1)) * 0.6f;
        if (FlatDist(gp, at) < 1.1f && glm::dot(FlatV(at - gp), fwd) < 0.2f) {
          drive(gp - at, 0.7f);
          s.pushedLast = false;  // leaning on him is no being stuck
        } else {
          s.goal = "guard";
          go(back, 0.1f);
        }
        return;
      }
    }
  }
#endif

  // A machine being prepared or blown: stay by it until it has blown out.
  if (s.working) {
    ATM* atm = s.working.get();
    if (atm->State() == BlowState::NotBlow && Lifted(*atm)) {
      s.working = {};  // thrown up out of reach: the others first, it may come down
      return release();
    }
    if (atm->State() == BlowState::NotBlow) {
      const Vec3 centre = atm->transform()->position(), facing = FlatV(atm->transform()->forward());
      Vec3 front = centre + facing * 1.2f;
      // A machine knocked round (the hose drags it) may face a kerb or a house: then the side of it
      // he can walk to that is most nearly in front.
      auto walkable = [&](const Vec3& p) {
        return nav.FindPath(at, p, s.probe) && !s.probe.empty() && FlatDist(s.probe.back(), p) < 0.3f;
      };
      bool knocked = false;
      if (!walkable(front) && glm::length(facing) > 1e-4f) {
        knocked = true;
        float best = -1e9f;
        for (float r : {1.2f, 1.6f, 2.0f})
          for (int k = 0; k < 16; ++k) {
            const Vec3 dir = Compass(k);
            const Vec3 q = centre + dir * r;
            const float score = glm::dot(dir, glm::normalize(facing)) - r;
            if (score > best && walkable(q)) best = score, front = q;
          }
      }
      s.goal = "machine";
      // A try in vain: a step back out for `back` seconds, then in again. In and out again and
      // again: the hose may be caught short of the machine; every third time, back along it.
      auto stepOut = [&](double back) {
        s.backUntil = now + back;
        if (++s.machineRetries % 3 == 0 && robber->hoseAttached()) s.unwindUntil = now + 3.0;
      };
      // Walked into it for long and no bar fills: out and in again, as from standing in front.
      if (s.intoSince >= 0 && now - s.intoSince > 2.5) {
        s.intoSince = -1;
        stepOut(0.6);
      }
      // Tried again and again in vain: left alone, the others and the banking first.
      if (s.machineRetries >= 8) {
        s.machinesLeft.push_back(s.working);
        s.working = {};
        return release();
      }
      if (s.backUntil > now) {
        s.pushedLast = false;
        return drive(at - atm->transform()->position(), 1);
      }
      if (!go(front, 0.3f)) {
        s.atMachineSince = -1;
        return;
      }
      // Standing there and no bar fills (he came in without the hose, or a bump left him just
      // outside): a step back out, and in again.
      if (s.atMachineSince < 0) s.atMachineSince = now;
      // In front of a machine knocked round, or in again after a try in vain: he walks into it,
      // facing it, as a player would, so that it is touched.
      if ((knocked || s.machineRetries > 0) && robber->hoseAttached() && now - s.atMachineSince < 3) {
        s.pushedLast = false;
        s.mode = "into";
        if (s.intoSince < 0) s.intoSince = now;
        return drive(centre - at, 0.5f);
      }
      if (now - s.atMachineSince > 3) {
        s.atMachineSince = -1;
        stepOut(0.5);
      }
      return release();
    }
    s.atMachineSince = -1;
    return release();  // blowing; the Ref clears when it is gone
  }

  // Into the open leave area, standing still while its bar fills; false while none is open.
  auto leave = [&] {
    for (LeaveArea* a : root->GetComponentsInChildren<LeaveArea>())
      if (a->isEnabled()) {
        if (a->isPreparing()) {
          release();
        } else {
          s.goal = "leave";
          go(a->transform()->position(), 0.3f);
        }
        return true;
      }
    return false;
  };
  // Long in the level with the way out open: whatever is left is not worth it, as a player who
  // cannot get at the last bundles would judge.
  if (now - s.startedAt > 150 && leave()) return;

  // Loose bundles first, nearest along the streets.
  Money* nearestMoney = nullptr;
  float bestMoney = 1e9f;
  for (Money* m : World::current().FindAll<Money>()) {
    Transform* p = m->transform()->parent();
    if (p && p->parent()) continue;  // on a back or a pile
    if (!m->_trigger || m->isMoving() || !m->_rigidBody || m->_rigidBody->isKinematic()) continue;
    if (std::any_of(s.leftAlone.begin(), s.leftAlone.end(), [&](const Ref<Money>& r) { return r.get() == m; }))
      continue;
    const float d = pathFromHere(m->transform()->position());
    if (d < bestMoney) bestMoney = d, nearestMoney = m;
  }
  if (nearestMoney && bestMoney < 60) {
    // A bundle that will not be had (under a patrol that never clears, wedged by a prop): left
    // alone after a while, once the level's minimum is banked or later ones are done.
    if (s.chased.get() != nearestMoney) {
      s.chased = Ref<Money>(nearestMoney);
      s.chasedSince = now;
    } else if (now - s.chasedSince > 25) {
      s.leftAlone.push_back(s.chased);
      s.chased = {};
      return release();
    }
    s.goal = "bundle";
    go(nearestMoney->transform()->position(), 0.05f);
    return;
  }

  // Then the nearest machine still standing.
  ATM* nextAtm = nullptr;
  float bestAtm = 1e9f;
  for (auto& a : level->atms())
    if (a && a->State() == BlowState::NotBlow && !Lifted(*a) &&
        std::none_of(s.machinesLeft.begin(), s.machinesLeft.end(), [&](const Ref<ATM>& l) { return l.get() == a.get(); })) {
      const float d = pathFromHere(a->transform()->position() + a->transform()->forward() * 1.2f);
      if (d < bestAtm) bestAtm = d, nextAtm = a.get();
    }
  // A spare length of hose lying on the way: run into it when it is nearer than the next machine.
  LengthIncreaser* pickup = nullptr;
  float bestPickup = 1e9f;
  if (!s.pickupGivenUp)
    for (LengthIncreaser* p : World::current().FindAll<LengthIncreaser>()) {
      const float d = pathFromHere(p->transform()->position());
      if (d < bestPickup) bestPickup = d, pickup = p;
    }
  if (pickup && (!nextAtm || bestPickup < bestAtm)) {
    if (s.pickupSince < 0) s.pickupSince = now;
    if (now - s.pickupSince > 20) s.pickupGivenUp = true;  // it never gave way: leave it
    s.goal = "coil";
    go(pickup->transform()->position(), 0.f);
    return;
  }
  // Machines still blowing out drop more money: wait for it.
  for (auto& a : level->atms())
    if (a && a->State() != BlowState::NotBlow) return release();
  if (nextAtm) {
    s.working = Ref<ATM>(nextAtm);
    s.machineRetries = 0;
    s.intoSince = -1;
    const Vec3 front = nextAtm->transform()->position() + nextAtm->transform()->forward() * 1.2f;
    s.goal = "machine";
    go(front, 0.3f);
    return;
  }

  // Bank what he carries at the nearest collection area.
  if (robber->MoneyHolder() && robber->MoneyHolder()->count() > 0) {
    CollectArea* best = nullptr;
    float bestD = 1e9f;
    for (CollectArea* a : root->GetComponentsInChildren<CollectArea>())
      if (a->isActiveAndEnabled() && a != s.areaLeft.get()) {
        const float d = pathFromHere(a->transform()->position());
        if (d < bestD) bestD = d, best = a;
      }
    if (best) {
      if (best->isCollecting()) {
        s.atAreaSince = -1;
        return release();
      }
      s.goal = "bank";
      if (s.backUntil > now) return drive(at - best->transform()->position() + Vec3(0, 0, -1), 1);
      if (go(best->transform()->position(), 0.3f)) {
        // Standing in it and nothing unloads: out and in again; twice in vain, another area.
        if (s.atAreaSince < 0) s.atAreaSince = now;
        if (now - s.atAreaSince > 3) {
          s.backUntil = now + 0.6;
          s.atAreaSince = -1;
          if (++s.areaRetries >= 3) {
            s.areaLeft = Ref<CollectArea>(best);
            s.areaRetries = 0;
          }
        }
      } else {
        s.atAreaSince = -1;
      }
      return;
    }
  }
  // Every bundle landed: leave.
  if (leave()) return;
  // Bundles still flying onto the pile open the leave area in a moment.
  release();
}

}  // namespace app
