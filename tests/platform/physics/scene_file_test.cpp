/*
 * Checks that physics components take their values from JSON and behave by them in a stepped
 * world, and that malformed mesh data is kept out of the simulation. The first test writes an
 * asset and a scene to a temporary folder, points the shared asset database there, loads the
 * scene, then reads fields, casts a ray and lets a body hang from a joint. The database outlives
 * the test, so its root is saved first and put back at the end. The second test hands bad meshes
 * straight to a collider and counts warnings in the world's log.
 */
#include "platform/assets/asset_database.h"
#include "tests/platform/physics/physics_fixture.h"

namespace physics_test {

// Physics parts written in a scene file come alive with the values written there.
TEST_F(PhysicsTest, PartsAuthoredInASceneFileTakeTheirFields) {
  testkit::TempDir dir;
  // The scene refers to this material as "settings/Ice": the path under the root without
  // ".asset.json".
  dir.Write(
      "settings/Ice.asset.json",
      R"({"type": "PhysicsMaterial", "fields": {"_friction": 0.02, "_bounciness": 0.3, "_frictionCombine": "Minimum"}})");
  dir.Write("scenes/Parts.scene.json", R"({"objects": [
    {"name": "Ground", "components": [
      {"type": "MeshCollider", "fields": {
        "_vertices": [[-5, 0, -5], [5, 0, -5], [5, 0, 5], [-5, 0, 5]],
        "_triangles": [0, 2, 1, 0, 3, 2],
        "_material": {"asset": "settings/Ice"}}}]},
    {"name": "Upper", "position": [0, 5, 0], "components": [
      {"type": "RigidBody", "fields": {"_isKinematic": true, "_constraints": 56}},
      {"type": "CapsuleCollider", "fields": {"_radius": 0.2, "_height": 1.5, "_direction": 0, "_isTrigger": false}}]},
    {"name": "Lower", "position": [0, 4, 0], "components": [
      {"type": "RigidBody", "fields": {"_mass": 3, "_drag": 0.5, "_useGravity": true}},
      {"type": "SphereCollider", "fields": {"_radius": 0.25, "_center": [0, 0.1, 0]}},
      {"type": "ConeTwistJoint", "fields": {"_connectedBody": {"object": "Upper"}, "_anchor": [0, 1, 0],
        "_swingSpan1": 40, "_swingSpan2": 25, "_twistSpan": 10}}]}
  ]})");
  auto& db = AssetDatabase::get();
  const auto oldRoot = db.root();
  db.Clear();
  db.setRoot(dir.path());
  {
    // The inner block ends the world before the database is cleared, so its components are gone
    // before the assets they were loaded with.
    testkit::TestWorld w(0.02f);
    db.InstallSceneBuilder(w.world());
    w->LoadScene("Parts");
    // A failed load has to stop the test here, because the lookups below dereference what they
    // find.
    ASSERT_EQ(w->lastLoadError(), "");
    auto* ground = w->FindByName("Ground")->GetComponent<MeshCollider>();
    ASSERT_NE(ground->material(), nullptr);
    EXPECT_FLOAT_EQ(ground->material()->friction, 0.02f);
    EXPECT_EQ(ground->material()->frictionCombine, CombineMode::Minimum);
    EXPECT_TRUE(ground->inWorld());
    auto* upper = w->FindByName("Upper")->GetComponent<RigidBody>();
    EXPECT_TRUE(upper->isKinematic());
    // The scene gives the constraints as the bare number 56, so this also pins the numeric value
    // of kFreezeRotation.
    EXPECT_EQ(upper->constraints(), kFreezeRotation);
    auto* cap = w->FindByName("Upper")->GetComponent<CapsuleCollider>();
    EXPECT_EQ(cap->direction(), 0);
    EXPECT_FLOAT_EQ(cap->height(), 1.5f);
    auto* lower = w->FindByName("Lower")->GetComponent<RigidBody>();
    EXPECT_FLOAT_EQ(lower->mass(), 3);
    auto* joint = w->FindByName("Lower")->GetComponent<ConeTwistJoint>();
    EXPECT_EQ(joint->connectedBody(), upper);
    EXPECT_FLOAT_EQ(joint->swingSpan1(), 40);
    EXPECT_TRUE(joint->inWorld());
    RaycastHit hit;
    // The ray starts below both hanging bodies and comes down where x equals z, on the edge the
    // two ground triangles share. Their winding, 0-2-1 and 0-3-2, makes the normal point up.
    ASSERT_TRUE(Physics::Raycast({1, 3, 1}, {0, -1, 0}, hit, 10));
    EXPECT_EQ(hit.collider, ground);
    EXPECT_NEAR(hit.point.y, 0.f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.f, 1e-3f);
    w.StepSeconds(2);
    // Lower's anchor is 1 above its centre, at y = 4 + 1 = 5, which is Upper's position. Gravity
    // acts on Lower, so it stays near 4 only if the joint holds.
    EXPECT_NEAR(lower->transform()->position().y, 4.f, 0.05f) << "hangs from the kinematic body above";
    EXPECT_EQ(w.log().Count(LogLevel::Warning), 0);
  }
  db.Clear();
  db.setRoot(oldRoot);
}

TEST_F(PhysicsTest, ABrokenMeshIsRefusedWithOneWarning) {
  struct Case {
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
    // The field name the warning must contain. The cases are an index count that is not a multiple
    // of three, index 7 with only three vertices, and a NaN coordinate.
    const char* field;
  } cases[] = {
      {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1}, "_triangles"},
      {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 7}, "_triangles"},
      {{{0, 0, 0}, {std::nanf(""), 0, 0}, {0, 0, 1}}, {0, 1, 2}, "_vertices"},
  };
  for (const auto& c : cases) {
    testkit::TestWorld w(0.02f);
    auto* mesh = w.Create("Mesh")->AddComponent<MeshCollider>();
    mesh->SetMesh(c.vertices, c.triangles);
    // Several steps show that the refusal is reported once, not again on every step.
    w.Step(3);
    EXPECT_FALSE(mesh->inWorld()) << c.field;
    EXPECT_EQ(w.log().Count(LogLevel::Warning), 1) << c.field;
    EXPECT_TRUE(w.log().Contains(c.field, LogLevel::Warning)) << c.field;
  }
}

}  // namespace physics_test
