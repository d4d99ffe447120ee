#include <gtest/gtest.h>

#include "tests/platform/rope/rope_fixture.h"

using namespace platform;
using namespace ropetest;

namespace {

// A free body standing in for the physics world's: no gravity, no collisions, it only drifts with
// its velocity and takes the rope's velocity changes.
class DriftingBody : public RopeBodyLink {
 public:
  DriftingBody(Transform* t, float m) : transform_(t), mass_(m) {}
  bool isKinematic() const override { return kinematic; }
  float mass() const override { return mass_; }
  Vec3 centerOfMass() const override { return transform_->position(); }
  Quat rotation() const override { return transform_->rotation(); }
  glm::mat3 inverseInertiaWorld() const override { return glm::mat3(6.f / mass_); }  // a 1 m cube
  Vec3 velocity() const override { return v; }
  Vec3 angularVelocity() const override { return Vec3(0); }
  void AddVelocityChange(const Vec3& dv, const Vec3&) override { v += dv; }
  void Drift(float dt) { transform_->setPosition(transform_->position() + v * dt); }

  Vec3 v{0};
  bool kinematic = false;

 private:
  Transform* transform_;
  float mass_;
};

// Moves the drifting bodies in the physics step, before the rope (as the physics world would).
class DriftModule : public WorldModule {
 public:
  int order() const override { return 0; }
  void OnPhysicsStep(float dt) override {
    for (auto* b : bodies) b->Drift(dt);
  }
  std::vector<DriftingBody*> bodies;
};

class Coupling : public RopeFixture {
 protected:
  void SetUp() override {
    RopeFixture::SetUp();
    drift = tw->world().AddModule<DriftModule>();
    solver->gravity = Vec3(0);
    solver->damping = 0;
  }
  // A 2 m rope of 0.1 kg particles (2.1 kg) along X.
  void LayLight() {
    blueprint = StraightBlueprint(Vec3(0), Vec3(2, 0, 0), 0.1f, 100, 0.1f);
    blueprint->GenerateImmediate();
    rope->setRopeBlueprint(blueprint);
  }
  std::shared_ptr<DriftingBody> MakeBody(const Vec3& at, float mass, RopeRigidBody** proxyOut = nullptr) {
    SceneObject* o = tw->Create("Body");
    o->transform()->setPosition(at);
    auto body = std::make_shared<DriftingBody>(o->transform(), mass);
    auto* proxy = o->AddComponent<RopeRigidBody>();
    proxy->setBody(body);
    drift->bodies.push_back(body.get());
    if (proxyOut) *proxyOut = proxy;
    return body;
  }
  ParticleAttachment* Attach(const std::string& group, Transform* target, ParticleAttachment::AttachmentType type,
                             float compliance = 0) {
    auto* a = ropeObject->AddComponent<ParticleAttachment>();
    a->setTarget(target);
    a->setParticleGroup(group);
    a->setAttachmentType(type);
    a->setCompliance(compliance);
    return a;
  }
  Vec3 RopeCentre() {
    Vec3 sum(0);
    auto order = rope->ParticlesInOrder();
    for (int p : order) sum += Pos(p);
    return sum / static_cast<float>(order.size());
  }
  DriftModule* drift = nullptr;
};

struct PullCase {
  const char* name;
  float mass;
  bool kinematicForParticles;
  float minBodySpeed, maxBodySpeed;
  float minRopeTravel, maxRopeTravel;
};
class DynamicAttachment : public Coupling, public ::testing::WithParamInterface<PullCase> {};

// The body at the rope's end leaves at 2 m/s; the rope and the body pull on each other.
TEST_P(DynamicAttachment, PullsALightBodyAndIsPulledByAHeavyOne) {
  const PullCase c = GetParam();
  LayLight();
  RopeRigidBody* proxy = nullptr;
  auto body = MakeBody(Vec3(2, 0, 0), c.mass, &proxy);
  proxy->kinematicForParticles = c.kinematicForParticles;
  auto* attachment = Attach("end", proxy->transform(), ParticleAttachment::AttachmentType::Dynamic);
  const Vec3 centre0 = RopeCentre();
  body->v = Vec3(2, 0, 0);
  tw->StepSeconds(1);
  const float speed = glm::length(body->v);
  EXPECT_GE(speed, c.minBodySpeed);
  EXPECT_LE(speed, c.maxBodySpeed);
  const float travel = RopeCentre().x - centre0.x;
  EXPECT_GE(travel, c.minRopeTravel);
  EXPECT_LE(travel, c.maxRopeTravel);
  // Whatever happened, the end particle keeps its place on the body.
  ASSERT_EQ(attachment->boundParticles().size(), 1u);
  const Vec3 held = proxy->transform()->TransformPoint(attachment->boundParticles()[0].offset);
  EXPECT_LT(glm::length(Pos(Last()) - held), 0.02f);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, DynamicAttachment,
    ::testing::Values(
        // 0.01 kg against 2.1 kg of hose: momentum shared gives about 0.01 m/s.
        PullCase{"light_body_is_held_back", 0.01f, false, 0.f, 0.1f, 0.f, 0.1f},
        // 1000 kg drags the rope along at nearly its own speed.
        PullCase{"heavy_body_drags_the_rope", 1000.f, false, 1.98f, 2.f, 1.5f, 2.1f},
        // A body kinematic for the rope moves the rope and is never moved by it.
        PullCase{"kinematic_for_the_rope", 0.01f, true, 2.f, 2.f, 1.5f, 2.1f}),
    [](const auto& info) { return std::string(info.param.name); });

struct ComplianceCase {
  const char* name;
  ParticleAttachment::AttachmentType type;
  float compliance;
  bool rigid;
};
class AttachmentCompliance : public Coupling, public ::testing::WithParamInterface<ComplianceCase> {};

// A rope hanging from its "start" group under gravity.
TEST_P(AttachmentCompliance, ZeroIsRigidAndOneGives) {
  const ComplianceCase c = GetParam();
  solver->gravity = Vec3(0, -9.81f, 0);
  LayLight();
  SceneObject* hook = tw->Create("Hook");
  Attach("start", hook->transform(), c.type, c.compliance);
  tw->StepSeconds(1);
  const float gap = glm::length(Pos(First()) - hook->transform()->position());
  if (c.rigid)
    EXPECT_LT(gap, 1e-3f);
  else
    EXPECT_GT(gap, 0.05f);
  // The attachment follows its transform when it moves.
  hook->transform()->setPosition(Vec3(0, 2, 0));
  tw->StepSeconds(1);
  if (c.rigid) {
    EXPECT_LT(glm::length(Pos(First()) - Vec3(0, 2, 0)), 1e-3f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Compliances, AttachmentCompliance,
    ::testing::Values(ComplianceCase{"static_rigid", ParticleAttachment::AttachmentType::Static, 0, true},
                      ComplianceCase{"static_soft", ParticleAttachment::AttachmentType::Static, 1, false},
                      ComplianceCase{"dynamic_rigid", ParticleAttachment::AttachmentType::Dynamic, 0, true},
                      ComplianceCase{"dynamic_soft", ParticleAttachment::AttachmentType::Dynamic, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Coupling, AttachmentKeepsTheOffsetItTookHoldWith) {
  solver->gravity = Vec3(0, -9.81f, 0);
  LayLight();
  SceneObject* hook = tw->Create("Hook");
  hook->transform()->setPosition(Vec3(0, 1, 0));
  Attach("start2", hook->transform(), ParticleAttachment::AttachmentType::Static);
  Attach("start", hook->transform(), ParticleAttachment::AttachmentType::Static);
  tw->StepSeconds(0.5f);
  EXPECT_LT(glm::length(Pos(First()) - Vec3(0, 0, 0)), 1e-3f);
  EXPECT_LT(glm::length(Pos(rope->GroupParticles("start2")[0]) - Vec3(0.2f, 0, 0)), 1e-3f);
}

TEST_F(Coupling, PinToADynamicBodyDragsIt) {
  // The free nozzle: the rope's far end is pinned to a light body's collider; the start is held.
  solver->gravity = Vec3(0);
  LayLight();
  RopeRigidBody* proxy = nullptr;
  auto body = MakeBody(Vec3(2, 0, 0), 0.5f, &proxy);
  auto* nozzle = proxy->sceneObject()->AddComponent<RopeCollider>();
  SceneObject* hook = tw->Create("Hydrant");
  Attach("start", hook->transform(), ParticleAttachment::AttachmentType::Static);
  RopePinBatch batch;
  batch.AddConstraint(Last(), nozzle, Vec3(0), Quat(1, 0, 0, 0), 0, 0, std::numeric_limits<float>::infinity());
  rope->pinConstraints().AddBatch(batch);
  rope->SetPinConstraintsDirty();
  body->v = Vec3(3, 0, 0);  // thrown away from the hydrant
  tw->StepSeconds(1);
  // The taut hose holds the nozzle near its length from the hydrant.
  EXPECT_LT(proxy->transform()->position().x, 2.2f);
  EXPECT_LT(body->v.x, 0.5f);
  EXPECT_LT(glm::length(Pos(Last()) - proxy->transform()->position()), 0.02f);
}

TEST_F(Coupling, DynamicBodyColliderIsPushedByTheRope) {
  // A light box lying under a falling rope is pushed down by it.
  solver->gravity = Vec3(0, -9.81f, 0);
  LayLight();
  RopeRigidBody* proxy = nullptr;
  auto body = MakeBody(Vec3(1, -0.5f, 0), 0.2f, &proxy);
  auto* box = proxy->sceneObject()->AddComponent<RopeCollider>();
  box->shape.kind = RopeShape::Kind::Box;
  box->shape.size = Vec3(0.6f, 0.6f, 0.6f);
  tw->StepSeconds(0.5f);
  EXPECT_LT(body->v.y, -0.1f);
}

}  // namespace
