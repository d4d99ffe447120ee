/*
 * Exercises rigid bodies, colliders and joints by setting up small scenes, stepping the world and
 * reading poses and velocities back. The shared fixture supplies the floor and box helpers and a
 * world that advances 0.02 seconds a step, which the expected numbers rely on. Changes made
 * through a transform or a component between steps must reach the simulation, and simulated poses
 * must come back to the transforms. Some cases use a world of their own, for another frame time or
 * to count warnings and contacts apart.
 */
#include <cmath>

#include "tests/platform/physics/physics_fixture.h"

namespace physics_test {

TEST_F(PhysicsTest, AFallingBoxComesToRestOnTheFloorAndSleeps) {
  Floor();
  RigidBody* box = Box("Box", {0, 5, 0});
  tw.Step(10);
  EXPECT_LT(box->transform()->position().y, 5.f) << "gravity pulls it down";
  EXPECT_LT(box->velocity().y, 0.f);
  tw.StepSeconds(4);
  EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.05f) << "rests on top of the floor";
  EXPECT_NEAR(glm::length(box->velocity()), 0.f, 0.05f);
  EXPECT_TRUE(tw.StepUntil([&] { return box->IsSleeping(); }, 400));
  EXPECT_EQ(box->transform()->position(), box->position()) << "the simulated pose is written back";
}

TEST_F(PhysicsTest, AForceChangesVelocityByItsModeInOneStep) {
  // With a push of 10, mass 2 and 0.02 seconds, Force gives 10 / 2 * 0.02 = 0.1. Acceleration
  // leaves out the mass and gives 0.2, Impulse leaves out the time and gives 5, and VelocityChange
  // leaves out both and gives 10.
  struct Case {
    ForceMode mode;
    float expected;  // velocity after one step of a push of 10 on a body of mass 2
  } cases[] = {
      {ForceMode::Force, 10.f / 2 * 0.02f},
      {ForceMode::Acceleration, 10.f * 0.02f},
      {ForceMode::Impulse, 10.f / 2},
      {ForceMode::VelocityChange, 10.f},
  };
  for (const auto& c : cases) {
    RigidBody* rb = Box("Body", {0, 10, 0}, 2);
    rb->setUseGravity(false);
    rb->AddForce({10, 0, 0}, c.mode);
    tw.Step(1);
    EXPECT_NEAR(rb->velocity().x, c.expected, 1e-3f) << static_cast<int>(c.mode);
    tw.Step(1);
    EXPECT_NEAR(rb->velocity().x, c.expected, 1e-3f)
        << "a push lasts one step only: " << static_cast<int>(c.mode);
    // The next case's body starts at the same spot, so this one has to be out of the world first
    // or the two would overlap.
    tw->DestroyImmediate(rb->sceneObject());
  }
}

TEST_F(PhysicsTest, ATorqueInVelocityChangeModeSetsTheTurnRateWhateverTheMass) {
  for (float mass : {0.5f, 8.f}) {
    RigidBody* rb = Box("Spinner", {0, 10, 0}, mass);
    rb->setUseGravity(false);
    // Drag would take away part of the turn rate within the step and blur the comparison.
    rb->setAngularDrag(0);
    rb->AddTorque({0, 1, 0}, ForceMode::VelocityChange);
    tw.Step(1);
    EXPECT_NEAR(rb->angularVelocity().y, 57.2958f, 0.1f) << "1 rad/s is 57.3 degrees/s, mass " << mass;
    tw->DestroyImmediate(rb->sceneObject());
  }
}

TEST_F(PhysicsTest, AForceAtAPointOffTheCentreAlsoTurnsTheBody) {
  RigidBody* rb = Box("Body", {0, 10, 0});
  rb->setUseGravity(false);
  // The point is (1, 0, 0) from the centre, and the cross product of that with (0, 0, 1) is (0,
  // -1, 0), hence the negative turn about y. The centre still gets the full impulse: 1 on a mass
  // of 1 is a velocity of 1.
  rb->AddForceAtPosition({0, 0, 1}, {1, 10, 0}, ForceMode::Impulse);
  tw.Step(1);
  EXPECT_NEAR(rb->velocity().z, 1.f, 1e-3f);
  EXPECT_LT(rb->angularVelocity().y, -1.f) << "a push on the +X side along +Z turns it about -Y";
}

