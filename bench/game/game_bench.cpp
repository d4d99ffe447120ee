// The whole game on its heaviest shipped level (the most money), driven by the input the
// autoplayer recorded on it: ms per 60 Hz frame, median and 99th percentile, with the mean cost of
// each system; headless, and drawn at 540 x 960 under the GL the machine has (run it with
// LIBGL_ALWAYS_SOFTWARE=1 for the software rasteriser).
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/autoplay.h"
#include "app/registration.h"
#include "game/coin/coins_data.h"
#include "game/flow/manager/game_manager.h"
#include "game/heist/atm.h"
#include "game/level/scene/level.h"
#include "game/level/levels_data.h"
#include "platform/assets/asset_database.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/input/playback.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/runtime/frame_stats.h"
#include "platform/runtime/runtime.h"
#include "platform/window/window.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Recording and playback must use the same step, because the input is replayed frame by frame.
constexpr float kDt = 1.f / 60.f;

// The catalogue index of the level holding the most money.
int HeaviestLevel() {
  auto* settings = AssetDatabase::get().Load<GameSettings>("settings/GameSettings");
  // Starting below zero lets a level without money still be chosen. The strict comparison keeps
  // the first of equals: totals of 40, 90 and 90 give index 1.
  int best = 0, bestMoney = -1;
  for (int i = 0; i < settings->totalLevels(); ++i) {
    auto* level = settings->levelContainer()->GetLevel(i)->GetComponent<game::level::Level>();
    int money = 0;
    for (auto& a : level->atms())
      if (a) money += a->_moneyCount;
    if (money > bestMoney) bestMoney = money, best = i;
  }
  return best;
}

// A fresh game at the level, from the same wallet and seed every time.
std::unique_ptr<World> Open(int level) {
  static bool once = false;
  if (!once) {
    app::RegisterAllTypes();
    Log::ClearSinks();
    once = true;
  }
  // From here on everything a run could inherit is reset: statics, random seed, save folder and
  // loaded assets. Recorded input fits only a game that unfolds the same way again, so state left
  // over from an earlier run would spoil the replay.
  GameManager::ResetStatics();
  Random::InitState(1);
  const fs::path data = fs::temp_directory_path() / "heist-bench-game";
  fs::remove_all(data);
  fs::create_directories(data);
  Application::setPersistentDataPath(data);
  auto& db = AssetDatabase::get();
  db.Clear();
  db.setRoot(HEIST_ASSET_DIR);
  // The level is picked by editing the loaded progress asset, so this has to follow Clear() and
  // come before the caller loads "Main".
  auto* progress = db.Load<game::level::LevelsData>("settings/LevelsData");
  progress->_data.idLevel = level;
  progress->_data.playerLevel = level + 1;
  auto world = std::make_unique<World>();
  db.InstallSceneBuilder(*world);
  app::InstallModules(*world);
  return world;
}

// What the autoplayer's thumb did on the level, frame by frame.
const InputRecording& Recorded(int level) {
  // Kept for the whole process, so both benchmarks replay one recording. After the first call the
  // `level` argument is no longer looked at.
  static std::unique_ptr<InputRecording> rec;
  if (rec) return *rec;
  auto world = Open(level);
  auto* player = world->AddModule<app::Autoplayer>(1);
  auto* recorder = world->AddModule<InputPlayer>(InputPlayer::Mode::Record);
  world->LoadScene("Main");
  // Stops when the game asks to quit, or after 14,400 frames, which is 240 s of game time.
  for (int i = 0; i < 60 * 240 && !world->quitRequested(); ++i) world->Step(kDt);
  rec = std::make_unique<InputRecording>(recorder->recording());
  // A run that was not won is replaced by an empty recording, which the benchmarks recognise by
  // its frame count of zero and skip.
  if (!player->allWon()) rec.reset();
  return rec ? *rec : *(rec = std::make_unique<InputRecording>());
}

