// Button helpers: a press shrinks the button until it lifts; a click calls an operation by name.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "game/ui/buttons.h"
#include "game/ui/settings_view.h"
#include "tests/game/ui/screens_fixture.h"

using game::ui::ButtonCall;
using game::ui::PressFeedback;

namespace {

class Buttons : public screens_test::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    button = MakeButton("Play");
    rect = button->GetComponent<platform::UIRect>();
    // These are canvas units: 600 x 180 covers 300 x 90 pixels of the 540 x 960 test screen.
    rect->_size = {600, 180};
    feedback = button->sceneObject()->AddComponent<PressFeedback>();
    tw.Step();
  }
  // Runs one frame with the pointer at the middle of the button. The input frame is opened first
  // and the pointer set next, so the step sees the new state.
  void Frame(bool down) {
    platform::Input::BeginFrame();
    platform::Input::SetPointer(down, {270, 480});
    tw.Step();
  }
  platform::Button* button = nullptr;
  platform::UIRect* rect = nullptr;
  PressFeedback* feedback = nullptr;
};

TEST_F(Buttons, APressShrinksTheButtonUntilItLifts) {
  Frame(true);
  // A press takes 5 percent off each side: 600 becomes 570 and 180 becomes 171.
  EXPECT_NEAR(rect->_size.x, 570, 1e-3f);
  EXPECT_NEAR(rect->_size.y, 171, 1e-3f);
  // A second held frame must not shrink the button again, which would give 541.5.
  Frame(true);
  EXPECT_NEAR(rect->_size.x, 570, 1e-3f);
  Frame(false);
  // The comparison is exact, so the resting size has to come back without rounding drift.
  EXPECT_EQ(rect->_size, platform::Vec2(600, 180));
}

// A finger's path over the button (centre 270, 480; 300 x 90 pixels): positions while held,
// the first one the press, then where it lifts. The input system hands it to the button.
struct PathRow {
  const char* name;
  std::vector<platform::Vec2> held;
  platform::Vec2 release;
  // Sets the static flag for the level's inputs. A tap has to click with it on or off.
  bool inputsOn;
  int clicks;
};

class ButtonPaths : public Buttons, public ::testing::WithParamInterface<PathRow> {};

// The wobble lifts at (279, 487), about 11.4 pixels from the press and inside the limit of 12, so
// it clicks. The drag to x = 330 is 60 pixels long and loses the click, although that point is
// still on the button.
TEST_P(ButtonPaths, ClickOnlyWhenPressedAndLiftedOnItWithoutADrag) {
  const PathRow& row = GetParam();
  engine::input::ControllerInputs::s_EnableInputs = row.inputsOn;
  int clicks = 0;
  button->onClick.Add([&clicks] { ++clicks; });
  // Stays set once the limit is passed. In the row that returns to its starting point the distance
  // falls back to 0, yet the button must stay at full size.
  bool draggedOff = false;
  for (const platform::Vec2& at : row.held) {
    platform::Input::BeginFrame();
    platform::Input::SetPointer(true, at);
    tw.Step();
    // Once the finger has slid beyond the drag distance the button is let go at once.
    if (glm::distance(at, row.held.front()) > 12) draggedOff = true;
    if (draggedOff) {
      EXPECT_EQ(rect->_size, platform::Vec2(600, 180)) << row.name;
    }
  }
  platform::Input::BeginFrame();
  platform::Input::SetPointer(false, row.release);
  tw.Step();
  EXPECT_EQ(clicks, row.clicks) << row.name;
  EXPECT_FALSE(button->isPressed()) << row.name;
}

