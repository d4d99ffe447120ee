/*
 * Plays the render sandbox scene from scripted pointer input and checks object positions, the
 * camera's projection and the UI's state. Each test hands Load a script, which adds the input
 * player before the scene is loaded, and then steps the world past the script's last frame. Input
 * and Screen are static, so the fixture resets the input before and after a test and sets the
 * screen to 540 x 960, the size the script's pointer positions are written for.
 */
#include <gtest/gtest.h>

#include "app/sandbox/sandbox.h"
#include "app/sandbox/sandbox_panel.h"
#include "platform/assets/asset_database.h"
#include "platform/fx/particles.h"
#include "platform/fx/register.h"
#include "platform/input/input.h"
#include "platform/input/playback.h"
#include "platform/core/screen.h"
#include "platform/render/camera.h"
#include "platform/ui/register.h"
#include "tests/testkit/test_world.h"

using namespace platform;

namespace {

// The render sandbox played headless from a script: nothing is drawn, everything works.
class SandboxScene : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterUITypes();
    RegisterFxTypes();
    sandbox::RegisterSandboxTypes();
    Input::Reset();
    Screen::SetSize(540, 960);
    AssetDatabase::get().setRoot(testkit::AssetDir());
    AssetDatabase::get().InstallSceneBuilder(tw.world());
  }
  void TearDown() override { Input::Reset(); }
  void Load(const std::string& script) {
    tw->AddModule<InputPlayer>(InputScript::Parse(script));
    tw->LoadScene("RenderSandbox");
    ASSERT_EQ(tw->lastLoadError(), "");
  }
  testkit::TestWorld tw;
};

TEST_F(SandboxScene, AScriptedDragRunsTheCapsuleAndTheCameraFollows) {
  Load(R"({"steps": [{"frame": 2, "pointer": [100, 500], "down": true},
                     {"frame": 3, "pointer": [100, 600]},
                     {"frame": 60, "down": false}]})");
  auto* player = tw->FindByName("Player")->transform();
  const Vec3 start = player->position();
  tw.Step(90);
  EXPECT_GT(player->position().z, start.z + 3);  // up the screen is +Z
  // The pointer moves from (100, 500) to (100, 600), straight up, so the run must not drift
  // sideways.
  EXPECT_NEAR(player->position().x, start.x, 1e-3f);
  const Vec3 s = Camera::main()->WorldToScreenPoint(player->position());
  // The middle of a 540 x 960 screen is (270, 480); the height is given more room, 120 pixels
  // against 30.
  EXPECT_NEAR(s.x, 270, 30);
  EXPECT_NEAR(s.y, 480, 120);
  EXPECT_GT(tw->FindFirst<ParticleEffect>()->particleCount(), 0u);
}

TEST_F(SandboxScene, TappingTheButtonCountsAClick) {
  // The button sits at the bottom centre: 520 x 170 reference pixels, 160 up.
  Load(R"({"steps": [{"frame": 2, "pointer": [270, 120], "down": true},
                     {"frame": 3, "down": false}]})");
  // Frame 3 releases the button, so five steps cover the whole tap.
  tw.Step(5);
  auto* panel = tw->FindFirst<sandbox::SandboxPanel>();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->clicks(), 1);
  EXPECT_EQ(panel->_label->text(), "Clicks: 1");
  // The press was the UI's: the capsule did not move.
  EXPECT_NEAR(tw->FindByName("Player")->transform()->position().z, 0, 1e-4f);
}

}  // namespace
