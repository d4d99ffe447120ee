// A headless frame of the sandbox scene "Main" beside the rope step it holds: everything a frame
// does besides stepping the hose is what the ratio of the two shows. Both are measured on the same
// scene, in play: the menu's PLAY tapped, then 3 s on (the hose laid, the crates down).
#include <benchmark/benchmark.h>

#include <time.h>

#include <memory>
#include <string>

#include "app/registration.h"
#include "game/flow/manager/game_manager.h"
#include "platform/assets/asset_database.h"
#include "platform/core/application.h"
#include "platform/core/random.h"
#include "platform/core/screen.h"
#include "platform/core/time.h"
#include "platform/input/playback.h"
#include "platform/rope/solver.h"
#include "tests/testkit/test_world.h"

namespace {

using namespace platform;

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct Main {
  testkit::TempDir data;
  testkit::TestWorld w;
  RopeSolver* solver = nullptr;
  Main() {
    app::RegisterAllTypes();
    Random::InitState(1);  // the same level every run
    Application::setPersistentDataPath(data.path());
    auto& db = AssetDatabase::get();
    db.setRoot(testkit::AssetDir());
    db.InstallSceneBuilder(w.world());
    app::InstallModules(w.world());
    // PLAY sits at the middle of the screen's width, 265 / 960 of its height from the bottom.
    const int width = Screen::width(), height = Screen::height();
    const std::string tap = "{\"steps\": [{\"frame\": 10, \"pointer\": [" + std::to_string(width / 2) + ", " +
                            std::to_string(height * 265 / 960) + "], \"down\": true}, {\"frame\": 12, \"down\": false}]}";
    w->AddModule<InputPlayer>(InputScript::Parse(tap));
    w->LoadScene("Main");
    w.StepSeconds(3);
    solver = w->FindFirst<RopeSolver>();
  }
};

Main& Scene() {
  static Main m;
  return m;
}

// One frame of 1/60 s (a physics step of 0.02 s falls in five frames of six).
void MainFrame(benchmark::State& state) {
  Main& m = Scene();
  if (!GameManager::isPlaying()) {
    state.SkipWithError("Main is not in play");
    return;
  }
  double total = 0;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    m.w.Step();
    const double took = ThreadSeconds() - t0;
    state.SetIterationTime(took);
    total += took;
  }
  state.counters["us_per_frame"] = total / static_cast<double>(state.iterations()) * 1e6;
  // Still in play at the end: the frames measured were the level's.
  state.counters["playing"] = GameManager::isPlaying() ? 1 : 0;
}

// The hose's rope step alone, as the frame's physics step runs it.
void MainRopeStep(benchmark::State& state) {
  Main& m = Scene();
  if (!m.solver) {
    state.SkipWithError("no rope solver in Main");
    return;
  }
  double total = 0;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    m.solver->Step(Time::fixedDeltaTime());
    const double took = ThreadSeconds() - t0;
    state.SetIterationTime(took);
    total += took;
  }
  state.counters["us_per_step"] = total / static_cast<double>(state.iterations()) * 1e6;
}

// The two in turn, a frame then a rope step, so a busy machine weighs on both alike: the ratio of
// their sums is the figure that holds from run to run.
void MainFrameOverRopeStep(benchmark::State& state) {
  Main& m = Scene();
  if (!m.solver || !GameManager::isPlaying()) {
    state.SkipWithError("Main is not in play, or holds no rope solver");
    return;
  }
  double frames = 0, steps = 0;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    m.w.Step();
    const double t1 = ThreadSeconds();
    m.solver->Step(Time::fixedDeltaTime());
    const double t2 = ThreadSeconds();
    state.SetIterationTime(t2 - t0);
    frames += t1 - t0;
    steps += t2 - t1;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["us_per_frame"] = frames / n * 1e6;
  state.counters["us_per_step"] = steps / n * 1e6;
  state.counters["frame_over_step"] = steps > 0 ? frames / steps : 0;
  state.counters["playing"] = GameManager::isPlaying() ? 1 : 0;
}

}  // namespace

BENCHMARK(MainFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(MainRopeStep)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(MainFrameOverRopeStep)->UseManualTime()->Unit(benchmark::kMicrosecond);
