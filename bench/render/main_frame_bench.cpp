// Frames of "Main" as the game plays it, the level under way: drawn at phone resolution under the
// GL the machine has (shadows on and off; their ratio from frames of each in turn in one run, so
// that it holds on a busy machine), and headless, where nothing is drawn.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "app/registration.h"
#include "platform/assets/asset_database.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/input/playback.h"
#include "platform/render/camera.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/runtime/runtime.h"
#include "platform/window/window.h"

using namespace platform;

namespace {

// The level of "Main" in play: the menu's PLAY tapped (at `width` x `height` pixels), then past
// the hose's laying and the crates' fall, the frames the player sees most.
std::unique_ptr<World> LoadMain(int width = 540, int height = 960) {
  static bool registered = false;
  if (!registered) {
    app::RegisterAllTypes();
    // The sandbox reports every second; keep the figures readable.
    Log::ClearSinks();
    registered = true;
  }
  Random::InitState(1);
  static const std::string data = (std::filesystem::temp_directory_path() / "heist-bench-data").string();
  std::filesystem::create_directories(data);
  Application::setPersistentDataPath(data);
  AssetDatabase::get().setRoot(HEIST_ASSET_DIR);
  auto world = std::make_unique<World>();
  AssetDatabase::get().InstallSceneBuilder(*world);
  app::InstallModules(*world);
  // PLAY sits at the middle of the screen's width, 265 / 960 of its height from the bottom.
  const std::string tap = "{\"steps\": [{\"frame\": 10, \"pointer\": [" + std::to_string(width / 2) + ", " +
                          std::to_string(height * 265 / 960) + "], \"down\": true}, {\"frame\": 12, \"down\": false}]}";
  world->AddModule<InputPlayer>(InputScript::Parse(tap));
  world->LoadScene("Main");
  for (int i = 0; i < 240; ++i) world->Step(1.f / 60.f);
  return world;
}

// CPU time of a clock, in ms: every thread of the process (the software GL's rasteriser threads
// included), on a machine shared with other work a steadier measure than the wall clock; or the
// calling thread alone.
double CpuMs(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

struct DrawnMain {
  std::unique_ptr<Window> window;
  std::unique_ptr<GLRenderer> renderer;
  std::unique_ptr<World> world;
  bool Open(benchmark::State& state, int width, int height) {
    std::string error;
    WindowOptions o;
    o.width = width;
    o.height = height;
    o.hidden = true;
    window = Window::Open(o, error);
    if (!window) {
      state.SkipWithError(("no GL window: " + error).c_str());
      return false;
    }
    renderer = std::make_unique<GLRenderer>();
    if (!renderer->Init(error)) {
      state.SkipWithError(error.c_str());
      return false;
    }
    world = LoadMain(width, height);
    return true;
  }
  ~DrawnMain() {
    world.reset();
    renderer.reset();
  }
};

// Arguments: width, height, shadows (0 or 1).
void BM_MainFrameDrawn(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  DrawnMain m;
  if (!m.Open(state, width, height)) return;
  if (Light* sun = Light::main()) sun->_shadows = state.range(2) != 0;
  m.renderer->Render(*m.world, width, height);
  glFinish();
  int64_t reused = 0, patched = 0;
  const double cpu0 = CpuMs();
  for (auto _ : state) {
    m.world->Step(1.f / 60.f);
    m.renderer->Render(*m.world, width, height);
    glFinish();
    reused += m.renderer->stats().shadowMapsReused;
    patched += m.renderer->stats().shadowMapsPatched;
  }
  state.counters["all_threads_cpu_ms"] = (CpuMs() - cpu0) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
  state.counters["meshes"] = m.renderer->stats().meshes;
  state.counters["casters"] = m.renderer->stats().shadowCasters;
  state.counters["see_through"] = m.renderer->stats().transparent + m.renderer->stats().sprites;
  state.counters["ui_triangles"] = m.renderer->stats().uiTriangles;
  // The share of frames that kept the last frame's shadow map.
  state.counters["map_kept"] = static_cast<double>(reused) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
  // The share that drew again only the texels of the casters that moved.
  state.counters["map_patched"] = static_cast<double>(patched) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_MainFrameDrawn)
    ->Args({540, 960, 1})
    ->Args({1080, 1920, 1})
    ->Args({1080, 1920, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Shadows' share of a drawn 1080 x 1920 frame, with shadows on and off in turns of a few frames
// in one run: on a machine whose speed drifts, both sides of the ratio see the same drift. The
// first frames of each turn are left out of the figures (the first with shadows after frames
// without draws the map it looks up).
void BM_MainFrameShadowsShare(benchmark::State& state) {
  constexpr int kWidth = 1080, kHeight = 1920, kTurn = 5, kSettle = 2;
  DrawnMain m;
  if (!m.Open(state, kWidth, kHeight)) return;
  Light* sun = Light::main();
  if (!sun) {
    state.SkipWithError("no light");
    return;
  }
  double ms[2] = {0, 0}, mainCpu[2] = {0, 0}, allCpu[2] = {0, 0};
  int64_t frames[2] = {0, 0}, frame = 0;
  for (auto _ : state) {
    const int on = static_cast<int>((frame / kTurn) % 2 == 0);
    sun->_shadows = on != 0;
    const double c0 = CpuMs(CLOCK_THREAD_CPUTIME_ID), a0 = CpuMs();
    const auto t0 = std::chrono::steady_clock::now();
    m.world->Step(1.f / 60.f);
    m.renderer->Render(*m.world, kWidth, kHeight);
    glFinish();
    const auto t1 = std::chrono::steady_clock::now();
    if (frame % kTurn >= kSettle) {
      mainCpu[on] += CpuMs(CLOCK_THREAD_CPUTIME_ID) - c0;
      allCpu[on] += CpuMs() - a0;
      ms[on] += std::chrono::duration<double, std::milli>(t1 - t0).count();
      ++frames[on];
    }
    ++frame;
  }
  if (!frames[0] || !frames[1]) return;
  const double off = ms[0] / static_cast<double>(frames[0]), onMs = ms[1] / static_cast<double>(frames[1]);
  state.counters["on_ms"] = onMs;
  state.counters["off_ms"] = off;
  state.counters["off_on"] = off / onMs;
  state.counters["main_cpu_on"] = mainCpu[1] / static_cast<double>(frames[1]);
  state.counters["main_cpu_off"] = mainCpu[0] / static_cast<double>(frames[0]);
  state.counters["all_cpu_on"] = allCpu[1] / static_cast<double>(frames[1]);
  state.counters["all_cpu_off"] = allCpu[0] / static_cast<double>(frames[0]);
}
BENCHMARK(BM_MainFrameShadowsShare)->Iterations(1200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MainFrameHeadless(benchmark::State& state) {
  Application::setHeadless(true);
  auto world = LoadMain();
  for (auto _ : state) world->Step(1.f / 60.f);
  world.reset();
  Application::setHeadless(false);
}
BENCHMARK(BM_MainFrameHeadless)->Unit(benchmark::kMicrosecond);

}  // namespace
