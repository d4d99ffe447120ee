#include "app/run.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "app/registration.h"
#include "platform/assets/asset_database.h"
#include "platform/core/application.h"
#include "platform/runtime/runtime.h"
#include "platform/window/window.h"

namespace app {

using namespace platform;
namespace fs = std::filesystem;

static fs::path DefaultDataDir() {
  if (char* p = SDL_GetPrefPath("heist-studio", "heist")) {
    fs::path out = p;
    SDL_free(p);
    return out;
  }
  return fs::temp_directory_path() / "heist-data";
}

int Run(const Options& o) {
  Application::setHeadless(o.headless);
  if (o.seed) Random::InitState(*o.seed);
  std::error_code ec;
  const fs::path data = o.dataDir.empty() ? DefaultDataDir() : fs::path(o.dataDir);
  fs::create_directories(data, ec);
  if (ec) {
    Log::Error("Cannot use the data folder " + data.string() + ": " + ec.message());
    return 1;
  }
  Application::setPersistentDataPath(data);

  std::unique_ptr<Window> window;
  if (!o.headless) {
    std::string error;
    window = Window::Open(o.width, o.height, "Heist", error);
    if (!window) {
      std::fprintf(stderr, "heist: cannot open a window (%s); run with --headless, or under xvfb-run.\n",
                   error.c_str());
      return 2;
    }
  }

  RegisterAllTypes();
  auto& db = AssetDatabase::get();
  db.setRoot(o.assetDir.empty() ? fs::path(HEIST_ASSET_DIR) : fs::path(o.assetDir));
  World world;
  db.InstallSceneBuilder(world);
  try {
    world.LoadScene(o.scene);
  } catch (const std::exception& e) {
    Log::Error(e.what());
    return 1;
  }

  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  for (int64_t frame = 0; o.frames < 0 || frame < o.frames; ++frame) {
    if (world.quitRequested()) break;
    float dt = static_cast<float>(o.fixedDt);
    if (window) {
      if (!window->PumpEvents()) break;
      const auto now = Clock::now();
      dt = std::chrono::duration<float>(now - last).count();
      last = now;
    }
    world.Step(dt);
    if (!world.lastLoadError().empty() && o.headless) return 1;
    if (window) {
      window->Present();
      // Without vsync, keep to the target rate (60 when none is set).
      const int target = Time::targetFrameRate() > 0 ? Time::targetFrameRate() : 60;
      const auto budget = std::chrono::duration<double>(1.0 / target);
      const auto spent = Clock::now() - last;
      if (spent < budget) std::this_thread::sleep_for(budget - spent);
    }
  }
  return 0;
}

}  // namespace app
