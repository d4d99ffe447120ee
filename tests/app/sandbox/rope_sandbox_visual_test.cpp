/*
 * Draws the rope sandbox scene off-screen and checks that the hose appears where its simulated
 * shape says it is. The fixture registers the types and links the rope code to physics and to the
 * renderer before it loads the scene. The test takes points from the path smoother, carries them
 * from the rope's local space to the world and on to the screen, and looks at the colour drawn
 * there.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/sandbox/sandbox.h"
#include "platform/assets/asset_database.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/register.h"
#include "platform/rope/physics/physics_link.h"
#include "platform/rope/render/render_link.h"
#include "platform/rope/rope_types.h"
#include "platform/window/window.h"
#include "tests/testkit/picture.h"

using namespace platform;
using testkit::Pixel;

namespace {

class RopeSandboxPicture : public testkit::PictureTest {
 protected:
  void SetUp() override {
    HEIST_OPEN_GL_OR_SKIP();
    RegisterPhysicsTypes();
    RegisterRenderTypes();
    sandbox::RegisterSandboxTypes();
    LinkRopeToPhysics();
    LinkRopeToRenderer();
    AssetDatabase::get().Clear();
    AssetDatabase::get().setRoot(testkit::AssetDir());
    tw = std::make_unique<testkit::TestWorld>(0.02f);
    AssetDatabase::get().InstallSceneBuilder(tw->world());
    tw->world().LoadScene("RopeSandbox");
    ASSERT_EQ(tw->world().lastLoadError(), "");
  }
  // The reader and sink hooks are static and would carry over into the next test, so they are set
  // back to null once the base class has torn down.
  void TearDown() override {
    PictureTest::TearDown();
    RopeCollider::SetColliderReader(nullptr);
    RopeRigidBody::SetBodyReader(nullptr);
    RopeMeshRenderer::SetMeshSink(nullptr);
  }
};

TEST_F(RopeSandboxPicture, HoseIsDrawnAlongItsParticles) {
  tw->StepSeconds(4.5f);  // the runner waits at its far end, the hose across the box
  Draw();
  if (const char* out = std::getenv("HEIST_VISUAL_OUT")) {
    std::string error;
    renderer->WriteScreenshot(std::string(out) + "/rope_sandbox.png", error);
  }
  auto* hose = tw->world().FindFirst<Rope>();
  ASSERT_NE(hose, nullptr);
  // Samples along the hose show its red, not the grey ground or the blue box.
  int red = 0, samples = 0;
  // Both ends of the hose are left out. Adding 0.1f repeatedly is inexact, so whether 0.8 itself
  // is reached depends on rounding; the samples are therefore counted, not assumed.
  for (float mu = 0.2f; mu <= 0.8f; mu += 0.1f) {
    const RopeSection s = hose->GetComponent<RopePathSmoother>()->GetSectionAt(mu);
    const Vec3 sp = Camera::main()->WorldToScreenPoint(hose->transform()->TransformPoint(s.position));
    const Pixel p = At(Vec2(sp));
    ++samples;
    // Red must lead both other channels by more than 40, which rules out grey, where the three are
    // about equal.
    if (p.r > p.g + 40 && p.r > p.b + 40) ++red;
  }
  EXPECT_GE(red, samples - 1) << red << " of " << samples << " samples along the hose are red";
}

}  // namespace