TEST_F(PhysicsTest, AKinematicBodyPushesADynamicOneAndKeepsItsOwnPath) {
  Floor();
  SceneObject* pusher = tw.Create("Pusher");
  pusher->transform()->setPosition({-3, 0.5f, 0});
  auto* k = pusher->AddComponent<RigidBody>();
  k->setIsKinematic(true);
  pusher->AddComponent<BoxCollider>();
  RigidBody* crate = Box("Crate", {0, 0.5f, 0});
  tw.StepSeconds(0.5f);
  for (int i = 0; i < 100; ++i) {
    // Moving 0.04 in 0.02 seconds is 2 units a second. After 100 steps x is -3 + 4 = 1, past where
    // the crate stood.
    pusher->transform()->setPosition({-3 + 0.04f * (i + 1), 0.5f, 0});
    tw.Step(1);
  }
  EXPECT_NEAR(pusher->transform()->position().x, 1.f, 1e-4f) << "nothing pushes a kinematic body back";
  EXPECT_GT(crate->transform()->position().x, 1.4f) << "the crate was shoved ahead of the pusher";
}

TEST_F(PhysicsTest, ConstraintsHoldTheFrozenAxes) {
  struct Case {
    int32_t constraints;
    bool xMoves, yMoves, turns;
  } cases[] = {
      {kFreezeNone, true, true, true},       {kFreezePositionX, false, true, true},
      {kFreezePositionY, true, false, true}, {kFreezeRotation, true, true, false},
      {kFreezeAll, false, false, false},
  };
  for (const auto& c : cases) {
    // Gravity stays on: the starting velocity has no y part, so falling is what shows that y is
    // free. Ten steps are 0.2 seconds, enough for about 0.4 units in x and 18 degrees of turn,
    // well over the thresholds.
    RigidBody* rb = Box("Body", {0, 10, 0});
    rb->setConstraints(c.constraints);
    rb->setVelocity({2, 0, 0});
    rb->setAngularVelocity({0, 90, 0});
    tw.Step(10);
    const Vec3 p = rb->transform()->position();
    EXPECT_EQ(std::abs(p.x) > 0.1f, c.xMoves) << c.constraints;
    EXPECT_EQ(std::abs(p.y - 10) > 0.1f, c.yMoves) << c.constraints;
    EXPECT_EQ(Angle(rb->transform()->rotation(), Quat(1, 0, 0, 0)) > 1.f, c.turns) << c.constraints;
    tw->DestroyImmediate(rb->sceneObject());
  }
}

TEST_F(PhysicsTest, ASleepingBodyWakesWhenCodePushesIt) {
  Floor();
  RigidBody* box = Box("Box", {0, 0.5f, 0});
  ASSERT_TRUE(tw.StepUntil([&] { return box->IsSleeping(); }, 400));
  box->setVelocity({3, 0, 0});
  // Checked before any step, so setVelocity itself has to do the waking.
  EXPECT_FALSE(box->IsSleeping());
  tw.Step(10);
  EXPECT_GT(box->transform()->position().x, 0.3f);
}

TEST_F(PhysicsTest, MovingATransformByCodeTeleportsItsBody) {
  RigidBody* rb = Box("Body", {0, 0, 0});
  rb->setUseGravity(false);
  tw.Step(1);
  // Set between steps: the next step has to take this position over into the body instead of
  // writing the old pose back.
  rb->transform()->setPosition({20, 0, 0});
  tw.Step(1);
  EXPECT_NEAR(rb->position().x, 20.f, 1e-4f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({20, 5, 0}, {0, -1, 0}, hit, 10));
  EXPECT_EQ(hit.collider->sceneObject(), rb->sceneObject());
  EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10)) << "nothing is left at the old place";
}

