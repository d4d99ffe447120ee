/*
 * Runs the rope against the real physics world: through the link, rope colliders read their shape
 * from physics colliders, and rope bodies trade velocity with rigid bodies. The fixture makes the
 * link once the base world exists and clears the readers after that world's teardown. Some tests
 * then watch rope and bodies over time; others read a proxy straight away to see that it follows a
 * changed source or body.
 */
#include <gtest/gtest.h>

#include "platform/physics/physics_world.h"
#include "platform/rope/physics/physics_link.h"
#include "tests/platform/rope/rope_fixture.h"

using namespace platform;
using namespace ropetest;

namespace {

class RopeOnPhysics : public RopeFixture {
 protected:
  void SetUp() override {
    RopeFixture::SetUp();
    LinkRopeToPhysics();
    physics = &PhysicsWorld::Of(tw->world());
  }
  void TearDown() override {
    RopeFixture::TearDown();
    // The readers are set on the classes, not on one world, so they would otherwise outlast this
    // test and reach later ones.
    RopeCollider::SetColliderReader(nullptr);
    RopeRigidBody::SetBodyReader(nullptr);
  }
  PhysicsWorld* physics = nullptr;
};

// The lower order steps first, so the rope meets bodies already moved in the same step.
TEST_F(RopeOnPhysics, RopeWorldStepsAfterThePhysicsWorld) {
  EXPECT_LT(physics->order(), RopeWorld::Of(tw->world()).order());
}

struct SourceCase {
  const char* name;
  bool setSource;
  bool trigger;
  bool holds;
};
class PhysicsCollider : public RopeOnPhysics, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(PhysicsCollider, BoxColliderKeepsTheRopeOutside) {
  const SourceCase c = GetParam();
  SceneObject* crate = tw->Create("CashMachine");
  crate->transform()->setPosition(Vec3(0, 0.5f, 0));
  auto* box = crate->AddComponent<BoxCollider>();
  box->setSize(Vec3(1, 1, 1));
  box->setIsTrigger(c.trigger);
  auto* proxy = crate->AddComponent<RopeCollider>();
  if (c.setSource) proxy->setSourceCollider(box);
  Lay(Vec3(-1.5f, 2, 0), Vec3(1.5f, 2, 0));
  tw->StepSeconds(2);
  // A 3 m rope at 0.1 m spacing has 31 particles, so index 15 is the one above the crate's centre.
  const Vec3 middle = Pos(rope->ParticlesInOrder()[15]);
  if (c.holds) {
    EXPECT_NEAR(middle.y, 1.1f, 0.03f);
    RopeShapePose pose;
    ASSERT_TRUE(proxy->ReadShape(pose));
    // The middle resting at the right height is not enough: the ends hang down beside the 1 m
    // crate and must stay outside its walls too, with 0.01 m allowed for error.
    for (int p : rope->ParticlesInOrder()) {
      float d;
      Vec3 n;
      ASSERT_TRUE(ShapeDistance(pose, Pos(p), d, n));
      EXPECT_GE(d, 0.09f);
    }
  } else {
    EXPECT_LT(middle.y, 0.f);
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, PhysicsCollider,
                         ::testing::Values(SourceCase{"source_set", true, false, true},
                                           SourceCase{"found_on_the_object", false, false, true},
                                           SourceCase{"trigger_is_passed_through", true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RopeOnPhysics, ReassignedSourceColliderIsPickedUp) {
  SceneObject* o = tw->Create("Nozzle");
  o->transform()->setPosition(Vec3(0, 0.5f, 0));
  auto* small = o->AddComponent<SphereCollider>();
  small->setRadius(0.1f);
  auto* big = o->AddComponent<SphereCollider>();
  big->setRadius(0.5f);
  auto* proxy = o->AddComponent<RopeCollider>();
  proxy->setSourceCollider(small);
  RopeShapePose pose;
  ASSERT_TRUE(proxy->ReadShape(pose));
  EXPECT_FLOAT_EQ(pose.shape.radius, 0.1f);
  // The new source must count at the very next read, with no step between; a shape kept from the
  // small sphere would still read 0.1.
  proxy->setSourceCollider(big);
  ASSERT_TRUE(proxy->ReadShape(pose));
  EXPECT_FLOAT_EQ(pose.shape.radius, 0.5f);
}

struct BodyCase {
  const char* name;
  float mass;
  float minSpeed, maxSpeed;
};
class PhysicsBody : public RopeOnPhysics, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(PhysicsBody, DynamicAttachmentAndARigidBodyPullOnEachOther) {
  const BodyCase c = GetParam();
  solver->gravity = Vec3(0);
  blueprint = StraightBlueprint(Vec3(0), Vec3(2, 0, 0), 0.1f, 100, 0.1f);
  blueprint->GenerateImmediate();
  rope->setRopeBlueprint(blueprint);
  SceneObject* nozzle = tw->Create("Nozzle");
  nozzle->transform()->setPosition(Vec3(2, 0, 0));
  auto* rb = nozzle->AddComponent<RigidBody>();
  rb->setMass(c.mass);
  rb->setUseGravity(false);
  rb->setDrag(0);
  auto* col = nozzle->AddComponent<SphereCollider>();
  col->setRadius(0.05f);
  nozzle->AddComponent<RopeRigidBody>();
  auto* a = ropeObject->AddComponent<ParticleAttachment>();
  a->setTarget(nozzle->transform());
  a->setParticleGroup("end");
  a->setAttachmentType(ParticleAttachment::AttachmentType::Dynamic);
  rb->setVelocity(Vec3(2, 0, 0));
  tw->StepSeconds(1);
  // The rope weighs 21 * 0.1 = 2.1 kg. With momentum shared, a 0.01 kg body ends near 0.01 * 2 /
  // 2.11 = 0.0095 m/s and a 1000 kg one near 1.996 m/s. The speed is signed, so the light body may
  // also swing back a little.
  const float speed = rb->velocity().x;
  EXPECT_GE(speed, c.minSpeed);
  EXPECT_LE(speed, c.maxSpeed);
  ASSERT_EQ(a->boundParticles().size(), 1u);
  EXPECT_LT(glm::length(Pos(Last()) - nozzle->transform()->TransformPoint(a->boundParticles()[0].offset)), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Masses, PhysicsBody,
                         ::testing::Values(BodyCase{"light_body_is_held_back", 0.01f, -0.2f, 0.2f},
                                           BodyCase{"heavy_body_drags_the_rope", 1000.f, 1.95f, 2.01f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

TEST_F(RopeOnPhysics, ProxyFindsANewBodyAfterTheOldOneIsGone) {
  SceneObject* nozzle = tw->Create("Nozzle");
  auto* first = nozzle->AddComponent<RigidBody>();
  auto* proxy = nozzle->AddComponent<RopeRigidBody>();
  ASSERT_NE(proxy->body(), nullptr);
  EXPECT_TRUE(proxy->takesImpulses());
  tw->world().DestroyImmediate(first);
  EXPECT_FALSE(proxy->takesImpulses());
  // The proxy is not told of the new body; it has to find it on its own object when next asked.
  auto* second = nozzle->AddComponent<RigidBody>();
  second->setMass(3);
  ASSERT_NE(proxy->body(), nullptr);
  EXPECT_FLOAT_EQ(proxy->body()->mass(), 3.f);
  // Either the body's own kinematic flag or the proxy's is enough to stop impulses, so the first
  // is cleared before the second is tried.
  second->setIsKinematic(true);
  EXPECT_FALSE(proxy->takesImpulses());
  second->setIsKinematic(false);
  proxy->kinematicForParticles = true;
  EXPECT_FALSE(proxy->takesImpulses());
}

}  // namespace
