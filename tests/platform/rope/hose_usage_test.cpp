/*
 * Checks that gravity and colliders act in world space however the solver's object is placed, and
 * that the hose's laying sequence gives a rope that follows a nozzle running away. The first test
 * converts its end points into the solver's frame before laying and back before checking. The
 * second depends on order: the blueprint is generated before it is set, positions and inverse
 * masses are written after that, and the pins, the length change and the attachments follow.
 */
#include <gtest/gtest.h>

#include "tests/platform/rope/rope_fixture.h"

using namespace platform;
using namespace ropetest;

namespace {

struct FrameCase {
  const char* name;
  Vec3 position;
  Vec3 euler;
};
class SolverFrame : public RopeFixture, public ::testing::WithParamInterface<FrameCase> {};

// Positions are in the solver object's frame; gravity and colliders are in the world.
TEST_P(SolverFrame, GravityAndCollidersActInTheWorld) {
  const FrameCase c = GetParam();
  ropeObject->transform()->setPosition(c.position);
  ropeObject->transform()->setEulerAngles(c.euler);
  solver->damping = 0;
  RopeShape floor;
  floor.kind = RopeShape::Kind::Box;
  floor.size = Vec3(40, 1, 40);
  MakeCollider("Floor", Vec3(0, -0.5f, 0), floor);
  // A rope 3 m above the world floor, wherever the solver is.
  const Mat4 toSolver = ropeObject->transform()->worldToLocalMatrix();
  // A w of 1 makes the matrix apply the translation too. The object is placed before this, because
  // the matrix is taken from its pose at that moment.
  const Vec3 a = Vec3(toSolver * Vec4(-1, 3, 0, 1)), b = Vec3(toSolver * Vec4(1, 3, 0, 1));
  Lay(a, b);
  const Mat4 toWorld = ropeObject->transform()->localToWorldMatrix();
  auto world = [&](int p) { return Vec3(toWorld * Vec4(Pos(p), 1)); };
  tw->StepSeconds(0.5f);
  // Free fall: 0.5 g t^2 = 1.23 m down, nothing sideways.
  EXPECT_NEAR(world(First()).y, 3 - 1.226f, 0.03f);
  EXPECT_NEAR(world(First()).x, -1.f, 1e-3f);
  // A fall of 2.9 m takes about 0.77 s, so after 2 s in total the rope is at rest. The floor box
  // is 1 m high around y = -0.5, so its top is at 0 and the particle centres lie 0.1 m above it.
  tw->StepSeconds(1.5f);
  for (int p : rope->ParticlesInOrder()) EXPECT_NEAR(world(p).y, 0.1f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Frames, SolverFrame,
                         ::testing::Values(FrameCase{"identity", Vec3(0), Vec3(0)},
                                           FrameCase{"moved", Vec3(5, 2, -3), Vec3(0)},
                                           FrameCase{"turned", Vec3(1, 4, 0), Vec3(0, 30, 90)}),
                         [](const auto& info) { return std::string(info.param.name); });

// The hose's own sequence of calls, with its values: frozen, laid straight, made light, pinned at both
// ends, attached at four groups, then dragged 6 m further while its length follows the stretch.
TEST_F(RopeFixture, HoseLayingSequenceHoldsWhileTheNozzleRunsOff) {
  SceneObject* startPoint = tw->Create("HoseStart");
  startPoint->transform()->setPosition(Vec3(0, 0.5f, 0));
  RopeCollider* startCollider = startPoint->AddComponent<RopeCollider>();
  SceneObject* nozzle = tw->Create("Nozzle");
  nozzle->transform()->setPosition(Vec3(4, 1, 0));
  RopeCollider* nozzleCollider = nozzle->AddComponent<RopeCollider>();
  RopeShape ground;
  ground.kind = RopeShape::Kind::Box;
  ground.size = Vec3(40, 1, 40);
  MakeCollider("Ground", Vec3(0, -0.5f, 0), ground);

  const Vec3 start = startPoint->transform()->position(), end = nozzle->transform()->position();
  const float distance = glm::length(end - start);
  const Vec3 dir = (end - start) / distance;
  auto bp = std::make_shared<RopeBlueprint>(0.1f, 0.1f, 100);
  rope->pinConstraints().Clear();
  bp->path().Clear();
  const struct {
    const char* name;
    float at;
  } points[] = {{"start", 0}, {"start2", 0.1f}, {"end2", 0.9f}, {"end", 1}};
  for (auto& p : points)
    bp->path().AddControlPoint(start + dir * distance * p.at, Vec3(0), Vec3(0), Vec3(0, 1, 0), 2, 0.1f, 1, -65535,
                               Color::white(), p.name);
  bp->path().FlushEvents();
  bp->GenerateImmediate();
  rope->setRopeBlueprint(bp);
  renderer->setEnabled(true);
  // Zero inverse mass makes a particle immovable to the solver, which leaves its place to the
  // writes below.
  for (int i = 0; i < rope->activeParticleCount(); ++i)
    solver->invMasses()[static_cast<size_t>(rope->solverIndices()[static_cast<size_t>(i)])] = 0;
  float c = 0;
  // A particle shared by two elements is written twice with the same point: at c + restLength as
  // particle2, then at the advanced c as the next particle1.
  for (auto& e : rope->elements()) {
    solver->positions()[static_cast<size_t>(e.particle1)] = Vec4(start + dir * c, 0);
    solver->positions()[static_cast<size_t>(e.particle2)] = Vec4(start + dir * (c + e.restLength), 0);
    c += e.restLength;
  }
  // An inverse mass of 10 is 0.1 kg a particle. It is given back after the placing, or the hose
  // would stay frozen.
  for (int i = 0; i < rope->activeParticleCount(); ++i)
    solver->invMasses()[static_cast<size_t>(rope->solverIndices()[static_cast<size_t>(i)])] = 10;
  RopePinBatch batch;
  const float inf = std::numeric_limits<float>::infinity();
  batch.AddConstraint(rope->elements().front().particle1, startCollider, ropeObject->transform()->localPosition(),
                      Quat(1, 0, 0, 0), 0, 0, inf);
  batch.AddConstraint(rope->elements().back().particle2, nozzleCollider, Vec3(0), Quat(1, 0, 0, 0), 0, 0, inf);
  rope->pinConstraints().AddBatch(batch);
  rope->SetPinConstraintsDirty();
  cursor->ChangeLength(distance);
  const struct {
    const char* group;
    Transform* target;
    float compliance;
  } attachments[] = {{"start", startPoint->transform(), 0},
                     {"start2", startPoint->transform(), 1},
                     {"end2", nozzle->transform(), 0},
                     {"end", nozzle->transform(), 0}};
  // The end particles are now both pinned and attached, which agrees because pin and attachment
  // follow the same object. A compliance of 1 lets start2 give way while the other groups are held
  // rigidly.
  for (auto& a : attachments) {
    auto* pa = ropeObject->AddComponent<ParticleAttachment>();
    pa->setTarget(a.target);
    pa->setParticleGroup(a.group);
    pa->setAttachmentType(ParticleAttachment::AttachmentType::Dynamic);
    pa->setCompliance(a.compliance);
  }
  EXPECT_NEAR(rope->restLength(), distance, 1e-3f);
  EXPECT_NEAR(rope->CalculateLength(), distance, 1e-3f);

  // The nozzle runs 6 m further at 3 m/s; the hose grows by 2 m whenever stretched past 2 %.
  float length = distance;
  // 100 steps of 0.06 m make up the 6 m; the last 50 let the hose settle behind the standing
  // nozzle.
  for (int i = 0; i < 150; ++i) {
    if (i < 100) nozzle->transform()->setPosition(end + Vec3(0.06f, 0, 0) * static_cast<float>(i + 1));
    if (rope->CalculateLength() / rope->restLength() > 1.02f) length = cursor->ChangeLength(length + 2);
    tw->Step();
  }
  // The nozzle ends about 10.01 m from the start. Two growths reach just 8.03 m, so a third is
  // needed, to 10.03 m, which takes about 60 of the 100 spare particles.
  EXPECT_GT(rope->restLength(), distance + 5.f);
  EXPECT_LT(glm::length(Pos(First()) - start), 1e-3f);
  EXPECT_LT(glm::length(Pos(Last()) - nozzle->transform()->position()), 1e-3f);
  EXPECT_LT(rope->CalculateLength() / rope->restLength(), 1.02f);
  const RopeSection tip = smoother->GetSectionAt(1);
  EXPECT_LT(glm::length(tip.position - nozzle->transform()->position()), 1e-3f);
  EXPECT_FALSE(renderer->mesh().vertices.empty());
  EXPECT_EQ(tw->log().Count(LogLevel::Warning), 0);
  EXPECT_EQ(tw->log().Count(LogLevel::Error), 0);
}

}  // namespace