TEST_F(PhysicsTest, SeveralCollidersOnAnObjectAndItsChildrenMakeOneBody) {
  Floor();
  RigidBody* rb = Box("Dumbbell", {0, 3, 0});
  SceneObject* end = tw.Create("End", rb->transform());
  end->transform()->setLocalPosition({3, 0, 0});
  end->AddComponent<SphereCollider>()->setRadius(0.5f);
  // The floor adds a collider but no body, and the child's sphere joins the body of its parent,
  // which makes one body and three colliders.
  EXPECT_EQ(physics().bodyCount(), 1u);
  EXPECT_EQ(physics().colliderCount(), 3u);
  EXPECT_EQ(end->GetComponent<Collider>()->attachedRigidBody(), rb);
  tw.StepSeconds(4);
  EXPECT_GT(end->transform()->position().y, 0.4f) << "the child's sphere stands on the floor too";
  EXPECT_NEAR(glm::distance(end->transform()->position(), rb->transform()->position()), 3.f, 1e-3f);
}

TEST_F(PhysicsTest, ReparentingAColliderMovesItIntoTheNewBody) {
  RigidBody* rb = Box("Body", {0, 10, 0});
  rb->setUseGravity(false);
  BoxCollider* loose = StaticBox("Loose", {5, 10, 0});
  EXPECT_EQ(loose->attachedRigidBody(), nullptr);
  loose->transform()->SetParent(rb->transform(), true);
  tw.Step(1);
  EXPECT_EQ(loose->attachedRigidBody(), rb);
  rb->setVelocity({0, 0, 5});
  tw.Step(10);
  RaycastHit hit;
  // Ten steps at 5 units a second carry the body 1 unit along z, which is where this ray comes
  // down.
  ASSERT_TRUE(Physics::Raycast({5, 20, 1}, {0, -1, 0}, hit, 20)) << "the collider moved with its new body";
  EXPECT_EQ(hit.collider, loose);
  EXPECT_EQ(hit.rigidBody(), rb);
}

TEST_F(PhysicsTest, AnInterpolatedBodyIsDrawnBetweenItsLastTwoSteps) {
  testkit::TestWorld half(0.01f);  // two frames per physics step
  auto* o = half.Create("Body");
  o->transform()->setPosition({0, 10, 0});
  auto* rb = o->AddComponent<RigidBody>();
  o->AddComponent<SphereCollider>();
  rb->setUseGravity(false);
  rb->setInterpolation(BodyInterpolation::Interpolate);
  rb->setVelocity({1, 0, 0});
  // Four frames are two physics steps, so there is a pair of poses to draw between before sampling
  // begins.
  half.Step(4);
  std::vector<float> xs;
  for (int i = 0; i < 6; ++i) {
    half.Step(1);
    xs.push_back(o->transform()->position().x);
  }
  // Without interpolation, two frames that share a physics step would show the same x and fail
  // this strict comparison.
  for (size_t i = 1; i < xs.size(); ++i)
    EXPECT_GT(xs[i], xs[i - 1]) << "moves every frame, not only every step";
}

TEST_F(PhysicsTest, BadValuesKeepABodyOutWithOneWarningAndTheFrameGoesOn) {
  struct Case {
    const char* name;
    const char* field;
    std::function<void(SceneObject*)> make;
  } cases[] = {
      {"NaNBody", "position",
       [](SceneObject* o) {
         o->transform()->setPosition({std::nanf(""), 0, 0});
         o->AddComponent<RigidBody>();
         o->AddComponent<BoxCollider>();
       }},
      {"NegativeBox", "_size",
       [](SceneObject* o) {
         o->AddComponent<RigidBody>();
         o->AddComponent<BoxCollider>()->setSize({1, -1, 1});
       }},
      {"Massless", "_mass",
       [](SceneObject* o) {
         o->AddComponent<RigidBody>()->setMass(0);
         o->AddComponent<BoxCollider>();
       }},
  };
  for (const auto& c : cases) {
    testkit::TestWorld w(0.02f);
    auto* good = w.Create("Good");
    good->AddComponent<RigidBody>();
    good->AddComponent<SphereCollider>();
    auto* bad = w.Create(c.name);
    // Three units aside keeps the bad object clear of the good one at the origin. The NaN case
    // overwrites this position in make.
    bad->transform()->setLocalPosition(bad->transform()->localPosition() + Vec3(0, 0, 3));
    c.make(bad);
    w.Step(20);
    // Still one warning after 20 steps, so a refused body must not be reported again as the frames
    // go on.
    EXPECT_EQ(w.log().Count(LogLevel::Warning), 1) << c.name;
    ASSERT_FALSE(w.log().lines.empty()) << c.name;
    const std::string& line = w.log().lines.front().message;
    EXPECT_NE(line.find(c.name), std::string::npos) << line;
    EXPECT_NE(line.find(c.field), std::string::npos) << line;
    EXPECT_FALSE(bad->GetComponent<Collider>()->inWorld()) << c.name;
    EXPECT_LT(good->transform()->position().y, -0.5f) << "the good body still falls: " << c.name;
  }
}

