/*
 * Asks the world what rays and spheres touch, and checks which colliders answer, how far away and
 * in what order. Further tests cover settings read from a file, a child carried by a falling body,
 * and the velocity of a body that leaves the world and returns. Except in the test with the
 * falling body, the queries run on scenes that have not been stepped, so they depend on queries
 * seeing colliders and transforms as they are at that moment.
 */
#include "tests/platform/physics/physics_fixture.h"

namespace physics_test {

TEST_F(PhysicsTest, ARayFindsAWallWithinItsLimitOnly) {
  struct Case {
    float wallDistance;
    bool hit;
  } cases[] = {{299, true}, {301, false}};
  for (const auto& c : cases) {
    testkit::TestWorld w(0.02f);
    SceneObject* wall = w.Create("Wall");
    // The near face of the wall is `wallDistance` units from the origin along +Z.
    wall->transform()->setPosition({0, 0, c.wallDistance + 0.5f});
    auto* col = wall->AddComponent<BoxCollider>();
    RaycastHit hit;
    EXPECT_EQ(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 300), c.hit) << c.wallDistance;
    if (c.hit) {
      EXPECT_EQ(hit.collider, col);
      EXPECT_NEAR(hit.distance, c.wallDistance, 1e-2f);
      EXPECT_NEAR(hit.point.z, c.wallDistance, 1e-2f);
      EXPECT_NEAR(hit.normal.z, -1.f, 1e-3f);
    }
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1})) << "an endless ray reaches it";
  }
}

// The trigger stands in front of the wall, so the first hit tells whether it was counted. In the
// last case the mask leaves out the wall's layer and the option leaves out the trigger, so nothing
// is left to hit.
TEST_F(PhysicsTest, RaysHonourTheLayerMaskAndTheTriggerOption) {
  BoxCollider* trigger = StaticBox("Zone", {0, 0, 5}, {1, 1, 1}, true);
  BoxCollider* wall = StaticBox("Wall", {0, 0, 10});
  wall->sceneObject()->setLayer(3);
  struct Case {
    int32_t mask;
    TriggerQuery triggers;
    Collider* first;
  } cases[] = {
      {Physics::AllLayers, TriggerQuery::Include, trigger},
      {Physics::AllLayers, TriggerQuery::Ignore, wall},
      {1 << 3, TriggerQuery::Include, wall},
      {1 << 0, TriggerQuery::Ignore, nullptr},
  };
  for (const auto& c : cases) {
    RaycastHit hit;
    const bool any = Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, c.mask, c.triggers);
    // On a miss the hit holds no result to compare, so null stands for it.
    EXPECT_EQ(any ? hit.collider : nullptr, c.first) << c.mask;
  }
  trigger->sceneObject()->SetActive(false);
  EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}).size(), 1u) << "an inactive object is out of the world";
}

// The boxes are created as Far, Near, Middle, so a list in order of creation would fail. The near
// faces are at 3.5, 11.5 and 19.5, all within the limit of 50.
TEST_F(PhysicsTest, RaycastAllListsEveryHitNearestFirst) {
  StaticBox("Far", {0, 0, 20});
  StaticBox("Near", {0, 0, 4});
  RigidBody* body = Box("Middle", {0, 0, 12});
  body->setUseGravity(false);
  auto hits = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 50);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].collider->sceneObject()->name(), "Near");
  EXPECT_EQ(hits[1].collider->sceneObject()->name(), "Middle");
  EXPECT_EQ(hits[1].rigidBody(), body);
  EXPECT_EQ(hits[2].collider->sceneObject()->name(), "Far");
  EXPECT_LT(hits[0].distance, hits[1].distance);
  EXPECT_TRUE(Physics::RaycastAll({0, 0, 0}, {0, 0, -1}, 50).empty());
}

// Near, Zone and OtherLayer each have a face 1.5 units from the origin, so a radius of 2 touches
// them and a radius of 1 touches nothing. Far begins at 7.5.
TEST_F(PhysicsTest, ASphereOverlapReturnsTheCollidersItTouches) {
  BoxCollider* near = StaticBox("Near", {2, 0, 0});
  StaticBox("Far", {8, 0, 0});
  BoxCollider* zone = StaticBox("Zone", {-2, 0, 0}, {1, 1, 1}, true);
  BoxCollider* other = StaticBox("OtherLayer", {0, 2, 0});
  other->sceneObject()->setLayer(5);
  struct Case {
    int32_t mask;
    TriggerQuery triggers;
    std::vector<Collider*> expected;
  } cases[] = {
      {Physics::AllLayers, TriggerQuery::Include, {near, zone, other}},
      {Physics::AllLayers, TriggerQuery::Ignore, {near, other}},
      {1 << 5, TriggerQuery::Include, {other}},
  };
  for (const auto& c : cases) {
    auto found = Physics::OverlapSphere({0, 0, 0}, 2.f, c.mask, c.triggers);
    // Both lists are sorted by address because the test expects no particular order from the
    // query.
    std::sort(found.begin(), found.end());
    auto expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected) << c.mask;
  }
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 1.f).empty());
}

