// The scene-tools sandbox played headless with a scripted pointer: a crate dragged onto the
// pad switches the camera to the view from above through the pad's authored actions, and
// dragged off again switches it back.
#include <gtest/gtest.h>

#include "app/registration.h"
#include "app/sandbox/tools_sandbox.h"
#include "game/camera/controller_virtual_cameras.h"
#include "platform/core/application.h"
#include "platform/input/input.h"
#include "platform/core/screen.h"
#include "platform/render/camera.h"
#include "tests/testkit/test_world.h"

using namespace platform;

namespace {

struct ToolsScene : ::testing::Test {
  testkit::TempDir data;
  testkit::TestWorld w;
  void SetUp() override {
    app::RegisterAllTypes();
    Input::Reset();
    Screen::SetSize(540, 960);
    Application::setPersistentDataPath(data.path());
    auto& db = AssetDatabase::get();
    db.setRoot(testkit::AssetDir());
    db.InstallSceneBuilder(w.world());
    app::InstallModules(w.world());
    w->LoadScene("ToolsSandbox");
  }
  void TearDown() override { Input::Reset(); }
  // The pointer pressed at `from`, glided to `to` over 30 frames, held still, released.
  void Drag(Vec2 from, Vec2 to) {
    auto frame = [this](bool down, Vec2 p) {
      Input::BeginFrame();
      Input::SetPointer(down, p);
      w.Step();
    };
    frame(true, from);
    for (int i = 1; i <= 30; ++i) frame(true, from + (to - from) * (static_cast<float>(i) / 30.f));
    for (int i = 0; i < 5; ++i) frame(true, to);
    frame(false, to);
  }
  Vec2 OnScreen(const char* object) {
    const Vec3 p = Camera::main()->WorldToScreenPoint(w->FindByName(object)->transform()->position());
    return {p.x, p.y};
  }
  std::string CurrentView() {
    auto* c = w->FindFirst<engine::camera::ControllerVirtualCameras>();
    auto* v = c ? c->_camerasInfo->GetCurrentCameraView() : nullptr;
    return v ? v->tag() : "";
  }
};

TEST_F(ToolsScene, DraggingACrateOntoThePadSwitchesTheViewAndOffAgainSwitchesBack) {
  w.Step(10);
  EXPECT_EQ(CurrentView(), "Play");
  EXPECT_EQ(w.log().Count(LogLevel::Warning), 0) << "an authored action was refused";
  const Vec2 crate = OnScreen("Crate A");
  Vec3 pad3 = Camera::main()->WorldToScreenPoint(w->FindByName("Lookout Pad")->transform()->position() +
                                                  Vec3(0, 0.5f, 0));
  const Vec2 pad{pad3.x, pad3.y};
  Drag(crate, pad);
  w.Step(20);
  const Vec3 at = w->FindByName("Crate A")->transform()->position();
  const Vec3 padAt = w->FindByName("Lookout Pad")->transform()->position();
  EXPECT_LT(std::abs(at.x - padAt.x), 1.f) << at.x;
  EXPECT_LT(std::abs(at.z - padAt.z), 1.f) << at.z;
  EXPECT_EQ(CurrentView(), "Top");
  w.Step(60);
  EXPECT_EQ(w->FindFirst<CameraBrain>()->activeRig()->sceneObject()->name(), "Top Rig");

  // And away again, in the view from above.
  const Vec2 from = OnScreen("Crate A");
  Drag(from, {100, 200});
  w.Step(20);
  EXPECT_EQ(CurrentView(), "Play");
  EXPECT_FALSE(w->FindFirst<sandbox::TagDragger>()->dragged());
}

}  // namespace
