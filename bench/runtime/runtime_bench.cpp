// Costs of the frame loop: per-component calls, routine resumes, and reading a big scene.
#include <benchmark/benchmark.h>

#include <fstream>

#include "platform/assets/asset_database.h"
#include "platform/runtime/runtime.h"
#include "tests/testkit/test_world.h"

using namespace platform;

namespace {

// Overrides Update with nothing in it, so what is measured is the loop's cost of reaching the
// component.
struct Empty : Component {
  void Update() override {}
};

// Loop never finishes: each resume goes straight round to the next wait, so a routine stays alive
// for the whole benchmark and does no other work.
struct Waiter : Component {
  Routine Loop() {
    for (;;) co_await NextFrame{};
  }
};

// The names given in Reflect are the keys that the scene text below uses under "fields"; the two
// must match.
struct Spin : Component {
  static void Reflect(TypeBuilder<Spin>& b) { b.field("_speed", &Spin::_speed).field("_axis", &Spin::_axis); }
  float _speed = 1;
  Vec3 _axis{0, 1, 0};
};

}  // namespace

// 10,000 components with empty per-frame work; reported per component per frame.
static void BM_FrameLoop10kComponents(benchmark::State& state) {
  ScopedLogCapture quiet;
  World world;
  for (int i = 0; i < 10000; ++i) world.CreateObject("O")->AddComponent<Empty>();
  world.Step(1.f / 60.f);  // starts them
  for (auto _ : state) world.Step(1.f / 60.f);
  // An inverted rate: component updates divided by time, then turned over into seconds per update.
  // For example, 100 frames in 0.01 s are 1,000,000 updates, so 1e-8 s, or 10 ns, each.
  state.counters["ns_per_component"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 10000, benchmark::Counter::kIsRate |
                                                                          benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameLoop10kComponents)->Unit(benchmark::kMicrosecond);

// 10,000 routines each waiting one frame.
static void BM_Routines10kWaitingOneFrame(benchmark::State& state) {
  ScopedLogCapture quiet;
  World world;
  auto* host = world.CreateObject("Host")->AddComponent<Waiter>();
  // Every call to Loop makes a separate coroutine, so one component hosts all 10,000.
  for (int i = 0; i < 10000; ++i) host->StartRoutine(host->Loop());
  for (auto _ : state) world.Step(1.f / 60.f);
  state.counters["ns_per_routine"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 10000, benchmark::Counter::kIsRate |
                                                                          benchmark::Counter::kInvert);
}
BENCHMARK(BM_Routines10kWaitingOneFrame)->Unit(benchmark::kMicrosecond);

// A 2,000-object scene read from JSON and brought to life.
static void BM_SceneLoad2000Objects(benchmark::State& state) {
  ScopedLogCapture quiet;
  // Registered under the name that each object's "type" carries in the text below.
  TypeRegistry::get().Component<Spin>("BenchSpin");
  testkit::TempDir dir;
  std::string text = "{\"objects\": [";
  for (int i = 0; i < 2000; ++i) {
    if (i) text += ",";
    // Objects lie on a grid 50 wide and 40 deep: object 123 goes to x = 23, z = 2.
    text += "{\"name\": \"Object " + std::to_string(i) + "\", \"position\": [" + std::to_string(i % 50) +
            ", 0, " + std::to_string(i / 50) +
            "], \"rotation\": [0, 45, 0], \"components\": [{\"type\": \"BenchSpin\", \"fields\": "
            "{\"_speed\": 2.5, \"_axis\": [0, 1, 0]}}]}";
  }
  text += "]}";
  // The file name and folder have to fit the root set below and the name "Big" passed to
  // LoadScene.
  dir.Write("scenes/Big.scene.json", text);
  auto& db = AssetDatabase::get();
  db.setRoot(dir.path());
  World world;
  db.InstallSceneBuilder(world);
  // The same world loads the scene on every pass, so from the second pass on the time includes
  // whatever LoadScene does about the scene already there.
  for (auto _ : state) world.LoadScene("Big");
  state.SetLabel("2000 objects");
}
BENCHMARK(BM_SceneLoad2000Objects)->Unit(benchmark::kMillisecond);
