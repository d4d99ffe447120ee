#include "app/level_checks.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/registration.h"
#include "game/flow/manager/game_manager.h"
#include "game/heist/atm.h"
#include "game/heist/character_controller.h"
#include "game/heist/hose.h"
#include "game/heist/leave_area.h"
#include "game/heist/money.h"
#include "game/level/scene/game_scenes.h"
#include "game/level/scene/level.h"
#include "game/level/levels_data.h"
#include "platform/assets/asset_database.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/nav/nav.h"
#include "platform/runtime/runtime.h"
#include "platform/save/save_store.h"

#if __has_include("game/guards/enemy_controller.h")
#include "game/guards/enemy_controller.h"
#define HEIST_HAS_GUARDS 1
#endif

namespace app {

using namespace platform;
namespace fs = std::filesystem;
using game::level::Level;
using game::level::LevelsManager;

std::vector<Component*> ComponentsNamed(const SceneObject& root, const std::string& type) {
  std::vector<Component*> out;
  for (Component* c : root.GetComponentsInChildren<Component>(true))
    if (c->typeName() == type) out.push_back(c);
  return out;
}

std::vector<Component*> ComponentsNamed(const World& world, const std::string& type) {
  std::vector<Component*> out;
  for (Component* c : world.FindAll<Component>(true))
    if (c->typeName() == type) out.push_back(c);
  return out;
}

bool ReadNumberField(const Component& c, const std::string& field, double& out) {
  const TypeDesc* d = TypeRegistry::get().Find(c.typeName());
  const FieldBase* f = d ? d->field(field) : nullptr;
  if (!f) return false;
  const Json v = f->Write(d->self(const_cast<Component*>(&c)));
  if (!v.is_number()) return false;
  out = v.get<double>();
  return true;
}

namespace {

std::string PathIn(const SceneObject* o, const SceneObject* root) {
  std::string path = o->name();
  for (Transform* t = o->transform()->parent(); t && t->sceneObject() != root; t = t->parent())
    path = t->sceneObject()->name() + "/" + path;
  return "\"" + path + "\"";
}

std::string Num(double v) {
  char s[32];
  std::snprintf(s, sizeof s, "%g", v);
  return s;
}

float Flat(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

float PathLength(const std::vector<Vec3>& corners) {
  float sum = 0;
  for (size_t i = 1; i < corners.size(); ++i) sum += glm::length(corners[i] - corners[i - 1]);
  return sum;
}

// A point counts as on the mesh when the mesh passes under it (the robber touches what stands there).
constexpr float kOnMesh = 1.0f;

// Hose kept spare beyond the shortest way to a target: the hose lies along the robber's own steps,
// not the shortest way, and sags between its bends.
constexpr float kHoseSpare = 10.0f;

// The checks that need the level placed in the game's scene: paths on its navigation mesh from
// the robber's start, the hose's reach, the guards and their cones.
void CheckPlaced(World& world, Level& level, const std::string& who, std::vector<std::string>& out) {
  const SceneObject* root = level.sceneObject();
  auto say = [&](const std::string& what) { out.push_back(who + ": " + what); };
  auto* robber = world.FindFirst<game::heist::CharacterController>();
  if (!robber) {
    say("the main scene has no robber (CharacterController) to start from");
    return;
  }
  NavWorld& nav = NavWorld::Of(world);
  if (!nav.hasMesh()) {
    say("no navigation mesh: mark the ground NavigationStatic");
    return;
  }
  const Vec3 start = robber->transform()->position();
  std::vector<Vec3> corners;
  auto reachable = [&](const Vec3& p) {
    return nav.FindPath(start, p, corners) && !corners.empty() && Flat(corners.back(), p) <= kOnMesh;
  };
  struct Target {
    const SceneObject* object;
    std::string kind;
  };
  std::vector<Target> targets;
  for (auto& atm : level.atms())
    if (atm) targets.push_back({atm->sceneObject(), "cash machine"});
  for (auto* a : root->GetComponentsInChildren<game::heist::CollectArea>(true))
    targets.push_back({a->sceneObject(), "collection area"});
  const auto leaves = root->GetComponentsInChildren<game::heist::LeaveArea>(true);
  if (leaves.empty()) say("no leave area: the level can never be completed");
  for (auto* a : leaves) targets.push_back({a->sceneObject(), "leave area"});
  for (Component* c : ComponentsNamed(*root, "LengthIncreaser")) targets.push_back({c->sceneObject(), "length increaser"});
  if (root->GetComponentsInChildren<game::heist::CollectArea>(true).empty())
    say("no collection area: no money can be banked");
  for (const Target& t : targets)
    if (!reachable(t.object->transform()->position()))
      say(t.kind + " " + PathIn(t.object, root) + ": not reachable on the navigation mesh from the start");

  // --- The hose (types of the hose's area, by name: checked once they are in the game) ---
  // The nozzle starts within _maxLength of the hydrant, and every target lies within the hose's
  // reach of the hydrant along the mesh (the hose goes round the walls as the robber does). The
  // hose never lies as short as that way: it follows his own steps round machines and bundles and
  // sags between its bends, so the reach is _maxLength less a spare length.
  const auto hoses = ComponentsNamed(world, "Hose");
  const auto nozzles = ComponentsNamed(world, "HosePoint");
  // The hose starts where its initializer lays it from; a level may stand hydrants of its own along
  // the street, which hold no hose.
  const Transform* hoseStart = nullptr;
  if (auto* init = world.FindFirst<game::heist::HoseInitializer>()) hoseStart = init->_hoseStartPoint.get();
  double maxLength = 0;
  if (!hoses.empty() && ReadNumberField(*hoses.front(), "_maxLength", maxLength) && hoseStart) {
    const Vec3 hydrant = hoseStart->position();
    for (Component* n : nozzles) {
      const float d = glm::length(n->transform()->position() - hydrant);
      if (d > maxLength)
        say("nozzle " + PathIn(n->sceneObject(), root) + ": starts " + std::to_string(static_cast<int>(std::ceil(d))) +
            " from the hydrant, beyond the hose's _maxLength " + std::to_string(static_cast<int>(maxLength)));
    }
    for (const Target& t : targets) {
      const Vec3 p = t.object->transform()->position();
      // An unreachable target is reported above; its path ends short of it.
      if (!nav.FindPath(hydrant, p, corners) || corners.empty() || Flat(corners.back(), p) > kOnMesh) continue;
      const float along = PathLength(corners);
      if (std::getenv("HEIST_CHECK_REACH"))
        std::fprintf(stderr, "%s %s: %.1f along the mesh from the hydrant\n", who.c_str(), PathIn(t.object, root).c_str(),
                     along);
      if (along > maxLength - kHoseSpare)
        say(t.kind + " " + PathIn(t.object, root) + ": " + std::to_string(static_cast<int>(std::ceil(along))) +
            " from the hydrant along the streets, beyond the hose's reach " +
            std::to_string(static_cast<int>(maxLength - kHoseSpare)) + " (_maxLength " +
            std::to_string(static_cast<int>(maxLength)) + " less " + std::to_string(static_cast<int>(kHoseSpare)) +
            " spare)");
    }
  }

  // --- Vision cones (FieldOfView, by name): a cone of ViewAngle x _meshResolution < 1 draws no ray.
  // A guard's cone is checked below with the angle the guard gives it.
#ifdef HEIST_HAS_GUARDS
  std::vector<const Component*> guardCones;
  for (auto* g : world.FindAll<game::guards::EnemyController>(true))
    if (g->_fieldOfView) guardCones.push_back(g->_fieldOfView.get());
#endif
  for (Component* c : ComponentsNamed(world, "FieldOfView")) {
#ifdef HEIST_HAS_GUARDS
    if (std::find(guardCones.begin(), guardCones.end(), c) != guardCones.end()) continue;
#endif
    double angle = 0, resolution = 0;
    if (ReadNumberField(*c, "ViewAngle", angle) && ReadNumberField(*c, "_meshResolution", resolution) &&
        angle * resolution < 1)
      say("vision cone " + PathIn(c->sceneObject(), root) + ": ViewAngle x _meshResolution is " +
          std::to_string(angle * resolution) + ", below 1: the cone draws nothing");
  }

  // --- Guards: a route of points on the mesh that the guard can walk to, a cone that draws, a
  // sight that reaches beyond the aim (or the guard aims the moment it sees and never chases), and
  // no sight of the robber's start ---
#ifdef HEIST_HAS_GUARDS
  for (auto* g : world.FindAll<game::guards::EnemyController>(true)) {
    const std::string name = "guard " + PathIn(g->sceneObject(), root);
    const Vec3 from = g->transform()->position();
    if (g->_patrolPoints.empty()) say(name + ": _patrolPoints: no route");
    for (size_t i = 0; i < g->_patrolPoints.size(); ++i) {
      const auto& p = g->_patrolPoints[i];
      const std::string point = name + " _patrolPoints[" + std::to_string(i) + "]";
      if (!p) {
        say(point + ": missing");
        continue;
      }
      Vec3 at;
      if (!nav.NearestPoint(p->position(), at) || Flat(at, p->position()) > kOnMesh)
        say(point + ": not on the navigation mesh");
      else if (!nav.FindPath(from, p->position(), corners) || corners.empty() ||
               Flat(corners.back(), p->position()) > kOnMesh)
        say(point + ": the guard cannot walk there");
      else if (Flat(p->position(), start) <= g->_scanRadius + 1)
        say(point + ": the guard's cone reaches the robber's start");
    }
    if (g->_fieldOfView && g->_scanAngle * g->_fieldOfView->_meshResolution < 1)
      say(name + ": _scanAngle x the cone's _meshResolution is " +
          Num(g->_scanAngle * g->_fieldOfView->_meshResolution) + ", below 1: the cone draws nothing");
    if (g->_scanRadius <= g->_aimDistance)
      say(name + ": _scanRadius " + Num(g->_scanRadius) + " is not beyond _aimDistance " + Num(g->_aimDistance) +
          ": the guard aims the moment it sees and never chases");
  }
#endif
}

// A scratch data folder: the checks read and write no player's files.
struct ScratchData {
  fs::path path;
  ScratchData() {
    path = fs::temp_directory_path() / ("heist-check-" + std::to_string(::getpid()));
    fs::create_directories(path);
  }
  ~ScratchData() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

}  // namespace

std::vector<std::string> CheckLevels(const fs::path& assetRoot) {
  std::vector<std::string> out;
  RegisterAllTypes();
  const bool wasHeadless = Application::isHeadless();
  Application::setHeadless(true);
  ScratchData scratch;
  const fs::path oldData = Application::persistentDataPath();
  Application::setPersistentDataPath(scratch.path);
  SaveStore::SetWritable(false);
  auto& db = AssetDatabase::get();
  const fs::path oldRoot = db.root();
  db.Clear();
  db.setRoot(assetRoot);
  struct Restore {
    fs::path root, data;
    bool headless;
    ~Restore() {
      AssetDatabase::get().Clear();
      AssetDatabase::get().setRoot(root);
      Application::setPersistentDataPath(data);
      Application::setHeadless(headless);
      SaveStore::SetWritable(true);
      GameManager::ResetStatics();
    }
  } restore{oldRoot, oldData, wasHeadless};

  GameSettings* settings = nullptr;
  {
    ScopedLogCapture quiet;
    try {
      settings = db.Load<GameSettings>("settings/GameSettings");
    } catch (const std::exception& e) {
      out.push_back(std::string("catalogue: ") + e.what());
      return out;
    }
  }
  auto* container = settings->levelContainer();
  if (!container) {
    out.push_back("catalogue: GameSettings _levelContainers: no level container");
    return out;
  }
  const int n = container->totalLevels();
  if (n == 0) out.push_back("catalogue: LevelContainer _levels: no levels");
  if (n >= 2 && (settings->startRandomLevel < 0 || settings->startRandomLevel > n - 2))
    out.push_back("catalogue: GameSettings startRandomLevel: " + std::to_string(settings->startRandomLevel) +
                  " outside 0.." + std::to_string(n - 2) + ", the random replay would pick outside the catalogue");
  if (n >= 1 && (settings->indexTestLevel < 0 || settings->indexTestLevel > n - 1))
    out.push_back("catalogue: GameSettings indexTestLevel: " + std::to_string(settings->indexTestLevel) +
                  " outside 0.." + std::to_string(n - 1));
  auto* progress = container->levelsData();
  if (!progress) {
    out.push_back("catalogue: LevelContainer _levelsData: missing");
    return out;
  }
  const bool testing = settings->isTestingMode;
  settings->isTestingMode = false;  // each level is placed by the loader in turn
  const auto saved = progress->_data;

  for (int i = 0; i < n; ++i) {
    SceneObject* tmpl = container->_levels[static_cast<size_t>(i)].get();
    std::string who = "level " + std::to_string(i + 1);
    if (!tmpl) {
      out.push_back(who + ": LevelContainer _levels[" + std::to_string(i) + "]: missing");
      continue;
    }
    who += " \"" + tmpl->name() + "\"";
    Level* lt = tmpl->GetComponent<Level>();
    if (!lt) {
      out.push_back(who + ": the template's root has no Level");
      continue;
    }
    const auto problems = LevelsManager::CheckLevelProblems(*lt);
    for (const auto& p : problems) out.push_back(who + ": " + p);
    if (!lt->_coinsData) out.push_back(who + ": Level _coinsData: missing, banked money reaches no wallet");
    if (!problems.empty()) continue;

    // Place it as the game does and look at it there.
    GameManager::ResetStatics();
    progress->_data.idLevel = i;
    progress->_data.randomLevels = false;
    ScopedLogCapture log;
    World world;
    db.InstallSceneBuilder(world);
    InstallModules(world);
    try {
      world.LoadScene(GameScenes::s_MainScene);
    } catch (const std::exception& e) {
      out.push_back(who + ": " + e.what());
      continue;
    }
    Level* placed = LevelsManager::currentLevel();
    if (!placed) {
      bool said = false;
      for (const LogLine& l : log.lines())
        if (l.level == LogLevel::Error) {
          out.push_back(who + ": " + l.message);
          said = true;
        }
      if (!said) out.push_back(who + ": not placed by the level loader");
      continue;
    }
    CheckPlaced(world, *placed, who, out);
  }
  progress->_data = saved;
  settings->isTestingMode = testing;
  return out;
}

int RunCheckLevels(const std::string& assetDir) {
  const fs::path root = assetDir.empty() ? fs::path(HEIST_ASSET_DIR) : fs::path(assetDir);
  const auto problems = CheckLevels(root);
  for (const auto& p : problems) std::printf("%s\n", p.c_str());
  if (problems.empty()) {
    std::printf("check-levels: every level is sound\n");
    return 0;
  }
  std::printf("check-levels: %zu problem%s\n", problems.size(), problems.size() == 1 ? "" : "s");
  return 1;
}

}  // namespace app
