/*
 * Checks how a cursor lengthens and shortens a rope by taking particles from its pool and giving
 * them back. The tests mostly lay a straight rope, call ChangeLength, then compare the length it
 * returns with the rope's rest length, elements and particle counts. Some also step the world or
 * read the pins, because pins and groups refer to particles by index and must stay good while
 * particles come and go. A rope has to be laid first; without one ChangeLength just logs a
 * warning.
 */
#include <gtest/gtest.h>

#include "tests/platform/rope/rope_fixture.h"

using namespace platform;
using namespace ropetest;

namespace {

// One length change on a 5 m rope. cursorMu is the place where length is added or taken, from 0 at
// the start to 1 at the end; target is the rest length asked for.
struct LengthCase {
  const char* name;
  float cursorMu;
  float target;
};

class CursorLength : public RopeFixture, public ::testing::WithParamInterface<LengthCase> {};

// A 5 m rope pinned at both ends, its length then changed by the cursor.
TEST_P(CursorLength, SetsTheRestLengthWhileThePinsHold) {
  const LengthCase c = GetParam();
  const Vec3 start(0, 3, 0), end(5, 3, 0);
  Lay(start, end);
  RopeCollider* a = MakeCollider("Hydrant", start);
  RopeCollider* b = MakeCollider("Nozzle", end);
  PinEnds(a, b);
  // The pins hold particles by index, so a change of length must leave the same two particles at
  // the ends.
  const int first = First(), last = Last();
  const int total = rope->activeParticleCount() + rope->pooledParticleCount();
  cursor->cursorMu = c.cursorMu;

  const float reached = cursor->ChangeLength(c.target);
  EXPECT_NEAR(reached, c.target, 1e-3f);
  EXPECT_NEAR(rope->restLength(), c.target, 1e-3f);
  EXPECT_EQ(rope->activeParticleCount() + rope->pooledParticleCount(), total);
  EXPECT_EQ(First(), first);
  EXPECT_EQ(Last(), last);
  for (size_t i = 1; i < rope->elements().size(); ++i)
    ASSERT_EQ(rope->elements()[i - 1].particle2, rope->elements()[i].particle1);
  for (auto& e : rope->elements()) EXPECT_LE(e.restLength, 0.1f + 1e-4f);
  for (const char* g : {"start", "start2", "end2", "end"}) EXPECT_EQ(rope->GroupParticles(g).size(), 1u) << g;
  // Just the first activeParticleCount entries of solverIndices are in use, so the search stops
  // there. At 0.05 m the rope is shorter than one spacing, yet start2 must still name an active
  // particle.
  for (int p : rope->GroupParticles("start2")) {
    const auto& idx = rope->solverIndices();
    const auto activeEnd = idx.begin() + rope->activeParticleCount();
    EXPECT_NE(std::find(idx.begin(), activeEnd, p), activeEnd) << "group particle went back to the pool";
  }

  tw->StepSeconds(2);
  EXPECT_LT(glm::length(Pos(first) - start), 1e-3f);
  EXPECT_LT(glm::length(Pos(last) - end), 1e-3f);
  // With its ends held 5 m apart, a 3 m rope has to stretch to at least 1.67 times its rest
  // length, so the ratio is checked from 5 m up.
  if (c.target >= 5) {
    EXPECT_NEAR(rope->CalculateLength() / rope->restLength(), 1.f, 0.02f);
  }
  for (int p : rope->ParticlesInOrder()) ASSERT_TRUE(IsFinite(Pos(p)));
}

INSTANTIATE_TEST_SUITE_P(Lengths, CursorLength,
                         ::testing::Values(LengthCase{"same", 0.f, 5.f}, LengthCase{"grow_a_little", 0.f, 5.37f},
                                           LengthCase{"grow_by_many_particles", 0.f, 12.f},
                                           LengthCase{"shrink", 0.f, 3.f}, LengthCase{"shrink_past_groups", 0.f, 0.05f},
                                           LengthCase{"grow_at_the_end", 1.f, 8.f},
                                           LengthCase{"shrink_at_the_end", 1.f, 2.f},
                                           LengthCase{"grow_in_the_middle", 0.5f, 9.f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RopeFixture, GrowingThenShrinkingComesBackToTheSameLength) {
  Lay(Vec3(0), Vec3(4, 0, 0));
  const int active = rope->activeParticleCount();
  cursor->ChangeLength(9);
  cursor->ChangeLength(4);

  EXPECT_NEAR(rope->restLength(), 4.f, 1e-3f);
  EXPECT_EQ(rope->activeParticleCount(), active);
  // Even at zero length one element stays, so the rope keeps its two end particles.
  cursor->ChangeLength(0);
  EXPECT_NEAR(rope->restLength(), 0.f, 1e-4f);
  EXPECT_EQ(rope->elements().size(), 1u);
}

// Grown in small steps with the cursor away from the start, the element under the cursor changes
// as the rope grows; part-grown elements left behind are filled before a spare particle is taken,
// so the rope holds one particle per spacing (and the pool lasts as long as its particles say).
TEST_F(RopeFixture, GrowingInSmallStepsTakesOneParticlePerSpacing) {
  Lay(Vec3(0), Vec3(1.05f, 0, 0), 0.1f, 100);
  cursor->cursorMu = 0.5f;
  for (float l = 1.05f; l < 6.f; l += 0.037f) cursor->ChangeLength(l);
  for (float l = 6.f; l > 3.f; l -= 0.29f) cursor->ChangeLength(l);
  for (float l = 3.f; l < 8.f; l += 0.053f) cursor->ChangeLength(l);
  EXPECT_NEAR(cursor->ChangeLength(8), 8.f, 1e-3f);
  // 8 m is 80 whole elements and so 81 particles; the bound of 82 leaves room for one part-grown
  // element.
  EXPECT_LE(rope->activeParticleCount(), static_cast<int>(8.f / 0.1f) + 2);
}

TEST_F(RopeFixture, DryPoolStopsAtTheLongestLengthWithOneWarning) {
  Lay(Vec3(0), Vec3(1, 0, 0), 0.1f, 5);
  // Five spares of 0.1 each on top of the 1 m laid.
  EXPECT_NEAR(cursor->ChangeLength(3), 1.5f, 1e-3f);
  EXPECT_NEAR(rope->restLength(), 1.5f, 1e-3f);
  EXPECT_EQ(rope->pooledParticleCount(), 0);
  // Asking again while the pool is still dry gives the same length and adds no second warning.
  EXPECT_NEAR(cursor->ChangeLength(3.5f), 1.5f, 1e-3f);
  EXPECT_EQ(tw->log().Count(LogLevel::Warning), 1);
  EXPECT_TRUE(tw->log().Contains("particle pool is empty", LogLevel::Warning));
  // Within reach again: no warning, and a later dry spell warns once more.
  EXPECT_NEAR(cursor->ChangeLength(1.2f), 1.2f, 1e-3f);
  EXPECT_EQ(tw->log().Count(LogLevel::Warning), 1);
  cursor->ChangeLength(4);
  EXPECT_EQ(tw->log().Count(LogLevel::Warning), 2);
}

TEST_F(RopeFixture, CursorRefusesBadLengths) {
  cursor->ChangeLength(3);
  EXPECT_TRUE(tw->log().Contains("no loaded rope", LogLevel::Warning));
  Lay(Vec3(0), Vec3(1, 0, 0));
  EXPECT_THROW(cursor->ChangeLength(std::numeric_limits<float>::quiet_NaN()), ArgumentException);
  EXPECT_NEAR(cursor->ChangeLength(-2), 0.f, 1e-5f);
}

TEST_F(RopeFixture, PinsOnAnInteriorParticleMoveToItsNeighbourWhenItLeaves) {
  Lay(Vec3(0), Vec3(2, 0, 0));
  RopeCollider* holder = MakeCollider("Holder", Vec3(0.1f, 0, 0));
  RopePinBatch batch;
  const int second = rope->elements()[0].particle2;
  batch.AddConstraint(second, holder, Vec3(0), Quat(1, 0, 0, 0), 0, 0, std::numeric_limits<float>::infinity());
  rope->pinConstraints().AddBatch(batch);
  rope->SetPinConstraintsDirty();
  // Taking off 0.15 m uses up one 0.1 m element and half of the next, so the second particle
  // leaves and its pin must pass to the one that now follows the first.
  cursor->ChangeLength(1.85f);
  const int heir = rope->pinConstraints().batches()[0].pins()[0].particle;
  EXPECT_NE(heir, second);
  EXPECT_EQ(heir, rope->elements()[0].particle2);
}

}  // namespace