// Takes the values by copy because it sorts them. The index is p times the size, cut to a whole
// number: 150 frames at 0.99 give 148.5, so element 148. The clamp keeps p = 1 inside the array.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// Plays the recording once, `draw` after every step; fills the counters.
template <class Draw>
void PlayOnce(benchmark::State& state, int level, const InputRecording& rec, Draw draw) {
  auto world = Open(level);
  world->AddModule<InputPlayer>(InputRecording(rec));
  world->LoadScene("Main");
  std::vector<double> frames;
  std::array<double, kFrameSystemCount> sums{};
  frames.reserve(static_cast<size_t>(rec.frameCount()));
  using Clock = std::chrono::steady_clock;
  for (int64_t f = 0; f < rec.frameCount(); ++f) {
    const auto t0 = Clock::now();
    world->Step(kDt);
    draw(*world);
    frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    // LastCost() therefore lags one frame behind, and at f = 0 there is no frame of this replay to
    // read yet.
    if (f > 0)  // the step closed the frame before it, drawing included
      for (int s = 0; s < kFrameSystemCount; ++s) sums[s] += FrameStats::LastCost(static_cast<FrameSystem>(s)) * 1e3;
  }
  // Closes the last frame, which no later step would do. With three frames, the loop adds the
  // costs of frames 0 and 1 and this adds frame 2, so dividing by the frame count gives a true
  // mean.
  FrameStats::BeginFrame();
  for (int s = 0; s < kFrameSystemCount; ++s) sums[s] += FrameStats::LastCost(static_cast<FrameSystem>(s)) * 1e3;
  state.counters["frames"] = static_cast<double>(frames.size());
  state.counters["median_ms"] = Percentile(frames, 0.5);
  state.counters["p99_ms"] = Percentile(frames, 0.99);
  const double n = std::max<double>(1, static_cast<double>(frames.size()));
  for (int s = 0; s < kFrameSystemCount; ++s)
    state.counters[std::string(FrameStats::Name(static_cast<FrameSystem>(s))) + "_ms"] = sums[s] / n;
  world.reset();
}

void BM_GameHeadless(benchmark::State& state) {
  Application::setHeadless(true);
  // HeaviestLevel() loads assets before Open() has run, so the root and the types must be set up
  // here first.
  AssetDatabase::get().setRoot(HEIST_ASSET_DIR);
  app::RegisterAllTypes();
  const int level = HeaviestLevel();
  const InputRecording& rec = Recorded(level);
  if (rec.frameCount() == 0) return state.SkipWithError("the autoplayer did not win the level");
  for (auto _ : state) PlayOnce(state, level, rec, [](World&) {});
  state.SetLabel("level " + std::to_string(level + 1));
}
// One iteration is a whole replay. Its reported time also includes opening the world and loading
// the scene; the per-frame figures are in the counters.
BENCHMARK(BM_GameHeadless)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_GameDrawn540x960(benchmark::State& state) {
  Application::setHeadless(true);
  AssetDatabase::get().setRoot(HEIST_ASSET_DIR);
  app::RegisterAllTypes();
  const int level = HeaviestLevel();
  const InputRecording& rec = Recorded(level);
  if (rec.frameCount() == 0) return state.SkipWithError("the autoplayer did not win the level");
  // The recording above is made headless; drawing is switched on only for the replay.
  Application::setHeadless(false);
  std::string error;
  WindowOptions o;
  o.width = 540;
  o.height = 960;
  o.hidden = true;
  auto window = Window::Open(o, error);
  if (!window) return state.SkipWithError(("no GL window: " + error).c_str());
  // Declared after the window, so it is destroyed first, while the window still exists.
  GLRenderer renderer;
  if (!renderer.Init(error)) return state.SkipWithError(error.c_str());
  for (auto _ : state)
    PlayOnce(state, level, rec, [&](World& w) {
      renderer.Render(w, 540, 960);
      // Waits until the GL has finished the frame, so that its time covers the drawing itself and
      // not just the issuing of commands.
      glFinish();
    });
  state.SetLabel("level " + std::to_string(level + 1) + ", " +
                 reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}
BENCHMARK(BM_GameDrawn540x960)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
