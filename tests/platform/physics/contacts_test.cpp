/*
 * Steps small worlds and checks which enter, stay and exit callbacks reach both sides of a pair,
 * and how layers, ignored pairs and surface materials change what happens when bodies meet. The
 * callback tests attach a ContactLog to the objects, run a set number of steps, then compare the
 * strings and collisions it kept; a log hears nothing from before it was attached, so the moment
 * of attaching matters. Several tests build a fresh TestWorld per case beside the fixture's tw, so
 * that one case leaves nothing behind for the next. At 0.02 s per step, a speed of 5 moves a body
 * 0.1 units per step.
 */
#include "tests/platform/physics/physics_fixture.h"

namespace physics_test {

namespace {
// A body with no gravity that glides along +X at `speed`.
RigidBody* Glider(testkit::TestWorld& tw, const std::string& name, const Vec3& at, float speed) {
  // The world is a parameter because one test glides its ball in a world of its own instead of the
  // fixture's tw.
  SceneObject* o = tw.Create(name);
  o->transform()->setPosition(at);
  auto* rb = o->AddComponent<RigidBody>();
  // With gravity the body would sink away from the X axis, and the distances worked out in the
  // tests would no longer hold.
  rb->setUseGravity(false);
  o->AddComponent<SphereCollider>()->setRadius(0.25f);
  rb->setVelocity({speed, 0, 0});
  return rb;
}

// The events with the repeats of stay folded: "TriggerEnter:A", "TriggerStay:A"..., "TriggerExit:A".
std::vector<std::string> Folded(const std::vector<std::string>& events) {
  // Only neighbours are compared, so A, A, B, A folds to A, B, A: an event that comes back later
  // still shows up as an extra entry.
  std::vector<std::string> out;
  for (auto& e : events)
    if (out.empty() || out.back() != e) out.push_back(e);
  return out;
}
}  // namespace

// The ball overlaps the zone while its centre is between x = -1.25 and 1.25, the zone's half size
// of 1 plus the radius of 0.25. That takes about 25 steps. The 100 steps run here carry it 10
// units, from -3 to 7, well out the far side.
TEST_F(PhysicsTest, ABodyPassingThroughATriggerRaisesEnterStayExitOnBothSides) {
  BoxCollider* zone = StaticBox("Zone", {0, 0, 0}, {2, 2, 2}, true);
  auto* zoneLog = zone->sceneObject()->AddComponent<ContactLog>();
  RigidBody* ball = Glider(tw, "Ball", {-3, 0, 0}, 5);
  auto* ballLog = ball->sceneObject()->AddComponent<ContactLog>();
  tw.StepSeconds(2);
  const std::vector<std::string> zoneSaw = {"TriggerEnter:Ball", "TriggerStay:Ball", "TriggerExit:Ball"};
  const std::vector<std::string> ballSaw = {"TriggerEnter:Zone", "TriggerStay:Zone", "TriggerExit:Zone"};
  EXPECT_EQ(Folded(zoneLog->events), zoneSaw);
  EXPECT_EQ(Folded(ballLog->events), ballSaw);
  // Folding would hide an enter raised twice in a row, so the raw count is checked as well.
  EXPECT_EQ(zoneLog->Count("TriggerEnter:Ball"), 1);
  EXPECT_GE(zoneLog->Count("TriggerStay:Ball"), 5) << "one stay per step inside: 2.5 units at 0.1 per step";
  EXPECT_NEAR(ball->velocity().x, 5.f, 1e-4f) << "a trigger does not stop anything";
}

// The sensor has no RigidBody of its own, so its collider counts as part of the parent's body, and
// both the sensor and the body's object must hear the event.
TEST_F(PhysicsTest, AChildTriggerOfABodyTellsTheChildAndTheBodysObject) {
  StaticBox("Post", {0, 0, 0});
  RigidBody* body = Glider(tw, "Body", {-4, 0, 0}, 5);
  SceneObject* sensor = tw.Create("Sensor", body->transform());
  sensor->transform()->setLocalPosition({0, 0, 0});
  auto* zone = sensor->AddComponent<SphereCollider>();
  zone->setRadius(1.5f);
  zone->setIsTrigger(true);
  auto* bodyLog = body->sceneObject()->AddComponent<ContactLog>();
  auto* sensorLog = sensor->AddComponent<ContactLog>();
  // The body's centre ends at x = -1.5. Its own sphere reaches -1.25, short of the post's face at
  // -0.5, while the sensor reaches 0. The enter in the body's log can therefore come only through
  // the sensor.
  tw.Step(25);  // 2.5 units: the sensor overlaps the post, the ball itself does not touch it
  EXPECT_EQ(sensorLog->Count("TriggerEnter:Post"), 1);
  EXPECT_EQ(bodyLog->Count("TriggerEnter:Post"), 1);
  EXPECT_EQ(sensorLog->Count("CollisionEnter:Post"), 0);
}

// Three ways of taking a collider out of the world must each end the overlap with one exit,
// although nothing moved apart.
TEST_F(PhysicsTest, AColliderLeavingTheWorldInsideATriggerRaisesOneExit) {
  struct Case {
    const char* how;
    std::function<void(testkit::TestWorld&, RigidBody*)> leave;
    bool destroyed;
  } cases[] = {
      {"disabled", [](testkit::TestWorld&, RigidBody* b) { b->GetComponent<Collider>()->setEnabled(false); },
       false},
      {"deactivated", [](testkit::TestWorld&, RigidBody* b) { b->sceneObject()->SetActive(false); }, false},
      {"destroyed", [](testkit::TestWorld& w, RigidBody* b) { w->Destroy(b->sceneObject()); }, true},
  };
  for (const auto& c : cases) {
    testkit::TestWorld w(0.02f);
    SceneObject* zoneObj = w.Create("Zone");
    auto* zone = zoneObj->AddComponent<BoxCollider>();
    zone->setSize({4, 4, 4});
    zone->setIsTrigger(true);
    auto* log = zoneObj->AddComponent<ContactLog>();
    // At speed 0 in the middle of a zone 4 units wide the ball cannot drift out, so an exit can
    // come only from the way it leaves.
    RigidBody* ball = Glider(w, "Ball", {0, 0, 0}, 0);
    auto* ballLog = ball->sceneObject()->AddComponent<ContactLog>();
    w.Step(3);
    // Without this one enter the exit count below would prove nothing, so the test stops here if
    // it is not met.
    ASSERT_EQ(log->Count("TriggerEnter:Ball"), 1) << c.how;
    c.leave(w, ball);
    w.Step(5);
    EXPECT_EQ(log->Count("TriggerExit:Ball"), 1) << c.how;
    EXPECT_EQ(log->events.back(), "TriggerExit:Ball") << "nothing after the exit: " << c.how;
    // The ball's log is read only in the disabled case, where its object is still active and able
    // to hear. In the destroyed case the object that carried the log has been destroyed, so the
    // pointer must not be used.
    if (!c.destroyed && std::string(c.how) == "disabled") {
      EXPECT_EQ(ballLog->Count("TriggerExit:Zone"), 1) << "the ball's object hears it too";
    }
  }
}

// The mover is placed by its transform and has no velocity, so the overlap has to be noticed from
// the change of position alone.
TEST_F(PhysicsTest, AKinematicBodyEnteringAStaticTriggerRaisesEnter) {
  BoxCollider* zone = StaticBox("Zone", {0, 0, 0}, {2, 2, 2}, true);
  auto* log = zone->sceneObject()->AddComponent<ContactLog>();
  SceneObject* mover = tw.Create("Mover");
  mover->transform()->setPosition({-5, 0, 0});
  mover->AddComponent<RigidBody>()->setIsKinematic(true);
  mover->AddComponent<BoxCollider>();
  tw.Step(2);
  // At x = -5 the mover's nearest face is at -4.5, far from the zone's edge at -1, which shows
  // that the later enter comes from the move.
  EXPECT_TRUE(log->events.empty());
  mover->transform()->setPosition({0, 0, 0});
  tw.Step(2);
  EXPECT_EQ(log->Count("TriggerEnter:Mover"), 1);
}

// The two unit boxes are centred 0.5 apart and overlap by half a unit, so the silence comes from
// the kinds of objects and not from distance. A kinematic body in a trigger does raise events, as
// the test before shows; against solid static scenery it does not.
TEST_F(PhysicsTest, PairsWithoutABodyOrWithoutADynamicBodyRaiseNothing) {
  struct Case {
    const char* what;
    bool aTrigger;
    bool bKinematicBody;
  } cases[] = {
      {"static trigger over static scenery", true, false},
      {"kinematic body over static scenery", false, true},
  };
  for (const auto& c : cases) {
    testkit::TestWorld w(0.02f);
    SceneObject* a = w.Create("A");
    auto* ca = a->AddComponent<BoxCollider>();
    ca->setIsTrigger(c.aTrigger);
    auto* log = a->AddComponent<ContactLog>();
    SceneObject* b = w.Create("B");
    b->transform()->setPosition({0.5f, 0, 0});
    if (c.bKinematicBody) b->AddComponent<RigidBody>()->setIsKinematic(true);
    b->AddComponent<BoxCollider>();
    auto* logB = b->AddComponent<ContactLog>();
    w.Step(5);
    EXPECT_TRUE(log->events.empty()) << c.what;
    EXPECT_TRUE(logB->events.empty()) << c.what;
  }
}

TEST_F(PhysicsTest, ALandingBoxRaisesCollisionEventsWithContactPoints) {
  BoxCollider* floor = Floor();
  auto* floorLog = floor->sceneObject()->AddComponent<ContactLog>();
  RigidBody* box = Box("Box", {0, 2, 0});
  auto* boxLog = box->sceneObject()->AddComponent<ContactLog>();
  tw.StepSeconds(2);
  // These counts are asserted because front() on an empty list of collisions is undefined.
  ASSERT_EQ(boxLog->Count("CollisionEnter:Floor"), 1);
  ASSERT_EQ(floorLog->Count("CollisionEnter:Box"), 1);
  EXPECT_GT(boxLog->Count("CollisionStay:Floor"), 10);
  // This refers to an element inside the log's vector. Later steps append to that vector and may
  // move its elements, so it is read before the box is lifted and stepped again.
  const Collision& hit = boxLog->collisions.front();
  EXPECT_EQ(hit.collider, floor);
  EXPECT_EQ(hit.rigidBody, nullptr) << "the floor is static";
  ASSERT_FALSE(hit.contacts.empty());
  for (const ContactPoint& p : hit.contacts) {
    EXPECT_NEAR(p.point.y, 0.f, 0.05f);
    EXPECT_NEAR(p.normal.y, 1.f, 1e-3f) << "from the floor toward the box";
    EXPECT_EQ(p.thisCollider, box->GetComponent<Collider>());
  }
  EXPECT_LT(hit.relativeVelocity.y, -1.f) << "the box ran down into the floor";
  EXPECT_GT(floorLog->collisions.front().relativeVelocity.y, 1.f) << "seen from the floor";
  const Collision& seen = floorLog->collisions.front();
  EXPECT_EQ(seen.rigidBody, box);
  ASSERT_FALSE(seen.contacts.empty());
  // The normal is given from the listener's side and points toward it: +1 in y for the box, -1 for
  // the floor.
  EXPECT_NEAR(seen.contacts.front().normal.y, -1.f, 1e-3f);
  // The box's underside is now at y = 4.5, too high to fall back in two steps, so the pair ends
  // and both sides hear one exit.
  box->transform()->setPosition({0, 5, 0});
  tw.Step(2);
  EXPECT_EQ(boxLog->Count("CollisionExit:Floor"), 1);
  EXPECT_EQ(floorLog->Count("CollisionExit:Box"), 1);
}

// Every listener on the object is told, however many components it carries (a few, or more than
// are snapshotted on the stack).
TEST_F(PhysicsTest, EveryListenerOnABodyHearsItsLandingWhateverItsComponentCount) {
  Floor();
  const int counts[] = {1, 3, 40};
  for (int k = 0; k < 3; ++k) {
    const int count = counts[k];
    SCOPED_TRACE(count);
    // The boxes land at x = -4, 0 and 4, which leaves 3 units between neighbours, so a new box
    // never touches those already resting.
    RigidBody* box = Box("Box" + std::to_string(count), {static_cast<float>(k) * 4 - 4, 2, 0});
    std::vector<ContactLog*> logs;
    for (int i = 0; i < count; ++i) logs.push_back(box->sceneObject()->AddComponent<ContactLog>());
    tw.StepSeconds(2);
    for (ContactLog* log : logs) {
      // Checking every log separately catches a listener that was skipped as well as one that was
      // told twice.
      EXPECT_EQ(log->Count("CollisionEnter:Floor"), 1);
      EXPECT_GT(log->Count("CollisionStay:Floor"), 10);
    }
  }
}

// The ignored pair is set once through the settings and once through the static call, and both
// must let the box fall through the floor.
TEST_F(PhysicsTest, TheLayerMatrixDecidesWhichLayersMeet) {
  struct Case {
    bool ignored;
    bool viaSettings;
    bool restsOnFloor;
  } cases[] = {{false, false, true}, {true, false, false}, {true, true, false}};
  for (const auto& c : cases) {
    testkit::TestWorld w(0.02f);
    auto& phys = PhysicsWorld::Of(w.world());
    if (c.ignored && c.viaSettings) {
      PhysicsSettings s;
      s.ignoredLayerPairs.push_back({8, 9});
      phys.ApplySettings(s);
    } else if (c.ignored) {
      // The call names no world, yet the box in w has to obey it, so the test relies on it acting
      // on w even though tw exists too.
      Physics::IgnoreLayerCollision(8, 9);
    }
    // The layers are asked for in the opposite order to the one they were set in, because a pair
    // has no direction.
    EXPECT_EQ(Physics::GetIgnoreLayerCollision(9, 8), c.ignored);
    SceneObject* floor = w.Create("Floor");
    floor->setLayer(9);
    floor->transform()->setPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->setSize({10, 1, 10});
    SceneObject* box = w.Create("Box");
    box->setLayer(8);
    box->transform()->setPosition({0, 1, 0});
    box->AddComponent<RigidBody>();
    box->AddComponent<BoxCollider>();
    w.StepSeconds(1.5f);
    // A resting box has its centre at about y = 0.5, and 0.4 leaves room for slight sinking. A box
    // that fell through is far lower after 1.5 s.
    EXPECT_EQ(box->transform()->position().y > 0.4f, c.restsOnFloor) << c.ignored << c.viaSettings;
  }
}

TEST_F(PhysicsTest, AnIgnoredPairPassesThroughWhileOthersStillCollide) {
  BoxCollider* floor = Floor();
  RigidBody* ghost = Box("Ghost", {-2, 1, 0});
  RigidBody* solid = Box("Solid", {2, 1, 0});
  Physics::IgnoreCollision(*ghost->GetComponent<Collider>(), *floor);
  // The arguments are swapped against the call above: ignoring works both ways.
  EXPECT_TRUE(Physics::GetIgnoreCollision(*floor, *ghost->GetComponent<Collider>()));
  tw.StepSeconds(1.5f);
  // The floor fills y from -1 to 0, so a centre below -1 has gone right through it.
  EXPECT_LT(ghost->transform()->position().y, -1.f);
  EXPECT_GT(solid->transform()->position().y, 0.4f);
}

// Two modes meet and one of them wins: Minimum over Average, Multiply over Minimum, Maximum over
// Average. With 0.2 and 0.6 the four rules give 0.4, 0.2, 0.12 and 0.6, all different, so a wrong
// choice cannot pass by chance. The last row puts the winner on the second side.
TEST_F(PhysicsTest, SurfaceMaterialsCombineByTheStrongerRule) {
  struct Case {
    float a;
    CombineMode ma;
    float b;
    CombineMode mb;
    float expected;
  } cases[] = {
      {0.2f, CombineMode::Average, 0.6f, CombineMode::Average, 0.4f},
      {0.2f, CombineMode::Minimum, 0.6f, CombineMode::Average, 0.2f},
      {0.2f, CombineMode::Multiply, 0.6f, CombineMode::Minimum, 0.12f},
      {0.2f, CombineMode::Average, 0.6f, CombineMode::Maximum, 0.6f},
  };
  for (const auto& c : cases) EXPECT_NEAR(CombineSurface(c.a, c.ma, c.b, c.mb), c.expected, 1e-6f);
}

TEST_F(PhysicsTest, ABouncyMaterialMakesABallBounce) {
  PhysicsMaterial bouncy;
  bouncy.bounciness = 1;
  // Maximum makes the pair use the larger bounciness, so the 1 set above is not averaged down by
  // the floor.
  bouncy.bounceCombine = CombineMode::Maximum;
  Floor();
  RigidBody* ball = Box("Ball", {0, 3, 0});
  ball->GetComponent<Collider>()->setMaterial(&bouncy);
  RigidBody* dull = Box("Dull", {3, 3, 0});
  float ballUp = 0, dullUp = 0;
  // The highest upward speed is kept over all steps, because at the end of the 2 s the ball may be
  // rising or falling.
  for (int i = 0; i < 100; ++i) {
    tw.Step(1);
    ballUp = std::max(ballUp, ball->velocity().y);
    dullUp = std::max(dullUp, dull->velocity().y);
  }
  EXPECT_GT(ballUp, 3.f);
  EXPECT_LT(dullUp, 0.5f);
}

}  // namespace physics_test

