// What measuring the frame costs: one booking scope, and an empty frame with modules timed.
#include <benchmark/benchmark.h>

#include "platform/runtime/frame_stats.h"
#include "platform/runtime/runtime.h"

using namespace platform;

namespace {
struct Idle : WorldModule {};
}  // namespace

// One scope opened and closed inside another (two clock reads, two bookings).
static void BM_NestedScope(benchmark::State& state) {
  FrameStats::Scope outer(FrameSystem::Game);
  for (auto _ : state) {
    FrameStats::Scope inner(FrameSystem::Physics);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_NestedScope);

// A frame of an empty world with ten modules: every hook of every module is timed.
static void BM_EmptyFrameTenModules(benchmark::State& state) {
  ScopedLogCapture quiet;
  World world;
  for (int i = 0; i < 10; ++i) world.AddModule<Idle>();
  world.Step(1.f / 60.f);
  for (auto _ : state) world.Step(1.f / 60.f);
}
BENCHMARK(BM_EmptyFrameTenModules)->Unit(benchmark::kMicrosecond);
