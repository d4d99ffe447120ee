// One frame of the three-machine level while its 25 bundles fly onto the robber's back and stack,
// headless: every game component, physics and animation.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/registration.h"
#include "game/flow/manager/game_manager.h"
#include "game/heist/atm.h"
#include "game/heist/character_controller.h"
#include "game/heist/hose.h"
#include "game/heist/hose_point.h"
#include "platform/physics/physics.h"
#include "platform/rope/physics/physics_link.h"
#include "game/heist/money.h"
#include "game/level/scene/level.h"
#include "platform/assets/asset_database.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/input/joystick.h"
#include "platform/runtime/runtime.h"

using namespace platform;
using namespace game::heist;

namespace {

void BM_ThreeMachineLevelMoneyFlying(benchmark::State& state) {
  Log::ClearSinks();
  app::RegisterAllTypes();
  Application::setHeadless(true);
  const auto data = std::filesystem::temp_directory_path() / "heist-bench-data";
  Application::setPersistentDataPath(data);
  auto& db = AssetDatabase::get();
  db.Clear();
  db.setRoot(HEIST_ASSET_DIR);
  World world;
  db.InstallSceneBuilder(world);
  app::InstallModules(world);
  db.Load<game::level::LevelsData>("settings/LevelsData")->_data.idLevel = 1;
  world.LoadScene("Main");
  const float dt = 1.f / 60.f;
  world.Step(dt);
  auto* robber = world.FindFirst<CharacterController>();
  auto* level = game::level::LevelsManager::currentLevel();
  if (!robber || !level) {
    state.SkipWithError("the level did not load");
    return;
  }
  GameManager::Instance->MakeStarted();
  // Blow every machine at once and wait for the bundles to lie on the street.
  for (auto& atm : level->atms()) atm->StartBlow();
  for (int i = 0; i < 200; ++i) world.Step(dt);
  Collider* body = robber->sceneObject()->GetComponent<Collider>();
  Joystick* stick = Joystick::instance();
  // The bundles live on through pick-ups and scatters; the harness keeps their list.
  const std::vector<Money*> bundles = world.FindAll<Money>();
  int64_t frame = 0;
  for (auto _ : state) {
    // He runs in a circle; every frame one loose bundle he touches flies onto his back; a full
    // stack is knocked off again so the flights never stop.
    const float a = static_cast<float>(frame) * 0.02f;
    stick->SetScripted(Vec2(std::cos(a), std::sin(a)), true);
    for (Money* m : bundles) {
      if (!m->transform()->parent() && m->_trigger && m->_trigger->enabled()) {
        m->OnTriggerEnter(*body);
        break;
      }
    }
    if (robber->MoneyHolder()->count() == 25 && frame % 120 == 0) robber->MoneyHolder()->ScatterMoney(Vec3(0, 1, 0));
    world.Step(dt);
    ++frame;
  }
  state.counters["bundles carried"] = static_cast<double>(robber->MoneyHolder()->count());
  db.Clear();
}
BENCHMARK(BM_ThreeMachineLevelMoneyFlying)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace

namespace {

// The hose of the longest level: 50 units at resolution 0.1 (500 particles), pumping, lying across
// the street with boxes on it, one physics step per iteration.
void BM_HoseOfTheLongestLevel(benchmark::State& state) {
  Log::ClearSinks();
  app::RegisterAllTypes();
  Application::setHeadless(true);
  auto& db = AssetDatabase::get();
  db.Clear();
  db.setRoot(HEIST_ASSET_DIR);
  World world;
  app::InstallModules(world);
  world.CreateScene("Bench");
  SceneObject* ground = world.CreateObject("Street");
  auto* floor = ground->AddComponent<BoxCollider>();
  floor->setSize(Vec3(20, 1, 80));
  floor->setCenter(Vec3(0, -0.5f, 25));
  ground->AddComponent<RopeCollider>()->friction = 1;
  for (int i = 0; i < 6; ++i) {
    SceneObject* box = world.CreateObject("Box");
    box->transform()->setPosition(Vec3(i % 2 ? 0.6f : -0.6f, 0.3f, 5.f + 7.f * static_cast<float>(i)));
    box->AddComponent<BoxCollider>()->setSize(Vec3(1.5f, 0.6f, 1));
    box->AddComponent<RopeCollider>();
  }
  SceneObject* start = world.CreateObject("Hydrant Outlet");
  start->transform()->setPosition(Vec3(0, 0.5f, 0));
  auto* startCollider = start->AddComponent<RopeCollider>();
  SceneObject* n = world.CreateObject("Nozzle");
  n->transform()->setPosition(Vec3(0, 0.3f, 49.5f));
  auto* capsule = n->AddComponent<CapsuleCollider>();
  capsule->setRadius(0.06f);
  auto* nozzleRope = n->AddComponent<RopeCollider>();
  nozzleRope->filter = ropefilter::Make(0xFFFE, 2);
  auto* nozzle = n->AddComponent<HosePoint>();
  nozzle->_collider = Ref<Collider>(capsule);
  nozzle->_ropeCollider = Ref<RopeCollider>(nozzleRope);
  SceneObject* h = world.CreateObject("Hose");
  h->AddComponent<RopeSolver>()->substeps = 16;
  auto* rope = h->AddComponent<Rope>();
  rope->maxCompression = 0.8f;
  h->AddComponent<RopeCursor>()->cursorMu = 0.5f;
  h->AddComponent<RopePathSmoother>();
  auto* pump = h->AddComponent<HosePump>();
  auto* hose = h->AddComponent<Hose>();
  hose->_rope = Ref<Rope>(rope);
  hose->_cursor = Ref<RopeCursor>(h->GetComponent<RopeCursor>());
  hose->_hosePump = Ref<HosePump>(pump);
  hose->_hosePoint = Ref<HosePoint>(nozzle);
  hose->_resolution = 0.1f;
  hose->_particlePoolSize = 100;
  const float dt = Time::DefaultFixedStep;
  world.Step(dt);
  hose->Init(start->transform(), startCollider, nullptr);
  for (int i = 0; i < 200 && !hose->ropeGenerated(); ++i) world.Step(dt);
  if (!hose->ropeGenerated()) {
    state.SkipWithError("the hose was not laid");
    return;
  }
  pump->setActivated(true);
  for (int i = 0; i < 50; ++i) world.Step(dt);
  for (auto _ : state) world.Step(dt);
  state.counters["particles"] = rope->activeParticleCount();
  db.Clear();
}
BENCHMARK(BM_HoseOfTheLongestLevel)->Unit(benchmark::kMicrosecond)->Iterations(500);

}  // namespace
