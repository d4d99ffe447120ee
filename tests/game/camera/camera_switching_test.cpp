/*
 * Checks switching between virtual cameras by tag, first on a bare manager and then through the
 * scene component that fills it. A switch turns off the rig of the current view, looks up the tag
 * among the registered views and turns the found rig on, so the tests read activeSelf on the rigs
 * after a call. The manager works on pointers to views held elsewhere, which makes the lifetime of
 * those views part of the setup. Disabling the component or calling Deinitialize clears both the
 * list and the current view.
 */
#include <gtest/gtest.h>

#include "game/camera/controller_virtual_cameras.h"
#include "game/camera/virtual_cameras_manager.h"
#include "platform/render/camera.h"
#include "tests/testkit/test_world.h"

using namespace engine::camera;
using platform::VirtualCamera;

namespace {

// Three rigs, all active as the scene made them, and a manager holding a view of each.
class Switching : public ::testing::Test {
 protected:
  // The rig sits alone on its own scene object, so switching that object on or off affects no
  // other rig.
  VirtualCamera* Rig(const char* name) { return tw.Create(name)->AddComponent<VirtualCamera>(); }
  bool On(VirtualCamera* rig) { return rig->sceneObject()->activeSelf(); }
  void SetUp() override {
    play = Rig("Play");
    leave = Rig("Leave");
    menu = Rig("Menu");
    views.emplace_back("Play", play);
    views.emplace_back("Leave", leave);
    views.emplace_back("Menu", menu);
    // Later checks compare the manager's current view with &views[1], so it keeps addresses into
    // this vector. The views must be in place before this call, since growing the vector
    // afterwards could move them.
    manager.AddCameraView(views);
  }
  // Members are destroyed in reverse order, so the world outlives the views and the manager that
  // point at its rigs.
  testkit::TestWorld tw;
  VirtualCamera *play = nullptr, *leave = nullptr, *menu = nullptr;
  std::vector<CameraView> views;
  VirtualCamerasManager manager;
};

TEST_F(Switching, AViewMadeWithARigStartsOffAndOneWithoutStaysEmpty) {
  EXPECT_FALSE(On(play));
  // The rig is off here, yet isEnable is true: it tells whether the view has a rig, not whether
  // the rig is showing.
  EXPECT_TRUE(views[0].isEnable());
  EXPECT_EQ(views[0].tag(), "Play");
  CameraView empty("Nothing", nullptr);
  EXPECT_FALSE(empty.isEnable());
  // Without a rig the view does not keep the tag it was given, and one error is logged.
  EXPECT_EQ(empty.tag(), "");
  EXPECT_EQ(tw.log().Count(platform::LogLevel::Error), 1);
}

TEST_F(Switching, SwitchingByTagLeavesOnlyTheNewRigOn) {
  EXPECT_TRUE(manager.SwitchTo("Play"));
  EXPECT_TRUE(On(play));
  EXPECT_TRUE(manager.SwitchTo("Leave"));
  EXPECT_FALSE(On(play));
  EXPECT_TRUE(On(leave));
  EXPECT_FALSE(On(menu));
  EXPECT_EQ(manager.GetCurrentCameraView(), &views[1]);
  EXPECT_EQ(manager.GetVirtualCamera(), leave);
}

TEST_F(Switching, AnUnknownTagTurnsTheCurrentViewOffAndLeavesNone) {
  manager.SwitchTo("Play");
  // The old view goes off even though the lookup fails, so the switch does not fall back to Play.
  EXPECT_FALSE(manager.SwitchTo("Nowhere"));
  EXPECT_FALSE(On(play));
  EXPECT_FALSE(On(leave));
  EXPECT_EQ(manager.GetCurrentCameraView(), nullptr);
  EXPECT_EQ(manager.GetVirtualCamera(), nullptr);
}

TEST_F(Switching, AViewWhoseRigWasDestroyedBecomesCurrentButTheSwitchFails) {
  manager.SwitchTo("Play");
  // The view stays registered after its rig is gone, so the tag is still found and the view
  // becomes current. The result is false because there is no rig to turn on.
  tw->DestroyImmediate(leave->sceneObject());
  EXPECT_FALSE(manager.SwitchTo("Leave"));
  EXPECT_FALSE(On(play));
  EXPECT_EQ(manager.GetCurrentCameraView(), &views[1]);
  EXPECT_EQ(manager.GetVirtualCamera(), nullptr);
  // Leaving the broken view does not trip over its missing rig.
  EXPECT_TRUE(manager.SwitchTo("Menu"));
  EXPECT_TRUE(On(menu));
}

TEST_F(Switching, SwitchingToTheCurrentViewTurnsItOffAndOnAgain) {
  manager.SwitchTo("Play");
  // The rig is on both before and after the second switch, so the activation number is what
  // reveals the off and on between.
  const uint64_t before = play->activation();
  EXPECT_TRUE(manager.SwitchTo("Play"));
  EXPECT_TRUE(On(play));
  // Off and on again: the rig was activated anew, so the camera brain takes it as the latest.
  EXPECT_GT(play->activation(), before);
}

TEST_F(Switching, TheFirstViewWithATagWins) {
  auto* other = Rig("OtherPlay");
  CameraView second("Play", other);
  manager.AddCameraView(&second);
  EXPECT_EQ(manager.FindCameraView("Play"), &views[0]);
  EXPECT_EQ(manager.FindCameraView("None"), nullptr);
}

TEST_F(Switching, AddAndSwitch) {
  manager.SwitchTo("Menu");
  auto* extra = Rig("Extra");
  CameraView view("Extra", extra);
  // The manager now refers to this local view, which has to stay alive while the manager is used.
  manager.AddCameraViewAndSwitch(&view);
  EXPECT_TRUE(On(extra));
  EXPECT_FALSE(On(menu));
  EXPECT_EQ(manager.views().size(), 4u);
}

TEST_F(Switching, FollowAndLookAtReachTheRigOnlyWhenThereIsOne) {
  auto* target = tw.Create("Target")->transform();
  auto* focus = tw.Create("Focus")->transform();
  EXPECT_FALSE(manager.SetFollow(target));  // no current view yet
  manager.SwitchTo("Play");
  EXPECT_TRUE(manager.SetFollow(target));
  EXPECT_TRUE(manager.SetLookAt(focus));
  EXPECT_EQ(play->follow(), target);
  EXPECT_EQ(play->lookAt(), focus);
  // A tag reaches a view that is not current: Menu gets the target while Play stays the current
  // view.
  EXPECT_TRUE(manager.SetFollow(focus, "Menu"));
  EXPECT_EQ(menu->follow(), focus);
  EXPECT_FALSE(manager.SetLookAt(focus, "Nowhere"));
  EXPECT_FALSE(VirtualCamerasManager::SetFollow(target, nullptr));
  tw->DestroyImmediate(leave->sceneObject());
  EXPECT_FALSE(manager.SetFollow(target, "Leave"));
  EXPECT_FALSE(manager.SetLookAt(target, "Leave"));
}

TEST_F(Switching, DeinitializeForgetsEverything) {
  manager.SwitchTo("Play");
  manager.Deinitialize();
  EXPECT_EQ(manager.GetCurrentCameraView(), nullptr);
  EXPECT_TRUE(manager.views().empty());
  EXPECT_FALSE(manager.SwitchTo("Play"));
  EXPECT_TRUE(On(play));  // forgotten, so not turned off
}

// A scene's controller with two views, the rigs active as authored.
class Controller : public ::testing::Test {
 protected:
  void SetUp() override {
    play = tw.Create("Play")->AddComponent<VirtualCamera>();
    leave = tw.Create("Leave")->AddComponent<VirtualCamera>();
    auto* o = tw.Create("Cameras");
    // The object is inactive before the component is added, so the enabling work waits until the
    // manager, default tag and views below are set.
    o->SetActive(false);
    controller = o->AddComponent<ControllerVirtualCameras>();
    controller->_camerasInfo = &manager;
    controller->_defaultSwitch = "Play";
    // Filling the fields directly bypasses the constructor that turns a rig off, so both rigs are
    // still on when a test begins.
    CameraView a;
    a._tag = "Play";
    a._virtualCamera = play;
    CameraView b;
    b._tag = "Leave";
    b._virtualCamera = leave;
    controller->_views = {a, b};
  }
  bool On(VirtualCamera* rig) { return rig->sceneObject()->activeSelf(); }
  testkit::TestWorld tw;
  VirtualCamerasManager manager;
  VirtualCamera *play = nullptr, *leave = nullptr;
  ControllerVirtualCameras* controller = nullptr;
};

TEST_F(Controller, EnablingRegistersTheViewsAndSwitchesToTheDefault) {
  controller->sceneObject()->SetActive(true);
  EXPECT_EQ(manager.views().size(), 2u);
  ASSERT_NE(manager.GetCurrentCameraView(), nullptr);
  EXPECT_EQ(manager.GetCurrentCameraView()->tag(), "Play");
  EXPECT_TRUE(On(play));
  // The start switch turns off only a previous current view: the other rig stays as authored.
  EXPECT_TRUE(On(leave));
  // Play is current by now, so this switch does turn it off.
  EXPECT_TRUE(manager.SwitchTo("Leave"));
  EXPECT_FALSE(On(play));
}

TEST_F(Controller, DisablingForgetsTheViewsAndEnablingAgainStartsOver) {
  controller->sceneObject()->SetActive(true);
  manager.SwitchTo("Leave");
  controller->setEnabled(false);
  EXPECT_TRUE(manager.views().empty());
  EXPECT_EQ(manager.GetCurrentCameraView(), nullptr);
  controller->setEnabled(true);
  EXPECT_EQ(manager.views().size(), 2u);
  // Leave was current before the disabling; enabling goes back to the default tag instead of
  // resuming it.
  EXPECT_EQ(manager.GetCurrentCameraView()->tag(), "Play");
  EXPECT_TRUE(On(play));
}

TEST_F(Controller, TheSwitchOperationWorksByName) {
  controller->sceneObject()->SetActive(true);
  EXPECT_TRUE(controller->sceneObject()->SendMessage("SwitchTo", platform::OperationArg::Of("Leave")));
  EXPECT_TRUE(On(leave));
  EXPECT_FALSE(On(play));
}

TEST_F(Controller, ValidateLeavesOnlyTheDefaultViewOn) {
  // The controller's object is still inactive, so this works without the views being registered.
  controller->Validate();
  EXPECT_TRUE(On(play));
  EXPECT_FALSE(On(leave));
  controller->_defaultSwitch = "Missing";
  // With no match for the default tag, Play goes off as well and the missing tag is logged.
  controller->Validate();
  EXPECT_FALSE(On(play));
  EXPECT_TRUE(tw.log().Contains("no view is tagged \"Missing\""));
}

}  // namespace
