/*
 * Drives a scripted pointer through frames and checks what ControllerInputs reports: the phase of
 * the button, the answer for each phase, and whether a press is kept out because it lies over the
 * UI. The switch and the default raycaster are static state, so the fixture resets them and Input
 * around each test. A test feeds a frame and then queries; the phase depends on the frame before
 * as well, so the order of frames matters. A raycaster with one button rectangle plays the UI, and
 * the pointer's position decides whether it is hit.
 */
#include <gtest/gtest.h>

#include "game/input/controller_inputs.h"
#include "platform/input/input.h"
#include "tests/game/input/rect_raycaster.h"
#include "tests/testkit/test_world.h"

using engine::input::ControllerInputs;
using engine::input::MouseStatue;
using platform::Input;
using platform::Vec2;

namespace {

// Press and Hold feed the same held pointer; they name what the frame should mean given the one
// before it.
enum class Pointer { None, Press, Hold, Release };

class Inputs : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::Reset();
    ControllerInputs::Reset();
    ui = world.Create("Canvas")->AddComponent<controlstest::RectRaycaster>();
    button = world.Create("Button");
    // Holds the default pointer position (150, 150), while (10, 10) and (300, 300) used below lie
    // outside it.
    ui->entries.push_back({100, 100, 200, 200, button});
  }
  void TearDown() override {
    Input::Reset();
    ControllerInputs::Reset();
  }
  // One frame of the scripted pointer at `at`.
  void Feed(Pointer p, Vec2 at = {150, 150}) {
    // Must come before SetPointer: it closes the previous frame, so a pointer still held reads as
    // Idle and not as Down again.
    Input::BeginFrame();
    switch (p) {
      case Pointer::None: Input::SetPointer(false, at); break;
      case Pointer::Press:
      case Pointer::Hold: Input::SetPointer(true, at); break;
      case Pointer::Release: Input::SetPointer(false, at); break;
    }
  }
  testkit::TestWorld world;
  controlstest::RectRaycaster* ui = nullptr;
  platform::SceneObject* button = nullptr;
};

struct FrameRow {
  Pointer pointer;
  MouseStatue state;
  bool onMouse, idle, down, up;
};

TEST_F(Inputs, APressHoldReleaseFrameByFrame) {
  // The columns are not exclusive: on the press frame the state is Down, yet asking for Idle is
  // true too, since Idle asks whether the button is held. On release Idle is false while the plain
  // query is still true.
  const FrameRow rows[] = {
      {Pointer::None, MouseStatue::Non, false, false, false, false},
      {Pointer::Press, MouseStatue::Down, true, true, true, false},
      {Pointer::Hold, MouseStatue::Idle, true, true, false, false},
      {Pointer::Hold, MouseStatue::Idle, true, true, false, false},
      {Pointer::Release, MouseStatue::Up, true, false, false, true},
      {Pointer::None, MouseStatue::Non, false, false, false, false},
  };
  // Sets the switch without Initialize, so there is no default raycaster and the overloads that
  // need one get `ui` passed in.
  ControllerInputs::s_EnableInputs = true;
  int frame = 0;
  for (const auto& r : rows) {
    Feed(r.pointer, {10, 10});
    SCOPED_TRACE("frame " + std::to_string(frame++));
    EXPECT_EQ(ControllerInputs::GetMouseState(), r.state);
    EXPECT_EQ(ControllerInputs::OnMouse(), r.onMouse);
    EXPECT_EQ(ControllerInputs::OnMouse(MouseStatue::Idle), r.idle);
    EXPECT_EQ(ControllerInputs::OnMouse(MouseStatue::Down), r.down);
    EXPECT_EQ(ControllerInputs::OnMouse(MouseStatue::Up), r.up);
    // Non is answered with false even in frames whose state is Non, and so is a value outside the
    // enum.
    EXPECT_FALSE(ControllerInputs::OnMouse(MouseStatue::Non));
    EXPECT_FALSE(ControllerInputs::OnMouse(static_cast<MouseStatue>(7)));
    EXPECT_FALSE(ControllerInputs::OnMouse(MouseStatue::Non, true, ui));
    // Away from the UI the UI-aware overloads answer as the plain ones.
    EXPECT_EQ(ControllerInputs::OnMouse(false, ui), r.onMouse);
    EXPECT_EQ(ControllerInputs::OnMouse(MouseStatue::Down, false, ui), r.down);
  }
}

TEST_F(Inputs, WithTheSwitchOffNothingIsReportedButTheUITestStillAnswers) {
  ControllerInputs::Initialize(ui, false);
  for (Pointer p : {Pointer::Press, Pointer::Hold, Pointer::Release}) {
    Feed(p);
    EXPECT_EQ(ControllerInputs::GetMouseState(), MouseStatue::Non);
    EXPECT_FALSE(ControllerInputs::OnMouse());
    for (MouseStatue m : {MouseStatue::Idle, MouseStatue::Down, MouseStatue::Up}) {
      EXPECT_FALSE(ControllerInputs::OnMouse(m));
      EXPECT_FALSE(ControllerInputs::OnMouse(m, true));
    }
    EXPECT_FALSE(ControllerInputs::OnMouse(true));
    EXPECT_TRUE(ControllerInputs::IsRaycastedUI());
  }
}

