// The sandbox scene played headless: bodies fall and rest, an agent walks round a wall,
// and the hose laid from the hydrant follows the player as he runs off.
#include <gtest/gtest.h>

#include "app/registration.h"
#include "app/sandbox/rope_sandbox.h"
#include "platform/core/application.h"
#include "platform/physics/physics.h"
#include "platform/rope/rope.h"
#include "tests/testkit/test_world.h"

using namespace platform;

namespace {
// Loads the full Sandbox scene afresh for each test. Members are destroyed in reverse order, so
// the world goes before the data folder it was given.
struct SandboxScene : ::testing::Test {
  testkit::TempDir data;
  testkit::TestWorld w;
  void SetUp() override {
    // Types, scene builder and modules are all in place before LoadScene builds the objects.
    app::RegisterAllTypes();
    Application::setPersistentDataPath(data.path());
    auto& db = AssetDatabase::get();
    db.setRoot(testkit::AssetDir());
    db.InstallSceneBuilder(w.world());
    app::InstallModules(w.world());
    w->LoadScene("Sandbox");
  }
};
}  // namespace

TEST_F(SandboxScene, CratesFallAndComeToRestOnTheGround) {
  w.StepSeconds(6);
  for (const char* name : {"Crate 1", "Crate 2", "Crate 3"}) {
    SceneObject* crate = w->FindByName(name);
    ASSERT_NE(crate, nullptr) << name;
    const Vec3 p = crate->transform()->position();
    EXPECT_GT(p.y, 0.4f) << name << " went through the ground";
    EXPECT_LT(p.y, 3.f) << name << " did not fall";
    EXPECT_LT(glm::length(crate->GetComponent<RigidBody>()->velocity()), 0.05f) << name << " still moving";
  }
}

TEST_F(SandboxScene, TheWalkerGoesRoundTheWallToItsGoal) {
  SceneObject* walker = w->FindByName("Walker");
  SceneObject* goal = w->FindByName("Goal");
  ASSERT_NE(walker, nullptr);
  ASSERT_NE(goal, nullptr);
  // Starts far above any real distance, so the first sample near the wall replaces it.
  float minAbsX = 1e9f;
  for (int i = 0; i < 60 * 10; ++i) {
    w.Step();
    const Vec3 p = walker->transform()->position();
    // The wall spans x -10.5..-5.5 at z 1: crossing z 1 means going round an end of it.
    if (std::abs(p.z - 1.f) < 0.6f) minAbsX = std::min(minAbsX, std::abs(p.x + 8.f));
  }
  const Vec3 end = walker->transform()->position();
  // The walker's height is replaced by zero, so its own height above the ground doesn't count as
  // distance from the goal.
  EXPECT_LT(glm::length(Vec3(end.x, 0, end.z) - goal->transform()->position()), 0.3f);
  EXPECT_GT(minAbsX, 2.5f) << "the walker passed through the wall";
}

TEST_F(SandboxScene, TheHoseIsLaidAndLengthensAsThePlayerRunsAway) {
  auto* hose = w->FindFirst<sandbox::RopeSandboxHose>();
  auto* rope = w->FindFirst<Rope>();
  ASSERT_NE(hose, nullptr);
  ASSERT_NE(rope, nullptr);
  ASSERT_TRUE(w.StepUntil([&] { return hose->laid(); }, 600));
  const float laid = rope->restLength();
  SceneObject* player = w->FindByName("Player");
  for (int i = 0; i < 120; ++i) {
    // 120 steps of 0.1 add up to 12 along both x and z, about 17 in a straight line.
    player->transform()->Translate({0.1f, 0, 0.1f}, true);
    w.Step();
  }
  const float far = rope->restLength();
  EXPECT_GT(far, laid + 5.f) << "the hose kept up with the player";
  for (int i = 0; i < 240; ++i) {
    // Half the pace for twice the steps, 240 times 0.05, undoes the same 12 along each axis.
    player->transform()->Translate({-0.05f, 0, -0.05f}, true);
    w.Step();
  }
  // Gives the hose time to finish drawing in after the player stops.
  w.StepSeconds(3);
  EXPECT_LT(rope->restLength(), far - 3.f) << "the hose shortened as the player came back";
}
