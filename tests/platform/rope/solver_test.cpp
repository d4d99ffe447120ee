/*
 * Runs the rope solver in a small world and checks how its particles move, collide, stay pinned
 * and keep their spacing. Tests lay a rope or load a blueprint first, then write to the solver's
 * arrays by particle index, step the world and read the positions back. Pins follow a fixed order:
 * fill a batch, add it to the rope, then mark the constraints dirty. Most limits come from free
 * fall, about 4.9 m in the first second, or from the spacing of about 0.1 m between particles.
 */
#include <gtest/gtest.h>

#include <string>

#include <cmath>

#include "tests/platform/rope/rope_fixture.h"

using namespace platform;
using namespace ropetest;

namespace {

// The parameter is the fixed step length in seconds, set apart from the 0.02 s by which the world
// advances on each Step.
class BeginStep : public RopeFixture, public ::testing::WithParamInterface<float> {};

TEST_P(BeginStep, IsRaisedWithTheStepLengthBeforeTheParticlesMove) {
  const float fixed = GetParam();
  Time::setFixedDeltaTime(fixed);
  Lay(Vec3(0, 5, 0), Vec3(2, 5, 0));
  // The handlers keep references to these locals, so the world must not be stepped once the test
  // body has ended.
  std::vector<float> ropeSteps, solverSteps;
  std::vector<Vec3> seen;
  rope->OnBeginStep.Add([&](float dt) {
    ropeSteps.push_back(dt);
    seen.push_back(Pos(Last()));
  });
  solver->OnBeginStep.Add([&](float dt) { solverSteps.push_back(dt); });
  std::vector<Vec3> after;
  for (int i = 0; i < 3; ++i) {
    tw->Step();
    after.push_back(Pos(Last()));
  }
  // Three world steps of 0.02 s hold three fixed steps of 0.02 s or six of 0.01 s. Rounding is
  // needed because the float quotient can come out just below the whole number, and a plain cast
  // would then lose a step.
  const size_t expected = static_cast<size_t>(std::lround(3 * 0.02f / fixed));
  ASSERT_EQ(ropeSteps.size(), expected);
  EXPECT_EQ(solverSteps.size(), expected);
  for (float dt : ropeSteps) EXPECT_FLOAT_EQ(dt, fixed);
  // The first handler call sees the laid position; the rope falls only after it.
  EXPECT_LT(glm::length(seen.front() - Vec3(2, 5, 0)), 1e-6f);
  EXPECT_LT(after.back().y, 5.f);
}

INSTANTIATE_TEST_SUITE_P(FixedSteps, BeginStep, ::testing::Values(0.02f, 0.01f));

struct MassCase {
  // Inverse mass in 1/kg: 0 makes the particle immovable, while 10 stands for 0.1 kg.
  float invMass;
  bool stays;
};
class InverseMassWrite : public RopeFixture, public ::testing::WithParamInterface<MassCase> {};

TEST_P(InverseMassWrite, BySolverIndexDecidesWhetherAParticleMoves) {
  Lay(Vec3(0, 5, 0), Vec3(2, 5, 0));
  // With a particle about every 0.1 m, index 10 is the middle of the 2 m rope, 1 m from both ends.
  const int middle = rope->ParticlesInOrder()[10];
  const Vec3 was = Pos(middle);
  solver->invMasses()[static_cast<size_t>(middle)] = GetParam().invMass;
  tw->StepSeconds(1);
  if (GetParam().stays) {
    // Exact equality: with zero inverse mass no correction or gravity may shift the particle, not
    // even by a rounding error.
    EXPECT_EQ(Pos(middle), was);
    // The rest of the rope swings from it: the ends moved, but stay within their 1 m of it.
    for (int end : {First(), Last()}) {
      EXPECT_LT(Pos(end).y, 4.9f);
      // The 1 m of rope to each end gets 2 % on top for stretch.
      EXPECT_LT(glm::length(Pos(end) - was), 1.02f);
    }
  } else {
    EXPECT_LT(Pos(middle).y, 1.f);  // a free fall of about 4.9 m
  }
}

INSTANTIATE_TEST_SUITE_P(Masses, InverseMassWrite, ::testing::Values(MassCase{0.f, true}, MassCase{10.f, false}));

class RadiusWrite : public RopeFixture, public ::testing::WithParamInterface<float> {};

TEST_P(RadiusWrite, BySolverIndexSetsHowFarAParticleRestsFromASurface) {
  RopeShape floor;
  floor.kind = RopeShape::Kind::Box;
  // The box is 1 m high and centred at y = -0.5, so its top is at y = 0 and a particle at rest
  // must have its centre at exactly its radius.
  floor.size = Vec3(20, 1, 20);
  MakeCollider("Floor", Vec3(0, -0.5f, 0), floor);
  Lay(Vec3(0, 1, 0), Vec3(2, 1, 0));
  const float radius = GetParam();
  // Written after Lay, since the particles have no solver indices before the rope is loaded.
  for (int p : rope->ParticlesInOrder()) solver->principalRadii()[static_cast<size_t>(p)] = Vec3(radius);
  tw->StepSeconds(2);
  for (int p : rope->ParticlesInOrder()) EXPECT_NEAR(Pos(p).y, radius, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Radii, RadiusWrite, ::testing::Values(0.05f, 0.3f));

struct ShapeCase {
  const char* name;
  RopeShape shape;
  Vec3 euler;
  float top;  // height of the shape's highest point
};

// The defaults describe a unit box or a sphere of radius 0.5. In the capsule cases direction 1
// stands the capsule up along y and 2 lays it along z, across the rope.
RopeShape Shape(RopeShape::Kind k, Vec3 size = Vec3(1), float radius = 0.5f, float height = 2, int dir = 1) {
  RopeShape s;
  s.kind = k;
  s.size = size;
  s.radius = radius;
  s.height = height;
  s.direction = dir;
  return s;
}

class Collision : public RopeFixture, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(Collision, KeepsParticlesOutsideTheCollider) {
  const ShapeCase c = GetParam();
  RopeCollider* col = MakeCollider("Obstacle", Vec3(0), c.shape);
  // The turn is made before the first step, so the rope meets the shape in its final pose.
  // ReadShape below then returns that same pose for measuring.
  col->transform()->setEulerAngles(c.euler);
  Lay(Vec3(-1.5f, 1.2f, 0.05f), Vec3(1.5f, 1.2f, 0.05f));
  tw->StepSeconds(2);
  RopeShapePose pose;
  ASSERT_TRUE(col->ReadShape(pose));
  float lowest = 1e9f;
  for (int p : rope->ParticlesInOrder()) {
    float d;
    Vec3 n;
    ASSERT_TRUE(ShapeDistance(pose, Pos(p), d, n));
    // The distance is from the particle's centre to the surface, so it has to be at least the
    // particle's radius; 1 cm of sinking in is tolerated.
    EXPECT_GE(d, solver->principalRadii()[static_cast<size_t>(p)].x - 0.01f);
    lowest = std::min(lowest, Pos(p).y);
  }
  // It drapes: its middle rests on the obstacle's top, its ends hang below.
  const Vec3 middle = Pos(rope->ParticlesInOrder()[15]);
  EXPECT_NEAR(middle.y, c.top + 0.1f, 0.03f);
  EXPECT_LT(lowest, c.top - 0.2f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, Collision,
                         ::testing::Values(ShapeCase{"box", Shape(RopeShape::Kind::Box), Vec3(0), 0.5f},
                                           // Standing 2 high, laid on its side: 1 high.
                                           ShapeCase{"turned_box", Shape(RopeShape::Kind::Box, Vec3(1, 2, 1)), Vec3(0, 0, 90), 0.5f},
                                           ShapeCase{"sphere", Shape(RopeShape::Kind::Sphere), Vec3(0), 0.5f},
                                           ShapeCase{"lying_capsule", Shape(RopeShape::Kind::Capsule, Vec3(1), 0.4f, 2, 2), Vec3(0), 0.4f},
                                           ShapeCase{"standing_capsule_laid_down", Shape(RopeShape::Kind::Capsule, Vec3(1), 0.4f, 2, 1), Vec3(90, 0, 0), 0.4f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ProxyCase {
  const char* name;
  bool enabled;
  int32_t filter;
  // Whether the box is expected to stop the rope.
  bool holds;
};
class ColliderProxy : public RopeFixture, public ::testing::WithParamInterface<ProxyCase> {};

TEST_P(ColliderProxy, SwitchedOffOrFilteredOutLetsTheRopeThrough) {
  const ProxyCase c = GetParam();
  RopeCollider* col = MakeCollider("Box", Vec3(0), Shape(RopeShape::Kind::Box, Vec3(4, 1, 4)));
  col->filter = c.filter;
  // Filter and switch are both set before the first step, so the rope never meets the box with
  // other settings.
  col->setEnabled(c.enabled);
  Lay(Vec3(-1, 1, 0), Vec3(1, 1, 0));
  tw->StepSeconds(1);
  // The box's top is at 0.5 and the rope starts at 1. If nothing stops it, it falls about 4.9 m in
  // the second, to near -3.9, so the two limits leave a wide gap between held and let through.
  if (c.holds)
    EXPECT_GT(Pos(First()).y, 0.5f);
  else
    EXPECT_LT(Pos(First()).y, -1.f);
}

INSTANTIATE_TEST_SUITE_P(
    Proxies, ColliderProxy,
    ::testing::Values(ProxyCase{"on", true, ropefilter::Default, true}, ProxyCase{"off", false, ropefilter::Default, false},
                      // Belongs to category 1 only and collides with category 1 only; the hose is category 0.
                      ProxyCase{"other_category", true, ropefilter::Make(0x2u, 0x2u), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RopeFilter, HoseValueIsAllMaskBitsAndCategoryZero) {
  // The mask is in the upper 16 bits and the category in the lower 16: -65535 is 0xFFFF0001, which
  // gives mask 0xFFFF and category bit 1.
  EXPECT_EQ(ropefilter::Mask(kHoseFilter), 0xFFFFu);
  EXPECT_EQ(ropefilter::Category(kHoseFilter), 1u);
  EXPECT_EQ(ropefilter::Make(0xFFFF, 1), kHoseFilter);
  EXPECT_TRUE(ropefilter::Collide(kHoseFilter, ropefilter::Default));
  // Both sides have to accept each other. The hose's mask admits category 0x2, but the other mask,
  // 0xFFFE, lacks the hose's bit 0x1, and that refusal is enough.
  EXPECT_FALSE(ropefilter::Collide(kHoseFilter, ropefilter::Make(0xFFFE, 0x2)));
}

struct PinCase {
  const char* name;
  // In the collider's own frame, so it turns with the collider: (0.5, 0, 0) on one turned 90
  // degrees about z ends up at (0, 0.5, 0) in the world.
  Vec3 offset;
  Vec3 colliderEuler;
  Vec3 expectedOffset;  // in world space
};
class PinFollow : public RopeFixture, public ::testing::WithParamInterface<PinCase> {};

TEST_P(PinFollow, PinnedEndFollowsItsCollider) {
  const PinCase c = GetParam();
  Lay(Vec3(0, 3, 0), Vec3(3, 3, 0));
  RopeCollider* a = MakeCollider("Start", Vec3(0, 3, 0));
  RopeCollider* b = MakeCollider("End", Vec3(3, 3, 0));
  b->transform()->setEulerAngles(c.colliderEuler);
  rope->pinConstraints().Clear();
  RopePinBatch batch;
  const float inf = std::numeric_limits<float>::infinity();
  batch.AddConstraint(First(), a, Vec3(0), Quat(1, 0, 0, 0), 0, 0, inf);
  // Quat takes w first, so (1, 0, 0, 0) is no rotation. The infinite threshold means that no load
  // can break the pin.
  batch.AddConstraint(Last(), b, c.offset, Quat(1, 0, 0, 0), 0, 0, inf);
  rope->pinConstraints().AddBatch(batch);
  rope->SetPinConstraintsDirty();
  // The rope needs slack before its end is pulled away. The collider finishes 30 * 0.05 = 1.5 m to
  // the side, about 3.35 m from the other pin, which a 3 m rope could not reach without
  // stretching.
  cursor->ChangeLength(5);
  for (int i = 1; i <= 30; ++i) {
    b->transform()->setPosition(Vec3(3, 3, 0) + Vec3(0, 0, 0.05f * static_cast<float>(i)));
    tw->Step();
  }
  // Last() looks the particle up again after the length change, so it is right even if the cursor
  // has altered the rope's elements.
  EXPECT_LT(glm::length(Pos(Last()) - (b->transform()->position() + c.expectedOffset)), 1e-3f);
  EXPECT_LT(glm::length(Pos(First()) - Vec3(0, 3, 0)), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, PinFollow,
    ::testing::Values(PinCase{"no_offset", Vec3(0), Vec3(0), Vec3(0)},
                      PinCase{"offset", Vec3(0, 0.5f, 0), Vec3(0), Vec3(0, 0.5f, 0)},
                      PinCase{"offset_in_a_turned_collider", Vec3(0.5f, 0, 0), Vec3(0, 0, 90), Vec3(0, 0.5f, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RopeFixture, PinChangesTakeEffectOnlyOnceMarked) {
  Lay(Vec3(0, 3, 0), Vec3(2, 3, 0));
  RopeCollider* a = MakeCollider("Start", Vec3(0, 3, 0));
  RopePinBatch batch;
  batch.AddConstraint(First(), a, Vec3(0), Quat(1, 0, 0, 0), 0, 0, std::numeric_limits<float>::infinity());
  rope->pinConstraints().AddBatch(batch);
  tw->StepSeconds(0.2f);
  // A free fall of 0.2 s covers about 0.2 m, so an end that is not held is near 2.8. The same
  // limit serves again after the pins are cleared.
  EXPECT_LT(Pos(First()).y, 2.9f);  // not applied yet: it falls
  rope->SetPinConstraintsDirty();
  tw->StepSeconds(0.2f);
  EXPECT_LT(glm::length(Pos(First()) - Vec3(0, 3, 0)), 1e-3f);
  rope->pinConstraints().Clear();
  rope->SetPinConstraintsDirty();
  tw->StepSeconds(0.2f);
  EXPECT_LT(Pos(First()).y, 2.9f);
}

TEST_F(RopeFixture, PinBreaksAboveItsThreshold) {
  Lay(Vec3(0, 3, 0), Vec3(2, 3, 0));
  RopeCollider* a = MakeCollider("Start", Vec3(0, 3, 0));
  RopePinBatch batch;
  // The rope weighs about 21 x 0.5 kg: far more than 1 N.
  batch.AddConstraint(First(), a, Vec3(0), Quat(1, 0, 0, 0), 0, 0, 1.f);
  rope->pinConstraints().AddBatch(batch);
  rope->SetPinConstraintsDirty();
  tw->StepSeconds(0.5f);
  EXPECT_TRUE(rope->appliedPins()[0].broken);
  // Falling 1 m takes about 0.45 s of the 0.5 s, so this also fails if the pin holds on for long
  // before it breaks.
  EXPECT_LT(Pos(First()).y, 2.f);
}

TEST_F(RopeFixture, NonFiniteRopeIsResetToItsLastGoodStateWithOneWarning) {
  Lay(Vec3(0, 3, 0), Vec3(2, 3, 0));
  tw->StepSeconds(0.2f);
  // Taken right before the bad value is written. The comparison after the step is exact, so the
  // reset must return to this very state and not to the laid one or a blend.
  std::vector<Vec3> good;
  for (int p : rope->ParticlesInOrder()) good.push_back(Pos(p));
  const size_t bad = static_cast<size_t>(rope->ParticlesInOrder()[5]);
  solver->positions()[bad] = Vec4(std::numeric_limits<float>::quiet_NaN(), 0, 0, 0);
  tw->Step();
  auto order = rope->ParticlesInOrder();
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(Pos(order[i]), good[i]);
  // Blowing up again at once is the same episode: no second warning.
  solver->velocities()[bad] = Vec4(std::numeric_limits<float>::infinity(), 0, 0, 0);
  tw->Step();
  EXPECT_EQ(tw->log().Count(LogLevel::Warning), 1);
  EXPECT_TRUE(tw->log().Contains("non-finite", LogLevel::Warning));
  // And it simulates on.
  tw->StepSeconds(0.5f);
  for (int p : rope->ParticlesInOrder()) ASSERT_TRUE(IsFinite(Pos(p)));
  // The rope must keep falling from the restored state; a solver that went on resetting it would
  // leave it at the good height.
  EXPECT_LT(Pos(First()).y, good.front().y - 0.5f);
}

TEST_F(RopeFixture, StretchStaysSmallForAHangingHose) {
  // Hose values: 0.1 kg particles, hung between two pins 80 % of its length apart.
  Lay(Vec3(0, 5, 0), Vec3(8, 5, 0));
  // An inverse mass of 10 is 0.1 kg. It is set before ChangeLength lengthens the rope.
  for (int p : rope->ParticlesInOrder()) solver->invMasses()[static_cast<size_t>(p)] = 10;
  PinEnds(MakeCollider("A", Vec3(0, 5, 0)), MakeCollider("B", Vec3(8, 5, 0)));
  // Lengthens the rope from 8 m to 10 m between pins that stay 8 m apart. Index 50 of about 101
  // particles is then its middle, where it hangs lowest.
  cursor->ChangeLength(10);
  tw->StepSeconds(5);
  EXPECT_NEAR(rope->CalculateLength() / rope->restLength() - 1, 0.f, 0.02f);
  EXPECT_LT(Pos(rope->ParticlesInOrder()[50]).y, 3.f);  // it sags
}

}  // namespace

namespace {

struct CompressionCase {
  // How far an element may shorten before it is pushed back. At 0 it resists any squeeze; at 0.5
  // it gives way down to half its rest length.
  float maxCompression;
  float squeezedTo;  // fraction of the rest length the element is squeezed to
  float atLeast, atMost;  // fraction it has after a step
};
class Compression : public RopeFixture, public ::testing::WithParamInterface<CompressionCase> {};

TEST_P(Compression, LetsAnElementShortenUpToItsLimitWithoutPushingBack) {
  const CompressionCase c = GetParam();
  // Without gravity and damping, only the distance constraint can change the element's length.
  solver->gravity = Vec3(0);
  solver->damping = 0;
  auto bp = std::make_shared<RopeBlueprint>(0.1f, 0.1f, 0);
  bp->path().AddControlPoint(Vec3(0), Vec3(0), Vec3(0), Vec3(0, 1, 0), 1, 1, 1, kHoseFilter, Color::white(), "a");
  bp->path().AddControlPoint(Vec3(0.1f, 0, 0), Vec3(0), Vec3(0), Vec3(0, 1, 0), 1, 1, 1, kHoseFilter, Color::white(), "b");
  bp->GenerateImmediate();
  rope->setRopeBlueprint(bp);
  ASSERT_EQ(rope->elements().size(), 1u);
  rope->maxCompression = c.maxCompression;
  auto& p = solver->positions();
  p[static_cast<size_t>(Last())] = Vec4(0.1f * c.squeezedTo, 0, 0, 0);
  // The previous positions are set to match, so the squeeze does not look like a movement made
  // during the last step.
  solver->prevPositions() = p;
  tw->Step();
  const float ratio = rope->CalculateLength() / rope->restLength();
  EXPECT_GE(ratio, c.atLeast - 1e-3f);
  EXPECT_LE(ratio, c.atMost + 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Limits, Compression,
                         ::testing::Values(CompressionCase{0.f, 0.7f, 1.f, 1.f},
                                           // Within the limit nothing pushes back.
                                           CompressionCase{0.5f, 0.7f, 0.7f, 0.7f},
                                           // Past it, pushed back to at least the limit (and moving apart).
                                           CompressionCase{0.5f, 0.3f, 0.5f, 1.f},
                                           // Stretching is held as in any rope.
                                           CompressionCase{0.5f, 1.4f, 0.5f, 1.f}));

}  // namespace

namespace {

struct ChainCase {
  int elements;
  float laidAt;  // fraction of the rest length every element starts at
};
class ChainLength : public RopeFixture, public ::testing::WithParamInterface<ChainCase> {};

// However the sweeps split the chain (odd and even counts, a single element), a free rope settles
// back to its rest length, from far off and from close by.
TEST_P(ChainLength, EveryElementSettlesBackToItsRestLength) {
  const ChainCase c = GetParam();
  solver->gravity = Vec3(0);
  // Damping takes out the swing that the stretched or squeezed start sets off; the rope has 50
  // steps of 0.02 s, one second, to come to rest.
  solver->damping = 5;
  const float L = 0.1f * static_cast<float>(c.elements);
  auto bp = std::make_shared<RopeBlueprint>(0.1f, 0.1f, 0);
  bp->path().AddControlPoint(Vec3(0), Vec3(0), Vec3(0), Vec3(0, 1, 0), 1, 1, 1, kHoseFilter, Color::white(), "a");
  bp->path().AddControlPoint(Vec3(L, 0, 0), Vec3(0), Vec3(0), Vec3(0, 1, 0), 1, 1, 1, kHoseFilter, Color::white(), "b");
  bp->GenerateImmediate();
  rope->setRopeBlueprint(bp);
  ASSERT_EQ(rope->elements().size(), static_cast<size_t>(c.elements));
  const auto order = rope->ParticlesInOrder();
  // A reference to the solver's own array, so the check after the steps reads the settled
  // positions and not the laid ones.
  auto& p = solver->positions();
  for (size_t i = 0; i < order.size(); ++i)
    p[static_cast<size_t>(order[i])] = Vec4(0.1f * c.laidAt * static_cast<float>(i), 0, 0, 0);
  solver->prevPositions() = p;
  for (int i = 0; i < 50; ++i) tw->Step();
  for (const RopeElement& e : rope->elements()) {
    const float len = glm::length(Vec3(p[static_cast<size_t>(e.particle2)]) - Vec3(p[static_cast<size_t>(e.particle1)]));
    // Each element is checked by itself, because in the total length one that is too long could
    // hide another that is too short.
    EXPECT_NEAR(len / e.restLength, 1.f, 2e-3f);
  }
}

// The solver keeps what it made of a rope from step to step while the rope stays the same; a change
// made between steps, once it has been running, is solved from the very next step.
enum class Change { RestLengths, HeldParticle, Compliance };
struct ChangeCase {
  const char* name;
  Change change;
};
class ChangeBetweenSteps : public RopeFixture, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeBetweenSteps, TakesEffectAtTheNextStep) {
  Lay(Vec3(0, 5, 0), Vec3(2, 5, 0));
  PinEnds(MakeCollider("A", Vec3(0, 5, 0)), MakeCollider("B", Vec3(2, 5, 0)));
  // The rope has to run first, so that the solver already holds its prepared data when the change
  // comes. Changed before the first step, stale data could not show.
  tw->StepSeconds(1);
  const float before = rope->CalculateLength();
  const int middle = rope->ParticlesInOrder()[10];
  const Vec3 was = Pos(middle);
  switch (GetParam().change) {
    case Change::RestLengths:
      for (int e = 0; e < static_cast<int>(rope->elements().size()); ++e)
        rope->SetRestLength(e, rope->elements()[static_cast<size_t>(e)].restLength * 1.5f);
      break;
    case Change::HeldParticle: solver->invMasses()[static_cast<size_t>(middle)] = 0; break;
    case Change::Compliance: rope->stretchCompliance = 1e-3f; break;
  }
  tw->Step();
  // The position after exactly one step. It matters for the held particle: one that was freed for
  // a single step and held afterwards would have moved by now.
  const Vec3 next = Pos(middle);
  tw->StepSeconds(1);
  switch (GetParam().change) {
    case Change::RestLengths:
      // Pinned 2 m apart, the longer rope sags into a longer curve.
      EXPECT_GT(rope->CalculateLength(), before * 1.3f);
      EXPECT_LT(Pos(middle).y, was.y - 0.2f);
      break;
    case Change::HeldParticle:
      EXPECT_EQ(next, was) << "held from the first step on";
      EXPECT_EQ(Pos(middle), was);
      break;
    case Change::Compliance: EXPECT_GT(rope->CalculateLength(), before * 1.02f) << "a softer rope stretches"; break;
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangeBetweenSteps,
                         ::testing::Values(ChangeCase{"RestLengths", Change::RestLengths},
                                           ChangeCase{"HeldParticle", Change::HeldParticle},
                                           ChangeCase{"Compliance", Change::Compliance}),
                         [](const ::testing::TestParamInfo<ChangeCase>& i) { return std::string(i.param.name); });

// The counts include odd, even and single-element chains, and the starts run from 0.6 to 3 times
// the rest length. With 6 elements at 3, a 0.6 m rope starts out 1.8 m long.
INSTANTIATE_TEST_SUITE_P(Counts, ChainLength,
                         ::testing::Values(ChainCase{1, 2.f}, ChainCase{2, 1.1f}, ChainCase{3, 0.6f},
                                           ChainCase{5, 1.05f}, ChainCase{6, 3.f}, ChainCase{7, 0.95f}));

}  // namespace