TEST_F(Inputs, APressOverTheUIIsKeptOutUnlessPassedThrough) {
  ControllerInputs::Initialize(ui, true);
  struct Row {
    Pointer pointer;
    MouseStatue type;
    bool passThrough;
    bool expected;
  };
  const Row rows[] = {
      {Pointer::Press, MouseStatue::Down, false, false},
      {Pointer::Press, MouseStatue::Down, true, true},
      {Pointer::Press, MouseStatue::Idle, false, true},  // the UI test is for Down alone
      {Pointer::Hold, MouseStatue::Idle, false, true},
      {Pointer::Release, MouseStatue::Up, false, true},
  };
  for (const auto& r : rows) {
    Input::Reset();
    // Replays the frames that lead up to the wanted phase: a Hold row feeds Press, Hold, and a
    // Release row feeds Press, Hold, Release.
    if (r.pointer != Pointer::Press) Feed(Pointer::Press);
    if (r.pointer == Pointer::Release) Feed(Pointer::Hold);
    Feed(r.pointer);
    EXPECT_EQ(ControllerInputs::OnMouse(r.type, r.passThrough), r.expected)
        << static_cast<int>(r.pointer) << " " << static_cast<int>(r.type) << " " << r.passThrough;
  }
  Input::Reset();
  Feed(Pointer::Press);
  EXPECT_FALSE(ControllerInputs::OnMouse(false)) << "any phase over the UI, without pass-through";
  EXPECT_TRUE(ControllerInputs::OnMouse(true));
  Input::Reset();
  Feed(Pointer::Press, {300, 300});
  EXPECT_TRUE(ControllerInputs::OnMouse(MouseStatue::Down, false)) << "a press beside the UI";
  EXPECT_TRUE(ControllerInputs::OnMouse(false));
}

TEST_F(Inputs, AGivenRaycasterWinsOverTheDefault) {
  auto* empty = world.Create("Other")->AddComponent<controlstest::RectRaycaster>();
  ControllerInputs::Initialize(ui, true);
  Feed(Pointer::Press);
  EXPECT_TRUE(ControllerInputs::IsRaycastedUI());
  EXPECT_FALSE(ControllerInputs::IsRaycastedUI(empty));
  EXPECT_TRUE(ControllerInputs::OnMouse(MouseStatue::Down, false, empty));
  // Shows that the given raycaster was really asked, not that the UI test was skipped.
  EXPECT_GT(empty->calls, 0);
}

TEST_F(Inputs, AQueryThatNeedsARaycasterWithoutOneIsAnArgumentNullError) {
  Feed(Pointer::Press);
  for (bool enabled : {false, true}) {
    ControllerInputs::s_EnableInputs = enabled;
    EXPECT_THROW(ControllerInputs::OnMouse(false), platform::ArgumentNullException) << enabled;
    // Non would be answered with false anyway, and so would a query with the switch off; the throw
    // shows that the raycaster is checked before either shortcut.
    EXPECT_THROW(ControllerInputs::OnMouse(MouseStatue::Non, true), platform::ArgumentNullException) << enabled;
    EXPECT_THROW(ControllerInputs::IsRaycastedUI(), platform::ArgumentNullException) << enabled;
  }
  EXPECT_NO_THROW(ControllerInputs::OnMouse()) << "the plain queries need none";
}

TEST_F(Inputs, ADestroyedDefaultRaycasterCountsAsMissing) {
  ControllerInputs::Initialize(ui, true);
  EXPECT_EQ(ControllerInputs::s_GraphicRaycaster(), ui);
  world->DestroyImmediate(ui->sceneObject());
  // The reference reads as null once its object is destroyed, without another call to Initialize.
  EXPECT_EQ(ControllerInputs::s_GraphicRaycaster(), nullptr);
  Feed(Pointer::Press);
  EXPECT_THROW(ControllerInputs::IsRaycastedUI(), platform::ArgumentNullException);
}

TEST_F(Inputs, InitializeSetsTheSwitch) {
  EXPECT_FALSE(ControllerInputs::s_EnableInputs) << "off until something sets it";
  ControllerInputs::Initialize(ui, true);
  EXPECT_TRUE(ControllerInputs::s_EnableInputs);
  // Initialize overwrites both values: passing null clears the raycaster set before instead of
  // keeping it.
  ControllerInputs::Initialize(nullptr, false);
  EXPECT_FALSE(ControllerInputs::s_EnableInputs);
  EXPECT_EQ(ControllerInputs::s_GraphicRaycaster(), nullptr);
}

}  // namespace
