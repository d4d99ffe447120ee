/*
 * Follows a rope from its path of control points to particles in a solver. Control points are
 * added to a blueprint, the blueprint is generated at once or over several frames, and only then
 * can a rope take it, which allocates the particles whose masses, radii and positions the tests
 * read back. The fixture provides the world, solver and rope, and its Lay helper goes through
 * these steps for a straight rope.
 */
#include <gtest/gtest.h>

#include "tests/platform/rope/rope_fixture.h"

using namespace platform;
using namespace ropetest;

namespace {

// Each span between control points is divided separately and rounded up. With the inner points a
// tenth in from either end, 3.7 splits into 0.37, 2.96 and 0.37, which need 4, 30 and 4 segments:
// 38 segments, so 39 particles. Dividing the whole length at once would give 38.
struct LayCase {
  float distance;
  int particles;  // active particles the spans need at a spacing of 0.1
};

class LayTest : public RopeFixture, public ::testing::WithParamInterface<LayCase> {};

TEST_P(LayTest, StraightRopeHasItsLengthAndRestLength) {
  const LayCase c = GetParam();
  // A diagonal direction and a start away from the origin, so an error in handling either would
  // change the measured length.
  Lay(Vec3(1, 2, 3), Vec3(1, 2, 3) + glm::normalize(Vec3(1, 0, 1)) * c.distance);
  EXPECT_NEAR(rope->restLength(), c.distance, 1e-4f * c.distance);
  EXPECT_NEAR(rope->CalculateLength(), c.distance, 1e-4f * c.distance);
  EXPECT_EQ(rope->activeParticleCount(), c.particles);
  // The spare particles are a fixed number on top of the active ones and do not grow with the
  // length.
  EXPECT_EQ(rope->pooledParticleCount(), 100);
  // The spacing is an upper limit, since rounding up shortens the segments: 2.96 over 30 is about
  // 0.099.
  for (auto& e : rope->elements()) EXPECT_LE(e.restLength, 0.1f + 1e-5f);
  // The chain is continuous from the first particle to the last.
  for (size_t i = 1; i < rope->elements().size(); ++i)
    EXPECT_EQ(rope->elements()[i - 1].particle2, rope->elements()[i].particle1);
}

INSTANTIATE_TEST_SUITE_P(Distances, LayTest,
                         ::testing::Values(LayCase{1.f, 11}, LayCase{3.7f, 39}, LayCase{10.f, 101}));

TEST_F(RopeFixture, GroupsAreNamedAfterControlPointsAndSitOnThem) {
  const Vec3 start(0, 1, 0), end(6, 1, 0);
  Lay(start, end);
  const struct {
    const char* name;
    Vec3 at;
  } expected[] = {{"start", start}, {"start2", Vec3(0.6f, 1, 0)}, {"end2", Vec3(5.4f, 1, 0)}, {"end", end}};
  // Fatal, because the loop reads four groups by index.
  ASSERT_EQ(blueprint->groups().size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(blueprint->groups()[i].name, expected[i].name);
    const auto& ps = rope->GroupParticles(expected[i].name);
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_LT(glm::length(Pos(ps[0]) - expected[i].at), 1e-4f);
  }
  EXPECT_EQ(rope->GroupParticles("start"), std::vector<int>{First()});
  EXPECT_EQ(rope->GroupParticles("end"), std::vector<int>{Last()});
  // An unknown group name gives an empty list and no exception.
  EXPECT_TRUE(rope->GroupParticles("nozzle").empty());
}

TEST_F(RopeFixture, ParticlesTakeTheControlPointsMassThicknessAndColour) {
  // The 0.2 is the rope's base thickness. Each control point scales it, so the factors 1 and 3
  // give radii of 0.2 and 0.6.
  auto bp = std::make_shared<RopeBlueprint>(0.2f, 0.5f, 0);
  bp->path().AddControlPoint(Vec3(0), Vec3(0), Vec3(0), Vec3(0, 1, 0), 2, 1, 1, kHoseFilter, Color(1, 0, 0, 1), "a");
  bp->path().AddControlPoint(Vec3(1, 0, 0), Vec3(0), Vec3(0), Vec3(0, 1, 0), 4, 1, 3, kHoseFilter, Color(0, 0, 1, 1), "b");
  bp->GenerateImmediate();
  rope->setRopeBlueprint(bp);
  // The solver stores inverse masses: 2 becomes 0.5 and 4 becomes 0.25.
  EXPECT_FLOAT_EQ(solver->invMasses()[static_cast<size_t>(First())], 0.5f);
  EXPECT_FLOAT_EQ(solver->invMasses()[static_cast<size_t>(Last())], 0.25f);
  EXPECT_FLOAT_EQ(solver->principalRadii()[static_cast<size_t>(First())].x, 0.2f);
  EXPECT_FLOAT_EQ(solver->principalRadii()[static_cast<size_t>(Last())].x, 0.6f);
  EXPECT_EQ(solver->colors()[static_cast<size_t>(Last())], Color(0, 0, 1, 1));
  EXPECT_EQ(solver->filters()[static_cast<size_t>(First())], kHoseFilter);
}

TEST_F(RopeFixture, CurvedSpansFollowTheirTangents) {
  // A quarter circle of radius 2 as a Bezier: the rest length is its arc, not the chord.
  const float k = 0.5523f * 2;
  auto bp = std::make_shared<RopeBlueprint>(0.1f, 0.05f, 0);
  // Tangents are offsets from their own point, the incoming one before the outgoing one. The
  // handles thus lie at (2, 0, 1.1046) and (1.1046, 0, 2); the two zero tangents face away from
  // the span.
  bp->path().AddControlPoint(Vec3(2, 0, 0), Vec3(0), Vec3(0, 0, k), Vec3(0, 1, 0), 1, 1, 1, kHoseFilter, Color::white(), "a");
  bp->path().AddControlPoint(Vec3(0, 0, 2), Vec3(k, 0, 0), Vec3(0), Vec3(0, 1, 0), 1, 1, 1, kHoseFilter, Color::white(), "b");
  bp->GenerateImmediate();
  rope->setRopeBlueprint(bp);
  // The arc is a quarter of 2 * pi * 2, about 3.142, while the chord would be only 2.828.
  EXPECT_NEAR(rope->restLength(), 3.14159f, 0.01f);
  for (int p : rope->ParticlesInOrder()) EXPECT_NEAR(glm::length(Pos(p)), 2.f, 0.01f);
}

// A component because routines are started on one. It shares ownership of the blueprint, which
// keeps it alive while Run is suspended in the middle of generation.
struct Generator : Component {
  std::shared_ptr<RopeBlueprint> bp;
  bool done = false;
  Routine Run() {
    co_await bp->Generate();
    done = true;
  }
};

TEST_F(RopeFixture, GenerationRunsAcrossFramesAndCanBeAwaited) {
  auto* g = ropeObject->AddComponent<Generator>();
  g->bp = StraightBlueprint(Vec3(0), Vec3(20, 0, 0));
  g->StartRoutine(g->Run());
  EXPECT_FALSE(g->done);
  // True before any frame has passed: starting the routine runs it up to its first wait, and
  // generation begins there.
  EXPECT_TRUE(g->bp->isGenerating());
  EXPECT_FALSE(g->bp->isGenerated());
  ASSERT_TRUE(tw->StepUntil([&] { return g->done; }, 10));
  EXPECT_TRUE(g->bp->isGenerated());
  EXPECT_FALSE(g->bp->isGenerating());
  // A length of 20 at a spacing of 0.1 makes 200 segments and 201 particles; the pool of 100
  // brings the total to 301.
  EXPECT_EQ(g->bp->activeParticleCount(), 201);
  EXPECT_EQ(g->bp->particleCount(), 301);
}

TEST_F(RopeFixture, PathChangesAreReportedOnFlush) {
  RopeBlueprint bp;
  int raised = 0;
  bp.path().OnPathChanged.Add([&] { ++raised; });
  bp.path().AddControlPoint(Vec3(0), Vec3(0), Vec3(0), Vec3(0, 1, 0), 1, 1, 1, kHoseFilter, Color::white(), "a");
  bp.path().AddControlPoint(Vec3(1, 0, 0), Vec3(0), Vec3(0), Vec3(0, 1, 0), 1, 1, 1, kHoseFilter, Color::white(), "b");
  EXPECT_EQ(raised, 0);
  bp.path().FlushEvents();
  // Nothing changed since the first flush, so the second raises nothing. The two added points
  // count as one report.
  bp.path().FlushEvents();
  EXPECT_EQ(raised, 1);
  bp.path().Clear();
  bp.path().FlushEvents();
  EXPECT_EQ(raised, 2);
  EXPECT_EQ(bp.path().ControlPointCount(), 0);
}

TEST_F(RopeFixture, BadBlueprintsAreRefused) {
  RopeBlueprint onePoint;
  onePoint.path().AddControlPoint(Vec3(0), Vec3(0), Vec3(0), Vec3(0, 1, 0), 1, 1, 1, kHoseFilter, Color::white(), "a");
  EXPECT_THROW(onePoint.GenerateImmediate(), ArgumentException);

  // A resolution of zero gives no spacing to divide the path by.
  auto zeroRes = StraightBlueprint(Vec3(0), Vec3(1, 0, 0), 0.f);
  EXPECT_THROW(zeroRes->GenerateImmediate(), ArgumentException);

  auto notGenerated = StraightBlueprint(Vec3(0), Vec3(1, 0, 0));
  EXPECT_THROW(rope->setRopeBlueprint(notGenerated), ArgumentException);
  EXPECT_THROW(rope->setRopeBlueprint(nullptr), ArgumentNullException);

  // Everything else is in order here: the blueprint is valid and generated, so the lack of a
  // solver is the one reason left to refuse.
  SceneObject* lonely = tw->Create("NoSolver");
  auto* orphan = lonely->AddComponent<Rope>();
  auto bp = StraightBlueprint(Vec3(0), Vec3(1, 0, 0));
  bp->GenerateImmediate();
  EXPECT_THROW(orphan->setRopeBlueprint(bp), InvalidOperationException);
}

TEST_F(RopeFixture, ReloadingGivesTheOldParticlesBack) {
  Lay(Vec3(0), Vec3(2, 0, 0));
  // If the second Lay took new particles without returning the old ones, this count would grow
  // with every reload.
  const int used = solver->allocatedParticleCount();
  Lay(Vec3(0), Vec3(2, 0, 0));
  EXPECT_EQ(solver->allocatedParticleCount(), used);
  // Destroyed at once and not at the end of the frame, so the count can be read on the next line.
  // It drops to 0 because this rope is the solver's only user.
  ropeObject->world()->DestroyImmediate(rope);
  EXPECT_EQ(solver->allocatedParticleCount(), 0);
}

}  // namespace