TEST_F(PhysicsTest, AFixedValueLetsARefusedBodyIn) {
  RigidBody* rb = Box("Body", {0, 0, 0}, 0);
  EXPECT_FALSE(rb->inWorld());
  // The corrected mass brings the body in at once; inWorld() is read before any step.
  rb->setMass(1);
  EXPECT_TRUE(rb->inWorld());
  tw.Step(5);
  EXPECT_LT(rb->transform()->position().y, 0.f);
}

TEST_F(PhysicsTest, ARagdollChainFallsAndSettlesOnTheFloor) {
  Floor();
  std::vector<RigidBody*> parts;
  RigidBody* previous = nullptr;
  for (int i = 0; i < 11; ++i) {
    SceneObject* o = tw.Create("Bone" + std::to_string(i));
    o->transform()->setPosition({0, 3 + 0.5f * i, 0});
    auto* rb = o->AddComponent<RigidBody>();
    auto* cap = o->AddComponent<CapsuleCollider>();
    cap->setRadius(0.1f);
    cap->setHeight(0.45f);
    if (previous) {
      auto* j = o->AddComponent<ConeTwistJoint>();
      // Joined at the lower end of this bone, the upper end of the one below.
      j->setAnchor({0, -0.25f, 0});
      // The chain is built from the bottom up, so the bone below already has its body when the
      // joint on this one asks for it.
      j->setConnectedBody(previous);
      EXPECT_TRUE(j->inWorld());
    }
    parts.push_back(rb);
    previous = rb;
  }
  // Push the top to one side so the chain folds as it falls.
  parts.back()->AddForce({2, 0, 0}, ForceMode::VelocityChange);
  tw.StepSeconds(8);
  for (size_t i = 0; i < parts.size(); ++i) {
    const Vec3 p = parts[i]->transform()->position();
    EXPECT_TRUE(IsFinite(p));
    EXPECT_GT(p.y, 0.f) << "bone " << i << " stays above the floor";
    // The top bone starts at y = 3 + 0.5 * 10 = 8, so this asks for the whole chain to have
    // collapsed.
    EXPECT_LT(p.y, 1.f) << "bone " << i << " has come down";
    EXPECT_LT(glm::length(parts[i]->velocity()), 0.2f) << "bone " << i << " has settled";
    if (i > 0) {
      // The joint lies 0.25 from both centres, so a straight pair is 0.5 apart and a bent pair
      // somewhat less; the tolerance leaves room for that.
      EXPECT_NEAR(glm::distance(p, parts[i - 1]->transform()->position()), 0.5f, 0.05f)
          << "the joint holds " << i;
    }
  }
}

}  // namespace physics_test

namespace physics_test {

TEST_F(PhysicsTest, AJointWhoseConnectedBodyIsGoneLetsGo) {
  SceneObject* hook = tw.Create("Hook");
  hook->transform()->setPosition({0, 10, 0});
  hook->AddComponent<RigidBody>()->setIsKinematic(true);
  hook->AddComponent<SphereCollider>()->setRadius(0.1f);
  RigidBody* weight = Box("Weight", {0, 9, 0}, 1, {0.3f, 0.3f, 0.3f});
  auto* joint = weight->sceneObject()->AddComponent<ConeTwistJoint>();
  // The anchor is in the weight's own space: 1 above its centre at y = 9 is the hook's centre at y
  // = 10.
  joint->setAnchor({0, 1, 0});
  joint->setConnectedBody(hook->GetComponent<RigidBody>());
  ASSERT_TRUE(joint->inWorld());
  tw.StepSeconds(1);
  EXPECT_NEAR(weight->transform()->position().y, 9.f, 0.05f) << "hangs from the hook";
  tw->Destroy(hook);
  tw.StepSeconds(1);
  EXPECT_FALSE(joint->inWorld());
  EXPECT_LT(weight->transform()->position().y, 6.f) << "falls once the hook is gone";
}

}  // namespace physics_test

