#include <benchmark/benchmark.h>

#include <vector>

#include "app/registration.h"
#include "game/guards/enemy_controller.h"
#include "game/guards/vision/field_of_view.h"
#include "platform/anim/animator.h"
#include "platform/assets/asset_database.h"
#include "platform/core/log.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"

using namespace platform;

namespace {

constexpr int kGuards = 10;
constexpr int kObstacleLayer = 11;

// A 40 x 40 street block with walls that clip the cones, ten guards walking their routes.
struct GuardLevel {
  World world;
  std::vector<game::guards::EnemyController*> guards;

  GuardLevel() {
    app::RegisterAllTypes();
    app::InstallModules(world);
    AssetDatabase::get().setRoot(HEIST_SOURCE_DIR "/assets");
    world.CreateScene("Bench");
    SceneObject* level = world.CreateObject("Level");
    level->AddComponent<NavigationStatic>();
    SceneObject* floor = world.CreateObject("Floor", level->transform());
    floor->transform()->setPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->setSize({40, 1, 40});
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 4; ++j) {
        SceneObject* o = world.CreateObject("Wall", level->transform());
        o->setLayer(kObstacleLayer);
        o->transform()->setPosition({-16 + i * 8.f, 1, -12 + j * 8.f});
        o->AddComponent<BoxCollider>()->setSize({3, 2, 1});
      }
    NavWorld::Of(world).Build();
    Prefab* prefab = AssetDatabase::get().LoadPrefab("prefabs/EnemyGuard");
    for (int g = 0; g < kGuards; ++g) {
      const float z = -16 + g * 3.5f;
      std::vector<Ref<Transform>> route;
      for (float x : {-14.f, 14.f}) {
        SceneObject* p = world.CreateObject("Point", level->transform());
        p->transform()->setPosition({x, 0, z});
        route.emplace_back(p->transform());
      }
      SceneObject* o = world.Instantiate(*prefab->root(), Vec3(-14 + g * 2.f, 0, z), Quat(1, 0, 0, 0));
      auto* guard = o->GetComponent<game::guards::EnemyController>();
      guard->_patrolPoints = route;
      guard->_minWaitTime = guard->_maxWaitTime = 0.2f;
      guards.push_back(guard);
    }
    for (int i = 0; i < 30; ++i) world.Step(1.f / 60);
  }
};

// One whole frame of ten patrolling guards: state machines, agents, scans (every 0.2 s), cone
// meshes, animators and the physics step.
void BM_TenGuardsFrame(benchmark::State& state) {
  ScopedLogCapture quiet;
  GuardLevel level;
  for (auto _ : state) level.world.Step(1.f / 60);
  state.SetLabel("per frame");
}
BENCHMARK(BM_TenGuardsFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The guards' own share of a frame: scans, cone meshes, agents and state machines, without the
// animators and the physics step.
void BM_TenGuardsVisionAgentsMachines(benchmark::State& state) {
  ScopedLogCapture quiet;
  GuardLevel level;
  std::vector<game::guards::FieldOfView*> cones;
  for (auto* g : level.guards) cones.push_back(g->_fieldOfView.get());
  int frame = 0;
  for (auto _ : state) {
    NavWorld::Of(level.world).Update(1.f / 60);
    for (auto* g : level.guards) g->Update();
    // The scan runs every 0.2 s: once in twelve frames at 60 per second.
    if (frame++ % 12 == 0)
      for (auto* c : cones) c->FindVisibleTargets();
    for (auto* c : cones) c->DrawFieldOfView();
  }
  state.SetLabel("per frame");
}
BENCHMARK(BM_TenGuardsVisionAgentsMachines)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
