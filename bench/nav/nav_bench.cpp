#include <benchmark/benchmark.h>

#include "platform/core/log.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"

using namespace platform;

namespace {

// Agents walking back and forth across a 50 x 50 level with obstacles, in columns of 20 that cross in
// the middle: one frame of the crowd. 20 is the first figure kept; 40 and 120 show how the cost grows
// with the crowd.
void BM_Agents(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  ScopedLogCapture quiet;
  World w;
  SceneObject* level = w.CreateObject("Level");
  level->AddComponent<NavigationStatic>();
  SceneObject* floor = w.CreateObject("Floor", level->transform());
  floor->transform()->setPosition({0, -0.5f, 0});
  floor->AddComponent<BoxCollider>()->setSize({50, 1, 50});
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      SceneObject* o = w.CreateObject("Pillar", level->transform());
      o->transform()->setPosition({-17.5f + i * 7, 1, -17.5f + j * 7});
      o->AddComponent<BoxCollider>()->setSize({2, 2, 2});
    }
  auto& nav = NavWorld::Of(w);
  if (!nav.Build()) {
    state.SkipWithError("no navigation mesh");
    return;
  }
  std::vector<NavAgent*> agents;
  for (int i = 0; i < count; ++i) {
    const float column = static_cast<float>(i / 20) * 1.5f;
    const float row = static_cast<float>(i % 20) * 2.1f;
    SceneObject* o = w.CreateObject("Agent");
    o->transform()->setPosition({-22 + column, 0, -20 + row});
    auto* a = o->AddComponent<NavAgent>();
    a->SetDestination({22 - column, 0, 20 - row});
    agents.push_back(a);
  }
  for (auto _ : state) {
    nav.Update(1.f / 60);
    // Turn round at the far side, as a patrol does.
    for (NavAgent* a : agents)
      if (a->hasPath() && a->velocity() == Vec3(0) && !a->pathPending()) {
        const Vec3 p = a->transform()->position();
        a->SetDestination({-p.x, 0, -p.z});
      }
  }
  state.SetLabel("per frame");
}
BENCHMARK(BM_Agents)->Arg(20)->Arg(40)->Arg(120)->Unit(benchmark::kMicrosecond);

}  // namespace
