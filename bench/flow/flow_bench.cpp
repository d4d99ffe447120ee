/*
 * Times two small jobs apart from the rest of the game: a world step that drives 1,000 float
 * tweens, and the save of one record to disk. Set-up comes before each timed loop, so the creation
 * of the tweens and of the save folder is not measured.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "game/flow/coroutine_template.h"
#include "game/level/levels_data.h"
#include "platform/core/log.h"
#include "platform/runtime/runtime.h"
#include "platform/save/save_store.h"

namespace {

struct Host : platform::Component {};

// One frame with 1,000 float tweens running on one component.
void BM_ThousandFloatTweensPerFrame(benchmark::State& state) {
  platform::World world;
  auto* host = world.CreateObject("Host")->AddComponent<Host>();
  float sink = 0;
  auto settings = std::make_shared<CoroutineTemplate::Settings>(false, 0.f, true, true);  // never ends
  for (int i = 0; i < 1000; ++i)
    CoroutineTemplate::LerpCoroutine(host, 2.f, 0.f, 1.f, [&sink](float v) { sink += v; }, nullptr, settings);
  for (auto _ : state) {
    world.Step(1.f / 60.f);
    benchmark::DoNotOptimize(sink);
  }
  // Counts tweens rather than frames: 60 iterations report 60,000 items.
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ThousandFloatTweensPerFrame)->Unit(benchmark::kMicrosecond);

// One progress record saved to disk (temporary file, flush, rename).
void BM_SaveOneRecord(benchmark::State& state) {
  // The random suffix keeps concurrent runs out of each other's folder, which matters because the
  // whole folder is deleted at the end.
  const auto dir = std::filesystem::temp_directory_path() / ("heist-bench-save-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "main.level.DataLevelsData.14202.json";
  game::level::Data record{3, 7, false};
  for (auto _ : state) {
    ++record.playerLevel;
    platform::SaveStore::Save("LevelsData.14202", record, file);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveOneRecord)->Unit(benchmark::kMicrosecond);

}  // namespace
