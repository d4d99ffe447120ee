#include "app/run.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>

#include "app/registration.h"
#include "game/apps/apps_integration.h"
#include "game/diagnostics/fps_display.h"
#include "platform/assets/asset_database.h"
#include "platform/core/application.h"
#include "platform/input/playback.h"
#include "platform/gui/gui.h"
#include "platform/gui/imgui_backend.h"
#include "platform/render/gl_renderer.h"
#include "platform/runtime/runtime.h"
#include "platform/save/save_store.h"
#include "platform/window/window.h"

namespace app {

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Ctrl-C or SIGTERM ask a headless run to stop after its frame, so what ends it is written.
std::atomic<bool> g_stopAsked{false};
extern "C" void AskToStop(int) { g_stopAsked = true; }

struct StopOnSignals {
  struct sigaction oldInt {}, oldTerm {};
  StopOnSignals() {
    g_stopAsked = false;
    struct sigaction sa {};
    sa.sa_handler = AskToStop;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &oldInt);
    sigaction(SIGTERM, &sa, &oldTerm);
  }
  ~StopOnSignals() {
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
  }
};

}  // namespace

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
    return kExitRuntime;
  }
  Application::setPersistentDataPath(data);
  // One game saves into a folder at a time; another one plays on without saving.
  DataFolderLock lock;
  SaveStore::SetWritable(true);
  switch (lock.Acquire(data)) {
    case DataFolderLock::Result::Held: break;
    case DataFolderLock::Result::InUse:
      Log::Warning("The data folder " + data.string() + " is in use by another game; this run does not save.");
      SaveStore::SetWritable(false);
      break;
    case DataFolderLock::Result::Failed:
      Log::Warning("The data folder cannot be locked (" + lock.error() + "); saving all the same.");
      break;
  }
  // A screenshot is taken off-screen, on the fixed frame time, so the same frame comes out every time.
  const bool offscreen = !o.screenshot.empty();
  int64_t frames = offscreen && o.frames < 0 ? 1 : o.frames;
  std::unique_ptr<Window> window;
  std::unique_ptr<GLRenderer> renderer;
  if (!o.headless) {
    std::string error;
    WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.title = "Heist";
    wo.hidden = offscreen;
    window = Window::Open(wo, error);
    if (!window) {
      std::fprintf(stderr, "heist: cannot open a window (%s); run with --headless, or under xvfb-run.\n",
                   error.c_str());
      return kExitUsage;
    }
    renderer = std::make_unique<GLRenderer>();
    if (!renderer->Init(error)) {
      std::fprintf(stderr, "heist: cannot draw in this window (%s).\n", error.c_str());
      return kExitUsage;
    }
  }

  RegisterAllTypes();
  auto& db = AssetDatabase::get();
  db.setRoot(o.assetDir.empty() ? fs::path(HEIST_ASSET_DIR) : fs::path(o.assetDir));
  World world;
  db.InstallSceneBuilder(world);
  InstallModules(world);
  InputPlayer* recorder = nullptr;
  try {
    if (!o.inputScript.empty()) world.AddModule<InputPlayer>(InputScript::Load(o.inputScript));
    if (!o.replay.empty()) {
      InputRecording recording = InputRecording::Load(o.replay);
      // Headless, a replay without --frames ends with the recording.
      if (o.headless && frames < 0) frames = recording.frameCount();
      world.AddModule<InputPlayer>(std::move(recording));
    }
  } catch (const std::exception& e) {
    Log::Error(e.what());
    return kExitRuntime;
  }
  if (!o.record.empty()) recorder = world.AddModule<InputPlayer>(InputPlayer::Mode::Record);
  // The immediate-mode GUI draws over the frame in windowed runs.
  gui::ImGuiBackend imgui;
  if (window) {
    std::string error;
    if (imgui.Init(window->handle(), window->glContext(), error)) {
      world.AddModule<gui::ImGuiPassModule>(imgui);
      gui::GUI::setBackend(&imgui);
      window->eventHook = [&imgui](const SDL_Event& e) { return imgui.ProcessEvent(e); };
      renderer->overlay = [&imgui] { imgui.RenderDrawData(); };
    } else {
      Log::Warning("The immediate-mode GUI is off: " + error);
    }
  }
  try {
    world.LoadScene(o.scene);
  } catch (const std::exception& e) {
    Log::Error(e.what());
    return kExitRuntime;
  }
  // Once per process, after the first scene has loaded.
  apps::RunAppsStartup();
  // F3 shows the frame time and what each system cost.
  engine::InstallDiagnosticsOverlay(world);

  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  int exitCode = kExitOk;
  std::optional<StopOnSignals> signals;
  if (o.headless) signals.emplace();
  for (int64_t frame = 0; frames < 0 || frame < frames; ++frame) {
    if (world.quitRequested() || g_stopAsked) break;
    float dt = static_cast<float>(o.fixedDt);
    if (window) {
      if (!window->PumpEvents()) break;
      const auto now = Clock::now();
      if (!offscreen) dt = std::chrono::duration<float>(now - last).count();
      last = now;
    }
    world.Step(dt);
    if (!world.lastLoadError().empty() && o.headless) return kExitRuntime;
    if (window) {
      renderer->Render(world, window->width(), window->height());
      if (offscreen && frame == frames - 1) {
        std::string error;
        if (renderer->WriteScreenshot(o.screenshot, error)) {
          Log::Info("Screenshot of frame " + std::to_string(frame + 1) + " written to " + o.screenshot);
        } else {
          Log::Error("Screenshot not written: " + error);
          exitCode = kExitRuntime;
        }
      }
      renderer->BlitToWindow();
      window->Present();
      if (offscreen) continue;
      // Without vsync, keep to the target rate (60 when none is set).
      const int target = Time::targetFrameRate() > 0 ? Time::targetFrameRate() : 60;
      const auto budget = std::chrono::duration<double>(1.0 / target);
      const auto spent = Clock::now() - last;
      if (spent < budget) std::this_thread::sleep_for(budget - spent);
    }
  }
  gui::GUI::setBackend(nullptr);
  if (recorder) {
    try {
      recorder->recording().Save(o.record);
      Log::Info("Input of " + std::to_string(recorder->recording().frameCount()) + " frames recorded to " + o.record);
    } catch (const std::exception& e) {
      Log::Error(std::string("Input not recorded: ") + e.what());
      exitCode = kExitRuntime;
    }
  }
  return exitCode;
}

}  // namespace app
