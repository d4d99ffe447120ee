// 20 animated humanoids sampled and blended, as in a level with a robber and guards.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/anim/animator.h"
#include "platform/anim/register.h"
#include "platform/assets/asset_database.h"
#include "platform/fx/register.h"
#include "platform/physics/physics.h"
#include "platform/render/register.h"

using namespace platform;

namespace {

void BM_TwentyHumanoids(benchmark::State& state) {
  RegisterAnimTypes();
  RegisterRenderTypes();
  RegisterPhysicsTypes();
  RegisterFxTypes();
  auto& db = AssetDatabase::get();
  db.setRoot(HEIST_ASSET_DIR);
  World world;
  world.CreateScene("Bench");
  std::vector<Animator*> animators;
  for (int i = 0; i < 20; ++i) {
    // Odd indices become guards, so there are ten of each: robbers get speeds 0.10 to 0.82 and
    // guards 0.14 to 0.86.
    const bool guard = i % 2 == 1;
    SceneObject* o = world.Instantiate(*db.LoadPrefab(guard ? "prefabs/Guard" : "prefabs/Robber")->root());
    auto* a = o->GetComponent<Animator>();
    // Every speed sits between two motions, so each frame blends two clips.
    a->SetFloatParameter(Animator::ParameterId("speed"), 0.1f + 0.04f * static_cast<float>(i));
    if (!guard) a->SetBoolParameter(Animator::ParameterId("carry_hose"), true);
    animators.push_back(a);
  }
  const float dt = 1.f / 60.f;
  // One untimed pass first, so work done only on the first Evaluate stays out of the measured
  // loop.
  for (auto* a : animators) a->Evaluate(dt);
  for (auto _ : state) {
    for (auto* a : animators) a->Evaluate(dt);
    // Makes the compiler assume all memory is read here, so pose writes can't be dropped as
    // unused.
    benchmark::ClobberMemory();
  }
  // Reported time covers one pass over the whole crowd; divide by this count, 20, for the cost per
  // humanoid.
  state.counters["humanoids"] = static_cast<double>(animators.size());
}
BENCHMARK(BM_TwentyHumanoids)->Unit(benchmark::kMicrosecond);

}  // namespace
