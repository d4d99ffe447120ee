/*
 * Loads the rope sandbox scene, runs it for a few seconds, renders it into a hidden window and
 * checks the pixels where the hose should be. Physics and rendering reach the rope through links
 * that are installed before the scene loads. Machines without a usable GL skip the test.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/assets/asset_database.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/register.h"
#include "platform/rope/physics_link.h"
#include "platform/rope/render_link.h"
#include "platform/rope/sandbox.h"
#include "platform/window/window.h"
#include "tests/testkit/test_world.h"

using namespace platform;

namespace {

class RopeSandboxPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    WindowOptions o;
    o.hidden = true;
    window = Window::Open(o, error);
    if (!window) GTEST_SKIP() << "no GL window: " << error;
    renderer = std::make_unique<GLRenderer>();
    if (!renderer->Init(error)) GTEST_SKIP() << "no usable GL: " << error;
    RegisterPhysicsTypes();
    RegisterRenderTypes();
    RegisterRopeSandboxTypes();
    LinkRopeToPhysics();
    LinkRopeToRenderer();
    AssetDatabase::get().Clear();
    AssetDatabase::get().setRoot(testkit::AssetDir());
    tw = std::make_unique<testkit::TestWorld>(0.02f);
    AssetDatabase::get().InstallSceneBuilder(tw->world());
    tw->world().LoadScene("RopeSandbox");
    ASSERT_EQ(tw->world().lastLoadError(), "");
  }
  // GoogleTest calls this even when SetUp skipped, so some pointers may be null, which reset
  // allows. The world goes first, and the renderer before the window whose GL context it uses. The
  // three static hooks are cleared so that nothing stays installed for later tests.
  void TearDown() override {
    tw.reset();
    renderer.reset();
    window.reset();
    AssetDatabase::get().Clear();
    RopeCollider::SetColliderReader(nullptr);
    RopeRigidBody::SetBodyReader(nullptr);
    RopeMeshRenderer::SetMeshSink(nullptr);
  }

  std::unique_ptr<Window> window;
  std::unique_ptr<GLRenderer> renderer;
  std::unique_ptr<testkit::TestWorld> tw;
};

TEST_F(RopeSandboxPicture, HoseIsDrawnAlongItsParticles) {
  tw->StepSeconds(4.5f);  // the runner waits at its far end, the hose across the box
  renderer->Render(tw->world(), window->width(), window->height());
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(renderer->ReadPixels(px, w, h));
  if (const char* out = std::getenv("HEIST_VISUAL_OUT")) {
    std::string error;
    renderer->WriteScreenshot(std::string(out) + "/rope_sandbox.png", error);
  }
  auto* hose = tw->world().FindFirst<Rope>();
  ASSERT_NE(hose, nullptr);
  // Samples along the hose show its red, not the grey ground or the blue box.
  int red = 0, samples = 0;
  // Rounding in the float steps decides whether 0.8 itself is reached, so the samples are counted
  // rather than assumed.
  for (float mu = 0.2f; mu <= 0.8f; mu += 0.1f) {
    const RopeSection s = hose->GetComponent<RopePathSmoother>()->GetSectionAt(mu);
    const Vec3 sp = Camera::main()->WorldToScreenPoint(hose->transform()->TransformPoint(s.position));
    const int x = std::clamp(static_cast<int>(sp.x), 0, w - 1);
    // Screen y counts from the bottom and picture rows from the top, hence the flip. Clamping
    // keeps the index inside the buffer.
    const int y = std::clamp(h - 1 - static_cast<int>(sp.y), 0, h - 1);
    const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
    ++samples;
    if (p[0] > p[1] + 40 && p[0] > p[2] + 40) ++red;
  }
  // One miss is allowed.
  EXPECT_GE(red, samples - 1) << red << " of " << samples << " samples along the hose are red";
}

}  // namespace
