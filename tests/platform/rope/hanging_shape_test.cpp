// The side-by-side benchmark's ropes (a V of 100, 300 and 1,000 particles hanging from both ends for
// 5 s at 16 substeps) keep the stretch and the resting shape they had before the solver was rearranged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "platform/rope/rope_types.h"

namespace {

using namespace platform;

constexpr float kSpacing = 0.1f;

// Same start as the benchmark: a V between ends 80 % of the rope's length apart.
Vec3 VPoint(int i, int n) {
  const float L = kSpacing * static_cast<float>(n - 1);
  const float s = kSpacing * static_cast<float>(i);
  const float half = 0.5f * L;
  const float dx = 0.4f * L / half, dy = std::sqrt(std::max(0.f, 1 - dx * dx));
  if (s <= half) return {-0.4f * L + dx * s, -dy * s, 0};
  const float u = s - half;
  return {dx * u, -dy * (half - u), 0};
}

struct Hung {
  float stretch;    // mean over the last second
  float sag;        // depth of the lowest particle below the ends, over the rope's length (mean)
  float asymmetry;  // largest height difference of mirrored particles, over the rope's length
};

Hung HangFor5s(int n) {
  RegisterRopeTypes();
  World world;
  SceneObject* o = world.CreateObject("Rope");
  auto* solver = o->AddComponent<RopeSolver>();
  solver->damping = 0;
  auto* rope = o->AddComponent<Rope>();
  const float L = kSpacing * static_cast<float>(n - 1);
  auto bp = std::make_shared<RopeBlueprint>(0.05f, kSpacing, 0);
  for (int k = 0; k < 2; ++k)
    bp->path().AddControlPoint(Vec3(L * static_cast<float>(k), 0, 0), Vec3(0), Vec3(0), Vec3(0, 1, 0), 0.1f,
                               1, 1, -65535, Color::white(), k ? "end" : "start");
  bp->GenerateImmediate();
  rope->setRopeBlueprint(bp);
  const auto order = rope->ParticlesInOrder();
  for (int i = 0; i < n; ++i) {
    const size_t p = static_cast<size_t>(order[static_cast<size_t>(i)]);
    solver->positions()[p] = solver->prevPositions()[p] = Vec4(VPoint(i, n), 0);
  }
  RopePinBatch pins;
  for (int end = 0; end < 2; ++end) {
    SceneObject* anchor = world.CreateObject(end ? "B" : "A");
    anchor->transform()->setPosition(VPoint(end ? n - 1 : 0, n));
    pins.AddConstraint(order[end ? static_cast<size_t>(n - 1) : 0], anchor->AddComponent<RopeCollider>(),
                       Vec3(0), Quat(1, 0, 0, 0), 0, 0, std::numeric_limits<float>::infinity());
  }
  rope->pinConstraints().AddBatch(pins);
  rope->SetPinConstraintsDirty();
  // Without damping the rope still swings after 5 s, so the figures are means over the last second.
  auto y = [&](int i) { return solver->positions()[static_cast<size_t>(order[static_cast<size_t>(i)])].y; };
  Hung h{0, 0, 0};
  constexpr int kSteps = 250, kLast = 50;
  for (int s = 0; s < kSteps; ++s) {
    solver->Step(0.02f);
    if (s < kSteps - kLast) continue;
    h.stretch += (rope->CalculateLength() / rope->restLength() - 1) / kLast;
    float sag = 0;
    for (int i = 0; i < n; ++i) {
      sag = std::max(sag, (y(0) - y(i)) / L);
      h.asymmetry = std::max(h.asymmetry, std::abs(y(i) - y(n - 1 - i)) / L);
    }
    h.sag += sag / kLast;
  }
  return h;
}

struct ShapeCase {
  int particles;
  // The figures the rope had before (means over the last of its 5 s).
  float stretchBefore;
  float sagBefore;
};

class HangingRope : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(HangingRope, StretchesNoMoreAndRestsInTheSameShapeAsBefore) {
  const ShapeCase c = GetParam();
  const Hung h = HangFor5s(c.particles);
  EXPECT_LE(h.stretch, c.stretchBefore * 1.02f);
  EXPECT_GE(h.stretch, 0.f);
  // Ends 80 % of the length apart: the rope sags 0.27 to 0.29 of its length; it may differ from
  // before by a small part of the length at most.
  EXPECT_NEAR(h.sag, c.sagBefore, 0.005f);
  EXPECT_LT(h.asymmetry, 0.005f);
}

INSTANTIATE_TEST_SUITE_P(BenchmarkCases, HangingRope,
                         ::testing::Values(ShapeCase{100, 0.006376f, 0.2694f},
                                           ShapeCase{300, 0.012526f, 0.2950f},
                                           ShapeCase{1000, 0.031605f, 0.2903f}),
                         [](const auto& info) { return "Particles" + std::to_string(info.param.particles); });

}  // namespace
