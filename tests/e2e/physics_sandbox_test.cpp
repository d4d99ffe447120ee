/*
 * Steps a physics and navigation scene headless, then checks where its moving objects ended up.
 * The walker is watched on every step because its route matters, while the fallen bodies are
 * judged only at the end. The database root is put back afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/assets/asset_database.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"
#include "tests/testkit/test_world.h"

namespace {

using namespace platform;

// The sandbox scene run headless: crates and a ball fall onto the floor, the walker goes round the wall.
TEST(PhysicsSandbox, BodiesLandOnTheFloorAndTheWalkerGoesRoundTheWall) {
  RegisterPhysicsTypes();
  RegisterNavTypes();
  auto& db = AssetDatabase::get();
  const auto oldRoot = db.root();
  db.setRoot(testkit::AssetDir());
  {
    // The inner block destroys the world before the database is cleared.
    testkit::TestWorld tw;
    db.InstallSceneBuilder(tw.world());
    tw->LoadScene("PhysicsSandbox");
    ASSERT_TRUE(NavWorld::Of(tw.world()).hasMesh());
    SceneObject* walker = tw->FindByName("Walker");
    ASSERT_NE(walker, nullptr);
    bool crossed = false;
    for (int i = 0; i < 8 * 60; ++i) {
      tw.Step(1);
      const Vec3 p = walker->transform()->position();
      // Once set, the flag stays set. A walker at x 0.2, z 3 sets it; at x 0.2, z 5.5 it is past
      // the wall's end.
      crossed = crossed || (std::abs(p.x) < 0.5f && std::abs(p.z) < 5.f);
    }
    EXPECT_FALSE(crossed) << "the walker never cut through the wall";
    EXPECT_LT(glm::distance(walker->transform()->position(), Vec3(5, 0, 0)), 0.3f);
    struct Case {
      const char* name;
      float restingY;
    } cases[] = {{"Crate 1", 0.5f}, {"Crate 2", 0.5f}, {"Ball", 0.5f}};
    for (const auto& c : cases) {
      SceneObject* o = tw->FindByName(c.name);
      ASSERT_NE(o, nullptr) << c.name;
      EXPECT_NEAR(o->transform()->position().y, c.restingY, 0.05f) << c.name;
      // Height alone could match in passing, so the body must also be nearly still.
      EXPECT_LT(glm::length(o->GetComponent<RigidBody>()->velocity()), 0.05f) << c.name;
    }
    EXPECT_EQ(tw.log().Count(LogLevel::Warning), 0);
    EXPECT_EQ(tw.log().Count(LogLevel::Error), 0);
  }
  db.Clear();
  db.setRoot(oldRoot);
}

}  // namespace