TEST_F(PhysicsTest, PhysicsSettingsReadFromAFile) {
  testkit::TempDir dir;
  dir.Write(
      "settings/PhysicsSettings.asset.json",
      R"({"type": "PhysicsSettings", "fields": {"_gravity": [0, -2, 0], "_ignoredLayerPairs": [{"a": 3, "b": 4}]}})");
  auto& db = AssetDatabase::get();
  // The database is shared by the whole process, so its root is kept here and put back at the end
  // for the tests that follow.
  const auto oldRoot = db.root();
  db.Clear();
  db.setRoot(dir.path());
  // The world is created after the root has changed, so that it picks up the settings from the
  // temporary folder.
  testkit::TestWorld w(0.02f);
  auto& phys = PhysicsWorld::Of(w.world());
  EXPECT_EQ(phys.gravity(), Vec3(0, -2, 0));
  // The file names the pair as 3 and 4; asking for 4 and 3 must give the same answer.
  EXPECT_TRUE(phys.GetIgnoreLayerCollision(4, 3));
  EXPECT_FALSE(phys.GetIgnoreLayerCollision(3, 3));
  // The checks above are EXPECT and not ASSERT, so a failed one still lets the test reach this
  // clean-up.
  db.Clear();
  db.setRoot(oldRoot);
}

}  // namespace physics_test

namespace physics_test {

TEST_F(PhysicsTest, AQueryRightAfterAMoveByCodeSeesTheNewPlace) {
  BoxCollider* box = StaticBox("Box", {0, 0, 5});
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10));
  box->transform()->setPosition({0, 0, -5});
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10))
      << "no step has run, the query still sees the move";
  EXPECT_EQ(Physics::OverlapSphere({0, 0, -5}, 0.2f).size(), 1u);
}

// The rider is kinematic and does not fall by itself; it goes down only because its parent does.
// Its transform and its place in the simulation must agree afterwards.
TEST_F(PhysicsTest, AKinematicChildOfAFallingBodyIsCarriedAlong) {
  RigidBody* body = Box("Body", {0, 10, 0});
  SceneObject* rider = tw.Create("Rider", body->transform());
  rider->transform()->setLocalPosition({3, 0, 0});
  rider->AddComponent<RigidBody>()->setIsKinematic(true);
  rider->AddComponent<BoxCollider>();
  tw.StepSeconds(0.5f);
  const float y = rider->transform()->position().y;
  EXPECT_LT(y, 9.f);
  RaycastHit hit;
  // The rider is 3 units to the side of a body only half a unit wide each way, so a ray straight
  // down at x = 3 meets the rider alone.
  ASSERT_TRUE(Physics::Raycast({3, 20, 0}, {0, -1, 0}, hit, 30, Physics::AllLayers));
  EXPECT_EQ(hit.collider->sceneObject(), rider);
  EXPECT_NEAR(hit.point.y, y + 0.5f, 0.15f) << "the simulation holds the rider where its transform is";
}

// Leaving the world drops the old velocity, but one set while outside is kept. No step runs
// between the return and the check, so the values can be compared exactly.
TEST_F(PhysicsTest, ABodyTakenOutAndBroughtBackStartsAtRest) {
  RigidBody* rb = Box("Body", {0, 10, 0});
  rb->setUseGravity(false);
  rb->setVelocity({4, 0, 0});
  tw.Step(2);
  rb->sceneObject()->SetActive(false);
  rb->sceneObject()->SetActive(true);
  EXPECT_EQ(rb->velocity(), Vec3(0));
  rb->sceneObject()->SetActive(false);
  rb->setVelocity({0, 0, 2});
  rb->sceneObject()->SetActive(true);
  EXPECT_EQ(rb->velocity(), Vec3(0, 0, 2)) << "a velocity set while out of the world is kept for its return";
}

}  // namespace physics_test

namespace physics_test {

// The ray starts at the centre of each shape, so only the wall behind it may be reported. The last
// case repeats this with a collider that belongs to a body.
TEST_F(PhysicsTest, ARayStartingInsideAColliderDoesNotReportIt) {
  struct Case {
    const char* name;
    std::function<Collider*(SceneObject*)> add;
  } cases[] = {
      {"box", [](SceneObject* o) { return o->AddComponent<BoxCollider>(); }},
      {"sphere", [](SceneObject* o) { return o->AddComponent<SphereCollider>(); }},
      {"capsule", [](SceneObject* o) { return o->AddComponent<CapsuleCollider>(); }},
      {"body",
       [](SceneObject* o) {
         o->AddComponent<RigidBody>()->setIsKinematic(true);
         return o->AddComponent<CapsuleCollider>();
       }},
  };
  for (const auto& c : cases) {
    testkit::TestWorld w(0.02f);
    SceneObject* self = w.Create("Self");
    c.add(self);
    SceneObject* wall = w.Create("Wall");
    wall->transform()->setPosition({0, 0, 5});
    auto* wallCol = wall->AddComponent<BoxCollider>();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 20)) << c.name;
    EXPECT_EQ(hit.collider, wallCol) << c.name;
    // The full list is checked too, as the first hit alone would not show the starting collider
    // being listed further down.
    EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 20).size(), 1u) << c.name;
  }
}

}  // namespace physics_test
