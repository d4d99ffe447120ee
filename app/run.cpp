/*
 * Boots the game from its options, runs the frame loop and turns the outcome into an exit code. A
 * replay is checked against this build and catalogue first; then the seed, data folder, save
 * permission, window and renderer are settled, ahead of types, assets, world and modules. The
 * recorder, autoplayer and input player are world modules added before the first scene loads. The
 * loop steps the world and, when there is a window, draws it. Seed, level and coins are noted
 * before play, so a recording saved at the end can name the state a replay has to start from.
 */
#include "app/run.h"

#include <SDL.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>

#include "app/autoplay.h"
#include "app/registration.h"
#include "game/coin/coins_data.h"
#include "game/level/levels_data.h"
#include "game/apps/apps_integration.h"
#include "game/diagnostics/fps_display.h"
#include "platform/assets/asset_database.h"
#include "platform/audio/audio.h"
#include "platform/core/application.h"
#include "platform/input/playback.h"
#include "platform/gui/gui.h"
#include "platform/gui/imgui/imgui_backend.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/runtime/runtime.h"
#include "platform/save/save_store.h"
#include "platform/window/window.h"

namespace app {

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Ctrl-C or SIGTERM ask a headless run to stop after its frame, so what ends it is written.
std::atomic<bool> g_stopAsked{false};
// Does no more than set an atomic flag, which is fit for a signal handler; the frame loop reads it
// before each step, so a frame under way is finished first.
extern "C" void AskToStop(int) { g_stopAsked = true; }

// Keeps the handlers it replaces and puts them back when destroyed, so the signals regain their
// former effect once the run is over.
struct StopOnSignals {
  struct sigaction oldInt {}, oldTerm {};
  StopOnSignals() {
    // Cleared before the handlers go in, or a stop asked of an earlier Run in this process would
    // end this one before its first frame.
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
  // SDL allocates the returned string, so it is copied into a path and freed here; null means SDL
  // found no usable folder, and the temporary directory serves instead.
  if (char* p = SDL_GetPrefPath("heist-studio", "heist")) {
    fs::path out = p;
    SDL_free(p);
    return out;
  }
  return fs::temp_directory_path() / "heist-data";
}

namespace {

// A data folder of the run's own, removed at the end: autoplay, recorded and replayed runs start
// from the state they name, never from (or into) a player's saved progress.
struct ScratchFolder {
  fs::path path;
  ~ScratchFolder() {
    std::error_code ec;
    // An empty path means the run made no folder of its own, so nothing is removed. The error_code
    // overload keeps a failed removal from throwing out of a destructor.
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

}  // namespace

int Run(const Options& o) {
  Application::setHeadless(o.headless);
  const fs::path assetRoot = o.assetDir.empty() ? fs::path(HEIST_ASSET_DIR) : fs::path(o.assetDir);
  // A replay names the build and the catalogue it was recorded on, its seed and its level.
  std::optional<InputRecording> recording;
  if (!o.replay.empty()) {
    try {
      recording = InputRecording::Load(o.replay);
    } catch (const std::exception& e) {
      Log::Error(e.what());
      return kExitRuntime;
    }
    const auto& ses = recording->session;
    // A missing key reads as an empty string and is compared like any other value, where at()
    // alone would throw. A recording with no session at all skips both checks.
    auto named = [&](const char* k) { return ses.count(k) ? ses.at(k) : std::string(); };
    if (!ses.empty() && named("build") != BuildId()) {
      std::fprintf(stderr, "heist: %s was recorded by another build (%s; this is %s); not replayed.\n", o.replay.c_str(),
                   named("build").c_str(), BuildId().c_str());
      return kExitRuntime;
    }
    if (!ses.empty() && named("catalogue") != CatalogueId(assetRoot)) {
      std::fprintf(stderr, "heist: %s was recorded on another level catalogue (%s; this one is %s); not replayed.\n",
                   o.replay.c_str(), named("catalogue").c_str(), CatalogueId(assetRoot).c_str());
      return kExitRuntime;
    }
  }
  // True for runs whose starting state has to be pinned down: autoplay, recording, or replaying a
  // file that carries a session. A bare replay without one counts as an ordinary run.
  const bool sessionRun = o.autoplay || !o.record.empty() || (recording && !recording->session.empty());
  uint64_t seed = o.seed ? *o.seed : 0;
  // The recording's seed beats the command line's, and the clock is the last resort for session
  // runs: a recorded 42 with 7 on the command line gives 42. An ordinary run without a seed leaves
  // Random untouched.
  if (recording && recording->session.count("seed")) seed = std::stoull(recording->session.at("seed"));
  else if (!o.seed && sessionRun) seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  if (o.seed || sessionRun) Random::InitState(seed);
  std::error_code ec;
  ScratchFolder scratch;
  // A recording names the progress and wallet it starts from, so it may start from a player's.
  if (o.dataDir.empty() && (o.autoplay || (recording && !recording->session.empty()))) {
    // The process id keeps simultaneous runs apart. Ids are reused, so a folder left behind under
    // the same name is cleared before use.
    scratch.path = fs::temp_directory_path() / ("heist-session-" + std::to_string(::getpid()));
    fs::remove_all(scratch.path, ec);
  }
  // A folder named on the command line wins, then the scratch folder, then the player's own. With
  // a named folder scratch.path stays empty, so its destructor deletes nothing of the caller's.
  const fs::path data = !o.dataDir.empty() ? fs::path(o.dataDir) : !scratch.path.empty() ? scratch.path : DefaultDataDir();
  fs::create_directories(data, ec);
  // create_directories resets ec on success, so an error left by the scratch cleanup cannot be
  // mistaken for one here.
  if (ec) {
    Log::Error("Cannot use the data folder " + data.string() + ": " + ec.message());
    return kExitRuntime;
  }
  Application::setPersistentDataPath(data);
  // One game saves into a folder at a time; another one plays on without saving.
  DataFolderLock lock;
  // The switch is static and outlives a run, so it is turned on again here before the lock's
  // result may turn it off.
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
  // A negative count means no limit, which a screenshot run cannot use: -1 becomes 1, while 30
  // stays 30 and captures the thirtieth frame.
  int64_t frames = offscreen && o.frames < 0 ? 1 : o.frames;
  // Locals are destroyed in reverse order, so the renderer goes first, while the window it draws
  // in still exists.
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
  db.setRoot(assetRoot);
  // Where a session starts: the level (1-based) and the wallet it names or the command line asks.
  int32_t startLevel = 0, startCoins = -1;
  // The recording's level goes before the command line's. A startLevel of 0 and a startCoins of -1
  // mean that the stored progress and wallet are left as loaded.
  if (recording && recording->session.count("level")) startLevel = std::stoi(recording->session.at("level"));
  else if (o.level > 0) startLevel = o.level;
  if (recording && recording->session.count("coins")) startCoins = std::stoi(recording->session.at("coins"));
  game::level::LevelsData* progress = nullptr;
  engine::coin::CoinsData* coins = nullptr;
  try {
    progress = db.Load<game::level::LevelsData>("settings/LevelsData");
    coins = db.Load<engine::coin::CoinsData>("settings/CoinsData");
  } catch (const std::exception& e) {
    Log::Error(e.what());
    return kExitRuntime;
  }
  if (sessionRun && progress) {
    // Without game settings the total is 0, so naming any level from 1 up is refused as outside
    // the catalogue.
    const int32_t total = progress->gameSettings() ? progress->gameSettings()->totalLevels() : 0;
    if (startLevel > total) {
      std::fprintf(stderr, "heist: there is no level %d; the catalogue holds %d.\n", startLevel, total);
      return kExitUsage;
    }
    if (startLevel > 0) {
      // idLevel counts from 0 and playerLevel from 1: starting at level 5 stores 4 and 5.
      progress->_data.idLevel = startLevel - 1;
      progress->_data.playerLevel = startLevel;
      progress->_data.randomLevels = false;
    }
    if (startCoins >= 0 && coins) coins->_data.totalCoins = startCoins;
  }
  // Read back after the changes above and before play can alter them, so these hold the real
  // starting point even when nothing was named: idLevel 4 gives level 5.
  const int32_t sessionLevel = progress ? progress->_data.idLevel + 1 : 1;
  const int32_t sessionCoins = coins ? coins->totalCoins() : 0;
  World world;
  db.InstallSceneBuilder(world);
  InstallModules(world);
  InputPlayer* recorder = nullptr;
  Autoplayer* autoplayer = nullptr;
  if (o.autoplay) {
    const int32_t total = progress && progress->gameSettings() ? progress->gameSettings()->totalLevels() : 0;
    // Without a count, autoplay runs from the starting level to the last: 30 levels starting at 28
    // gives 30 - 27 = 3. The floor of 1 covers an empty or already passed catalogue.
    const int count = o.levels > 0 ? o.levels : std::max(1, total - (sessionLevel - 1));
    autoplayer = world.AddModule<Autoplayer>(count);
  }
  try {
    if (!o.inputScript.empty()) world.AddModule<InputPlayer>(InputScript::Load(o.inputScript));
    if (recording) {
      // Headless, a replay without --frames ends with the recording.
      if (o.headless && frames < 0) frames = recording->frameCount();
      // The recording is moved away here, so its frame count has to be read before, and later code
      // relies on the options, seed and sessionRun instead of its contents.
      world.AddModule<InputPlayer>(std::move(*recording));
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
    // A GUI that fails to start costs a warning, not the run. The two hooks hold imgui by
    // reference, so they may be called only while this function's local is alive.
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
  // Filled for headless runs alone; windowed ones keep whatever signal handling is already in
  // place.
  std::optional<StopOnSignals> signals;
  if (o.headless) signals.emplace();
  // A run that ends before its last frame (the autoplayer done, a quit) still owes its screenshot.
  int64_t drawnFrames = 0;
  bool screenshotTaken = false;
  const auto takeScreenshot = [&](int64_t frameNumber) {
    std::string error;
    // Set before the attempt, so a failed write is reported once and not tried again after the
    // loop.
    screenshotTaken = true;
    if (renderer->WriteScreenshot(o.screenshot, error)) {
      Log::Info("Screenshot of frame " + std::to_string(frameNumber) + " written to " + o.screenshot);
    } else {
      Log::Error("Screenshot not written: " + error);
      exitCode = kExitRuntime;
    }
  };
  for (int64_t frame = 0; frames < 0 || frame < frames; ++frame) {
    if (world.quitRequested() || g_stopAsked) break;
    float dt = static_cast<float>(o.fixedDt);
    if (window) {
      if (!window->PumpEvents()) break;
      const auto now = Clock::now();
      // Measured time drives a visible window; headless and off-screen runs keep the fixed step,
      // so their frames do not depend on the machine's speed.
      if (!offscreen) dt = std::chrono::duration<float>(now - last).count();
      last = now;
    }
    world.Step(dt);
    if (!world.lastLoadError().empty() && o.headless) return kExitRuntime;
    if (window) {
      renderer->Render(world, window->width(), window->height());
      drawnFrames = frame + 1;
      // Frames count from 0 here and from 1 in messages: with frames at 10, index 9 is captured as
      // frame 10, after drawing and before it is presented.
      if (offscreen && frame == frames - 1) takeScreenshot(frame + 1);
      renderer->BlitToWindow();
      window->Present();
      if (offscreen) continue;
      // Without vsync, keep to the target rate (60 when none is set).
      const int target = Time::targetFrameRate() > 0 ? Time::targetFrameRate() : 60;
      const auto budget = std::chrono::duration<double>(1.0 / target);
      // Counted from the start of this frame, so stepping, drawing and presenting are included. At
      // 60 the budget is about 16.7 ms: 10 ms spent leaves 6.7 to sleep, and a Present that waited
      // for vsync leaves little or nothing.
      const auto spent = Clock::now() - last;
      if (spent < budget) std::this_thread::sleep_for(budget - spent);
    }
  }
  if (offscreen && !screenshotTaken) {
    if (drawnFrames > 0) {
      takeScreenshot(drawnFrames);
    } else {
      Log::Error("Screenshot not written: no frame was drawn");
      exitCode = kExitRuntime;
    }
  }
  // The GUI holds a plain pointer to the local backend, so it is taken back before that object
  // goes out of scope.
  gui::GUI::setBackend(nullptr);
  if (autoplayer) {
    autoplayer->EndRun();
    std::printf("%s\n", autoplayer->Summary().c_str());
    // A lost level makes an otherwise successful run exit with an error, so scripts can tell from
    // the code alone.
    if (!autoplayer->allWon() && exitCode == kExitOk) exitCode = kExitRuntime;
  }
  // Printed when recording and when replaying, so the two lines can be compared to see whether
  // both runs ended in the same state.
  if (sessionRun && (!o.record.empty() || !o.replay.empty())) std::printf("state hash: %s\n", Hex(StateHash(world)).c_str());
  std::fflush(stdout);
  Audio::Close();
  Haptics::Close();
  if (recorder) {
    try {
      InputRecording out = recorder->recording();
      // These are the keys the replay path reads at the top. Level and coins are the values from
      // the start of the run, not those reached by playing.
      out.session = {{"build", BuildId()},
                     {"catalogue", CatalogueId(assetRoot)},
                     {"seed", std::to_string(seed)},
                     {"level", std::to_string(sessionLevel)},
                     {"coins", std::to_string(sessionCoins)}};
      out.Save(o.record);
      Log::Info("Input of " + std::to_string(recorder->recording().frameCount()) + " frames recorded to " + o.record);
    } catch (const std::exception& e) {
      Log::Error(std::string("Input not recorded: ") + e.what());
      exitCode = kExitRuntime;
    }
  }
  return exitCode;
}

}  // namespace app
