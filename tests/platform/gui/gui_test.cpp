/*
 * Checks immediate-mode drawing through a backend that records calls and returns scripted presses.
 * A component draws in its GUI pass when the world steps, each call lands in the recording with
 * its style, and a queued press makes the button with that caption return true. A press must
 * therefore be queued before the step that should see it. The backend is shared static state,
 * installed before each test and reset after it.
 */
#include <gtest/gtest.h>

#include "platform/gui/recording_backend.h"
#include "tests/testkit/test_world.h"

using namespace platform::gui;
using Kind = RecordingBackend::Kind;

namespace {

// Draws a fixed screen from its GUI pass, counting the presses it is told of.
struct Screen : platform::Component {
  // The calls come in a fixed order, so the tests can find the box at index 0, the buttons at 1
  // and 2 and the label at 3.
  void OnGUI() override {
    GUI::Box({0, 0, 10, 10}, "Panel");
    if (GUI::Button({1, 2, 3, 4}, "OK")) ++ok;
    if (GUI::Button({5, 6, 7, 8}, "Cancel")) ++cancel;
    GUI::Label({0, 0, 1, 1}, "hello");
  }
  int ok = 0, cancel = 0;
};

class Gui : public ::testing::Test {
 protected:
  void SetUp() override { GUI::setBackend(&rec); }
  // TearDown runs before the fixture's members are destroyed, so the GUI lets go of the recorder
  // while it still exists.
  void TearDown() override { GUI::Reset(); }
  RecordingBackend rec{1080, 1920};
  testkit::TestWorld world;
};

TEST_F(Gui, TheRecordingHoldsTheCurrentPassWithTheSkinsStyles) {
  // The size is set before the step because the call is recorded together with the style in force
  // at that time.
  GUI::skin().button.fontSize = 35;
  auto* s = world.Create("S")->AddComponent<Screen>();
  world.Step();
  const auto& c = rec.calls();
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0].kind, Kind::Box);
  EXPECT_EQ(c[0].caption, "Panel");
  EXPECT_EQ(c[1].kind, Kind::Button);
  EXPECT_EQ(c[1].rect, (Rect{1, 2, 3, 4}));
  EXPECT_EQ(c[1].style.fontSize, 35);
  EXPECT_EQ(c[1].style.alignment, TextAnchor::MiddleCenter);
  EXPECT_EQ(c[3].kind, Kind::Label);
  EXPECT_EQ(rec.Find(Kind::Button, "Cancel").size(), 1u);
  world.Step();
  EXPECT_EQ(rec.calls().size(), 4u) << "each frame starts a new list";
  s->sceneObject()->SetActive(false);
  world.Step();
  EXPECT_TRUE(rec.calls().empty()) << "a frame that draws nothing shows nothing";
}

TEST_F(Gui, APressReachesTheButtonWithThatCaptionOnce) {
  auto* s = world.Create("S")->AddComponent<Screen>();
  rec.Press("Cancel");
  world.Step();
  EXPECT_EQ(s->cancel, 1);
  EXPECT_EQ(s->ok, 0);
  // The press was used up by the frame before, so a second frame leaves the count at 1.
  world.Step();
  EXPECT_EQ(s->cancel, 1);
  rec.Press("Nowhere");
  world.Step();
  EXPECT_EQ(rec.pendingPresses(), 1u) << "a press waits for its button";
}

TEST_F(Gui, ScreenSizeComesFromTheBackend) {
  EXPECT_EQ(GUI::screenWidth(), 1080);
  EXPECT_EQ(GUI::screenHeight(), 1920);
  // TearDown resets once more after this, so Reset has to allow being called twice in a row.
  GUI::Reset();
  EXPECT_EQ(GUI::screenWidth(), 540) << "the null backend of headless runs";
  EXPECT_EQ(GUI::screenHeight(), 960);
  EXPECT_FALSE(GUI::Button({0, 0, 1, 1}, "X"));
}

}  // namespace
