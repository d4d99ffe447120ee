// What rope colliders cost a rope that does not touch them: 250 particles lying still on the ground
// (held at both ends, no gravity) with no collider, and among 8 boxes out of its reach.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <limits>
#include <memory>

#include "platform/rope/rope_types.h"

namespace {

using namespace platform;

constexpr int kParticles = 250;
constexpr float kSpacing = 0.1f;
constexpr int kSteps = 100;

// CPU time of the calling thread alone: waiting for a core does not count, nor does work done on
// other threads.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void RopeAmongBoxes(benchmark::State& state) {
  RegisterRopeTypes();
  const int boxes = static_cast<int>(state.range(0));
  double total = 0;
  for (auto _ : state) {
    // Each iteration builds a new world, so every run starts from the same state. The building
    // falls outside the two clock readings.
    World world;
    SceneObject* o = world.CreateObject("Rope");
    auto* solver = o->AddComponent<RopeSolver>();
    solver->gravity = Vec3(0);
    auto* rope = o->AddComponent<Rope>();
    // 249 gaps of 0.1 between 250 particles make 24.9.
    const float L = kSpacing * (kParticles - 1);
    auto bp = std::make_shared<RopeBlueprint>(0.05f, kSpacing, 0);
    for (int k = 0; k < 2; ++k)
      bp->path().AddControlPoint(Vec3(L * static_cast<float>(k), 0.05f, 0), Vec3(0), Vec3(0), Vec3(0, 1, 0), 0.1f,
                                 1, 1, -65535, Color::white(), k ? "end" : "start");
    bp->GenerateImmediate();
    rope->setRopeBlueprint(bp);
    RopePinBatch pins;
    auto order = rope->ParticlesInOrder();
    for (int end = 0; end < 2; ++end) {
      SceneObject* anchor = world.CreateObject(end ? "B" : "A");
      anchor->transform()->setPosition(Vec3(end ? L : 0, 0.05f, 0));
      // The first and last particles in rope order are pinned to anchors placed at the two ends of
      // the path, so the pins have nothing to pull.
      pins.AddConstraint(order[end ? order.size() - 1 : 0], anchor->AddComponent<RopeCollider>(), Vec3(0),
                         Quat(1, 0, 0, 0), 0, 0, std::numeric_limits<float>::infinity());
    }
    rope->pinConstraints().AddBatch(pins);
    rope->SetPinConstraintsDirty();
    // Machines along the street, 3 m to the side of the hose.
    for (int b = 0; b < boxes; ++b) {
      SceneObject* box = world.CreateObject("Box");
      // Each box sits in the middle of its share of the length, on alternating sides: with 8 boxes
      // the first is at x = 24.9 * 0.5 / 8, about 1.56. With 0 boxes the loop body never runs, so
      // nothing is divided by zero.
      box->transform()->setPosition(Vec3(L * (static_cast<float>(b) + 0.5f) / static_cast<float>(boxes), 0.5f,
                                         b % 2 ? 3.f : -3.f));
      auto* c = box->AddComponent<RopeCollider>();
      c->shape.kind = RopeShape::Kind::Box;
      c->shape.size = Vec3(1);
    }
    solver->Step(0.02f);  // settles the pins
    const double t0 = ThreadSeconds();
    for (int s = 0; s < kSteps; ++s) solver->Step(0.02f);
    const double took = ThreadSeconds() - t0;
    state.SetIterationTime(took);
    total += took;
  }
  // The reported time covers all 100 steps, this counter a single one: 0.05 s for one iteration
  // gives 500 us.
  state.counters["us_per_step"] = total / static_cast<double>(state.iterations()) / kSteps * 1e6;
}

}  // namespace

// Arg(0) is the baseline; what Arg(8) takes beyond it is the cost of the boxes. Manual time makes
// the benchmark use the figure given to SetIterationTime.
BENCHMARK(RopeAmongBoxes)->Arg(0)->Arg(8)->UseManualTime()->Unit(benchmark::kMicrosecond);