// The button spans x from 120 to 420 and y from 435 to 525, so of the points below only (270, 100)
// lies off it.
INSTANTIATE_TEST_SUITE_P(
    Paths, ButtonPaths,
    ::testing::Values(PathRow{"tap", {{270, 480}, {270, 480}}, {270, 480}, false, 1},
                      PathRow{"tap while the level plays", {{270, 480}}, {270, 480}, true, 1},
                      PathRow{"a wobble within the drag distance", {{270, 480}, {278, 486}}, {279, 487}, false, 1},
                      PathRow{"a drag off and back onto it", {{270, 480}, {330, 480}, {270, 480}}, {270, 480}, false, 0},
                      PathRow{"a drag along it", {{200, 480}, {240, 480}, {300, 480}}, {300, 480}, true, 0},
                      PathRow{"lifted off it", {{270, 480}}, {270, 100}, false, 0},
                      PathRow{"pressed beside it, lifted on it", {{270, 100}, {270, 480}}, {270, 480}, false, 0}),
    [](const ::testing::TestParamInfo<PathRow>& i) {
      // GoogleTest accepts only letters, digits and underscores in these names, so "a drag along
      // it" becomes "a_drag_along_it".
      std::string n = i.param.name;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

// The button never sees the finger lift, and no frame runs after it is switched off, so the size
// has to be restored during SetActive itself.
TEST_F(Buttons, AButtonSwitchedOffWhileHeldComesBackAtItsSize) {
  Frame(true);
  button->sceneObject()->SetActive(false);
  EXPECT_EQ(rect->_size, platform::Vec2(600, 180));
}

TEST_F(Buttons, ANonInteractableButtonDoesNotMove) {
  button->setInteractable(false);
  Frame(true);
  EXPECT_EQ(rect->_size, platform::Vec2(600, 180));
}

TEST_F(Buttons, AClickCallsTheOperationOfTheTargetByName) {
  engine::senser::SenserInfo sound, vibration;
  // The object stays inactive until both switches are set, so the view does not wake without them.
  platform::SceneObject* o = Inactive("Settings");
  auto* view = o->AddComponent<game::ui::SettingsView>();
  view->_audioInfo = platform::Ref<engine::senser::SenserInfo>(&sound);
  view->_vibrationInfo = platform::Ref<engine::senser::SenserInfo>(&vibration);
  o->SetActive(true);
  auto* call = button->sceneObject()->AddComponent<ButtonCall>();
  call->_target = platform::Ref<platform::SceneObject>(o);
  call->_operation = "Show";
  tw.Step();
  // A click takes two frames, one with the pointer down and one with it up.
  Frame(true);
  Frame(false);
  EXPECT_TRUE(view->isShowed());
  // An unknown name is not fatal: the call returns false and leaves a warning in the log.
  call->_operation = "NoSuchOperation";
  EXPECT_FALSE(call->Call());
  EXPECT_TRUE(tw.log().Contains("no operation NoSuchOperation", platform::LogLevel::Warning));
}

}  // namespace

namespace {

class Keys : public screens_test::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    button = MakeButton("Play");
    button->GetComponent<platform::UIRect>()->_size = {600, 180};
    button->onClick.Add([this] { ++clicks; });
    keys = button->sceneObject()->AddComponent<game::ui::ButtonKeys>();
    keys->_keys = {"return", "space"};
    tw.Step();
  }
  // Holds the key for one frame and releases it in the next, so each call is one complete press.
  void Press(const std::string& key) {
    platform::Input::BeginFrame();
    platform::Input::SetKey(key, true);
    tw.Step();
    platform::Input::BeginFrame();
    platform::Input::SetKey(key, false);
    tw.Step();
  }
  platform::Button* button = nullptr;
  game::ui::ButtonKeys* keys = nullptr;
  int clicks = 0;
};

TEST_F(Keys, ItsKeysClickAReachableButtonOncePerPress) {
  Press("return");
  Press("space");
  // This key is not in the button's list, so the count stays at two.
  Press("escape");
  EXPECT_EQ(clicks, 2);
}

TEST_F(Keys, NothingHappensUnderAWindowOrWhenTheButtonIsOff) {
  // A window's backdrop over the whole screen.
  platform::SceneObject* dim = tw.Create("Dim", canvasObj->transform());
  auto* r = dim->AddComponent<platform::UIRect>();
  // Anchors at opposite corners with a size of zero stretch the rectangle over the whole canvas.
  r->_anchorMin = {0, 0};
  r->_anchorMax = {1, 1};
  r->_size = {0, 0};
  dim->AddComponent<platform::Image>();
  Press("return");
  EXPECT_EQ(clicks, 0);
  // The backdrop goes before the button is disabled, so each obstacle is tested alone. The final
  // count of 1 also shows that the blocked presses were not saved up.
  dim->SetActive(false);
  button->setInteractable(false);
  Press("return");
  EXPECT_EQ(clicks, 0);
  button->setInteractable(true);
  Press("return");
  EXPECT_EQ(clicks, 1);
}

}  // namespace