namespace physics_test {

TEST_F(PhysicsTest, ContinuousDetectionStopsAFastBodyAtAThinWall) {
  // In discrete mode the shot is at about x = 9 after three steps and 12 after four, so no step
  // ends with it touching the wall, which spans 9.9 to 10.1. Continuous detection has to catch it
  // on the way between the two.
  struct Case {
    CollisionDetectionMode mode;
    bool stopped;
  } cases[] = {{CollisionDetectionMode::Discrete, false}, {CollisionDetectionMode::Continuous, true}};
  for (const auto& c : cases) {
    testkit::TestWorld w(0.02f);
    SceneObject* wall = w.Create("Wall");
    wall->transform()->setPosition({10, 0, 0});
    wall->AddComponent<BoxCollider>()->setSize({0.2f, 4, 4});
    auto* wallLog = wall->AddComponent<ContactLog>();
    SceneObject* shot = w.Create("Shot");
    auto* rb = shot->AddComponent<RigidBody>();
    rb->setUseGravity(false);
    rb->setMass(0.05f);
    rb->setCollisionDetectionMode(c.mode);
    shot->AddComponent<SphereCollider>()->setRadius(0.05f);
    rb->setVelocity({150, 0, 0});  // 3 units per step, far more than the wall is thick
    w.Step(10);
    EXPECT_EQ(shot->transform()->position().x < 10, c.stopped) << static_cast<int>(c.mode);
    EXPECT_EQ(wallLog->Count("CollisionEnter:Shot"), c.stopped ? 1 : 0) << static_cast<int>(c.mode);
  }
}

}  // namespace physics_test

namespace physics_test {

namespace {
// Puts its object somewhere else in its first Update.
class TeleportOnce : public Component {
 public:
  Vec3 to{0, 0, 0};
  bool done = false;
  void Update() override {
    // Without this the position would be set again on later frames, and a move that had been lost
    // would go unnoticed.
    if (done) return;
    done = true;
    transform()->setPosition(to);
  }
};
}  // namespace

TEST_F(PhysicsTest, AMoveByCodeDuringAFrameSurvivesTheDrawingOfInterpolatedBodies) {
  // Nothing is asserted about this body. It is here so that there is an interpolated body to draw
  // while the other one is moved in the middle of a frame.
  RigidBody* smooth = Box("Smooth", {0, 10, 0});
  smooth->setInterpolation(BodyInterpolation::Interpolate);
  RigidBody* moved = Box("Moved", {5, 10, 0});
  moved->setUseGravity(false);
  tw.Step(3);
  auto* t = moved->sceneObject()->AddComponent<TeleportOnce>();
  t->to = {5, 20, 0};
  tw.Step(3);
  // The transform shows that drawing did not undo the move, and the body's own position shows that
  // the physics took it over.
  EXPECT_NEAR(moved->transform()->position().y, 20.f, 1e-3f);
  EXPECT_NEAR(moved->position().y, 20.f, 1e-3f);
}

}  // namespace physics_test

namespace physics_test {

namespace {
// Drives its body from the per-step callback, as a character controller does.
class Driver : public Component {
 public:
  void FixedUpdate() override { GetComponent<RigidBody>()->setVelocity({1, 0, 0}); }
};
}  // namespace

TEST_F(PhysicsTest, TheStepRunsAfterThePerStepCallbacksOfTheSameFixedStep) {
  RigidBody* rb = Box("Driven", {0, 10, 0});
  rb->setUseGravity(false);
  rb->sceneObject()->AddComponent<Driver>();
  tw.Step(1);  // the driver starts on this frame; its first per-step call comes before the step
  // One step at velocity 1 covers 1 * 0.02 = 0.02. Had the step run before the callback, the body
  // would still be at 0 here.
  EXPECT_NEAR(rb->transform()->position().x, 0.02f, 1e-5f);
  tw.Step(4);
  EXPECT_NEAR(rb->transform()->position().x, 0.1f, 1e-5f);
  EXPECT_EQ(tw->physicsStepCount(), 5);
}

}  // namespace physics_test
