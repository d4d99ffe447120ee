/*
 * Plays the rope scene through one cycle: the hose is laid, pays out as the runner leaves, and is
 * taken in as he returns. The fixture links the rope code to physics and rendering before the
 * scene loads, and the test compares later rest lengths with the one measured when the hose was
 * first laid.
 */
#include <gtest/gtest.h>

#include "app/sandbox/rope_sandbox.h"
#include "app/sandbox/sandbox.h"
#include "platform/assets/asset_database.h"
#include "platform/physics/physics.h"
#include "platform/render/draw_list.h"
#include "platform/render/register.h"
#include "platform/render/renderer.h"
#include "platform/rope/physics/physics_link.h"
#include "platform/rope/render/render_link.h"
#include "tests/testkit/test_world.h"

using namespace platform;

namespace {

struct RopeSandboxScene : ::testing::Test {
  void SetUp() override {
    RegisterPhysicsTypes();
    RegisterRenderTypes();
    sandbox::RegisterSandboxTypes();
    LinkRopeToPhysics();
    LinkRopeToRenderer();
    tw = std::make_unique<testkit::TestWorld>(0.02f);
    db.Clear();
    db.setRoot(testkit::AssetDir());
    db.InstallSceneBuilder(tw->world());
    tw->world().LoadScene("RopeSandbox");
    // A fatal failure here skips the test body, so the tests can use the hose without checking it
    // again.
    ASSERT_EQ(tw->world().lastLoadError(), "");
    hose = tw->world().FindFirst<sandbox::RopeSandboxHose>();
    ASSERT_NE(hose, nullptr);
    rope = hose->GetComponent<Rope>();
  }
  void TearDown() override {
    // The world goes first, while the assets and hooks are still in place. The hooks are static
    // and would otherwise stay set for later tests.
    tw.reset();
    db.Clear();
    RopeCollider::SetColliderReader(nullptr);
    RopeRigidBody::SetBodyReader(nullptr);
    RopeMeshRenderer::SetMeshSink(nullptr);
  }
  std::vector<Vec3> Particles() {
    std::vector<Vec3> out;
    // The rope lists its particles as indices into the solver's shared position array, so each one
    // is looked up there.
    for (int p : rope->ParticlesInOrder()) out.push_back(Vec3(rope->solver()->positions()[static_cast<size_t>(p)]));
    return out;
  }
  AssetDatabase& db = AssetDatabase::get();
  std::unique_ptr<testkit::TestWorld> tw;
  sandbox::RopeSandboxHose* hose = nullptr;
  Rope* rope = nullptr;
};

TEST_F(RopeSandboxScene, HoseLengthensAsTheRunnerLeavesDrapesOverTheBoxAndShortensOnItsWayBack) {
  ASSERT_TRUE(tw->StepUntil([&] { return hose->laid(); }, 30));
  const float laid = rope->restLength();
  EXPECT_NEAR(laid, hose->laidLength(), 0.05f);

  // Out to the far end (about 3.5 s) and waiting there.
  tw->StepSeconds(4.5f);
  const float far = rope->restLength();
  EXPECT_GT(far, laid + 5.f);
  // The measured length must stay within 5% of the rest length: for a rest length of 10, between
  // 9.5 and 10.5.
  EXPECT_NEAR(rope->CalculateLength() / far, 1.f, 0.05f);
  bool onBox = false;
  for (const Vec3& p : Particles()) {
    EXPECT_GE(p.y, 0.08f);  // kept above the ground
    // Accepts a particle with x 0.3 to 1.3, z 0.5 to 1.5 and y 0.85 to 0.95; one is enough.
    if (std::abs(p.x - 0.8f) < 0.5f && std::abs(p.z - 1) < 0.5f && std::abs(p.y - 0.9f) < 0.05f) onBox = true;
  }
  EXPECT_TRUE(onBox) << "the hose should lie across the box's top";
  // Headless frames build no tube; a drawn frame gives the hose one.
  EXPECT_EQ(hose->GetComponent<MeshFilter>(), nullptr);
  DrawList frame;
  CollectDrawList(tw->world(), nullptr, frame);
  ASSERT_NE(hose->GetComponent<MeshFilter>(), nullptr);

  // Back home.
  tw->StepSeconds(5.f);
  EXPECT_LT(rope->restLength(), far - 3.f);
  // The hose may shrink back to its laid length but not below it, bar a small rounding margin.
  EXPECT_GE(rope->restLength(), laid - 1e-3f);
  EXPECT_EQ(tw->log().Count(LogLevel::Error), 0);
  EXPECT_EQ(tw->log().Count(LogLevel::Warning), 0);
}

}  // namespace
