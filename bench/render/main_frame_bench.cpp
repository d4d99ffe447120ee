// Frames of the sandbox scene as the game plays it: drawn at phone resolution under the
// GL the machine has (shadows on and off, in one run so their ratio holds on a busy machine),
// and headless, where nothing is drawn.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/registration.h"
#include "platform/assets/asset_database.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/render/camera.h"
#include "platform/render/gl_renderer.h"
#include "platform/runtime/runtime.h"
#include "platform/window/window.h"

using namespace platform;

namespace {

std::unique_ptr<World> LoadMain() {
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
  world->LoadScene("Sandbox");  // the sandbox moved out of the game's Main
  // Past the hose's laying and the crates' fall: the frames the player sees most.
  for (int i = 0; i < 240; ++i) world->Step(1.f / 60.f);
  return world;
}

// Arguments: width, height, shadows (0 or 1).
void BM_MainFrameDrawn(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  std::string error;
  WindowOptions o;
  o.width = width;
  o.height = height;
  o.hidden = true;
  auto window = Window::Open(o, error);
  if (!window) {
    state.SkipWithError(("no GL window: " + error).c_str());
    return;
  }
  GLRenderer renderer;
  if (!renderer.Init(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto world = LoadMain();
  if (Light* sun = Light::main()) sun->_shadows = state.range(2) != 0;
  renderer.Render(*world, width, height);
  glFinish();
  for (auto _ : state) {
    world->Step(1.f / 60.f);
    renderer.Render(*world, width, height);
    glFinish();
  }
  state.counters["meshes"] = renderer.stats().meshes;
  state.counters["casters"] = renderer.stats().shadowCasters;
  world.reset();
}
BENCHMARK(BM_MainFrameDrawn)
    ->Args({540, 960, 1})
    ->Args({1080, 1920, 1})
    ->Args({1080, 1920, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_MainFrameHeadless(benchmark::State& state) {
  Application::setHeadless(true);
  auto world = LoadMain();
  for (auto _ : state) world->Step(1.f / 60.f);
  world.reset();
  Application::setHeadless(false);
}
BENCHMARK(BM_MainFrameHeadless)->Unit(benchmark::kMicrosecond);

}  // namespace