namespace physics_test {

namespace {
// Leaves the world on its first hit, as a pooled shot does.
class HideOnHit : public Component {
 public:
  // This takes the object out of the world while contact events are still being handed out, so the
  // other side may not have been told yet.
  void OnCollisionEnter(const Collision&) override { sceneObject()->SetActive(false); }
};
}  // namespace

// The wall must hear a complete enter and exit even when the shot has already hidden itself by the
// time the wall's turn comes.
TEST_F(PhysicsTest, ABodyThatLeavesOnItsFirstHitGivesTheOtherSideEnterThenExit) {
  for (bool shotFirst : {true, false}) {
    testkit::TestWorld w(0.02f);
    // Creation order decides which side hears of the contact first.
    SceneObject* shot = nullptr;
    SceneObject* wall = nullptr;
    auto makeShot = [&] {
      shot = w.Create("Shot");
      shot->transform()->setPosition({0, 0, 0});
      auto* rb = shot->AddComponent<RigidBody>();
      rb->setUseGravity(false);
      shot->AddComponent<SphereCollider>()->setRadius(0.2f);
      shot->AddComponent<HideOnHit>();
      // The sphere's front starts at x = 0.2 and the wall's face is at 1.5. At 0.2 units per step
      // the gap of 1.3 closes in about seven steps, well within the 20 run below.
      rb->setVelocity({10, 0, 0});
    };
    auto makeWall = [&] {
      wall = w.Create("Wall");
      wall->transform()->setPosition({2, 0, 0});
      wall->AddComponent<BoxCollider>();
    };
    if (shotFirst) {
      makeShot();
      makeWall();
    } else {
      makeWall();
      makeShot();
    }
    auto* log = wall->AddComponent<ContactLog>();
    w.Step(20);
    const std::vector<std::string> expected = {"CollisionEnter:Shot", "CollisionExit:Shot"};
    // The list is compared unfolded, so a stay or a repeated event after the shot has gone would
    // fail the test.
    EXPECT_EQ(log->events, expected) << (shotFirst ? "shot first" : "wall first");
    EXPECT_FALSE(shot->activeSelf());
  }
}

namespace {
// Once armed, gives `target` a contact log from its own stay callback.
class Recruiter : public Component {
 public:
  // Must be set before arming, as the callback uses it without a check.
  SceneObject* target = nullptr;
  bool armed = false;
  void OnCollisionStay(const Collision&) override {
    if (!armed) return;
    // Disarmed before the log is added, so that further stay callbacks do not add another.
    armed = false;
    target->AddComponent<ContactLog>();
  }
};
}  // namespace

TEST_F(PhysicsTest, AListenerAddedByACallbackHearsItsPairLaterInTheSameStepWithContacts) {
  Floor();
  // Pairs come in the order of their colliders' ids, newest first: the box on top meets the quiet
  // box before the recruiter's box meets the floor, and the quiet box meets the floor after that.
  RigidBody* quiet = Box("Quiet", {-3, 0.5f, 0});
  RigidBody* watcher = Box("Watcher", {3, 0.5f, 0});
  // With this order of creation the pairs come as Top and Quiet, Watcher and Floor, Quiet and
  // Floor, and the log is added during the second. If Watcher were created before Quiet, Quiet's
  // floor pair would already be over and the log would hear nothing in that step.
  Box("Top", {-3, 1.5f, 0});
  auto* recruiter = watcher->sceneObject()->AddComponent<Recruiter>();
  recruiter->target = quiet->sceneObject();
  tw.Step(10);
  ASSERT_EQ(quiet->GetComponent<ContactLog>(), nullptr);
  recruiter->armed = true;
  tw.Step(1);
  auto* log = quiet->GetComponent<ContactLog>();
  ASSERT_NE(log, nullptr);
  // Its pair with the box on top was passed over before the log came.
  const std::vector<std::string> expected = {"CollisionStay:Floor"};
  // It is a stay and not an enter: the state belongs to the pair and does not start afresh with a
  // new listener.
  EXPECT_EQ(log->events, expected) << "the box had been touching the floor all along";
  ASSERT_EQ(log->collisions.size(), 1u);
  ASSERT_FALSE(log->collisions.front().contacts.empty());
  for (const ContactPoint& p : log->collisions.front().contacts) {
    EXPECT_NEAR(p.normal.y, 1.f, 1e-3f);
    EXPECT_EQ(p.thisCollider, quiet->GetComponent<Collider>());
  }
}

// Pairs with no one to tell are passed over step after step; a listener given to one of their
// objects between steps hears the very next step, as a pair that has been touching all along.
TEST_F(PhysicsTest, AListenerAddedBetweenStepsHearsTheNextStep) {
  struct Case {
    const char* where;
    bool onChild;  // the collider on a child of the body's object, the listener on the body's
  };
  const Case cases[] = {{"on the box itself", false}, {"on the object of the body the collider sits under", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    testkit::TestWorld w;
    SceneObject* floor = w.Create("Floor");
    floor->transform()->setPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->setSize({20, 1, 20});
    SceneObject* box = w.Create("Box");
    box->transform()->setPosition({0, 0.5f, 0});
    box->AddComponent<RigidBody>();
    // The collider goes on this object, either the box itself or a child that belongs to the box's
    // body.
    SceneObject* shape = box;
    if (c.onChild) {
      shape = w.Create("Shape", box->transform());
      shape->transform()->setLocalPosition({0, 0, 0});
    }
    shape->AddComponent<BoxCollider>();
    w.Step(10);
    // In the child case the log and the collider sit on different objects, so the event has to
    // find its way from the collider to its body's object.
    auto* log = box->AddComponent<ContactLog>();
    w.Step(1);
    const std::vector<std::string> expected = {"CollisionStay:Floor"};
    EXPECT_EQ(log->events, expected);
  }
}

TEST_F(PhysicsTest, ManyRestingBoxesEachHearOneEnterThenOnlyStays) {
  Floor();
  // Enough objects that the colliders' ids differ in more than their lowest byte.
  std::vector<ContactLog*> logs;
  for (int i = 0; i < 100; ++i) {
    // This makes a 10 by 10 grid with x and z from -9 to 9. Unit boxes 2 apart do not touch each
    // other, and the floor reaches 20 units each way, so the floor is the one thing a box can
    // meet.
    RigidBody* b = Box("Box" + std::to_string(i), {(i % 10) * 2.f - 9, 0.5f, (i / 10) * 2.f - 9});
    logs.push_back(b->sceneObject()->AddComponent<ContactLog>());
  }
  tw.Step(20);
  const std::vector<std::string> expected = {"CollisionEnter:Floor", "CollisionStay:Floor"};
  for (size_t i = 0; i < logs.size(); ++i) {
    EXPECT_EQ(Folded(logs[i]->events), expected) << "box " << i;
    // The boxes start with their undersides at y = 0 and touch from the first step, so 20 steps
    // give one enter and 19 stays. A single missed step would show.
    EXPECT_EQ(logs[i]->Count("CollisionStay:Floor"), 19) << "box " << i;
  }
}

}  // namespace physics_test
