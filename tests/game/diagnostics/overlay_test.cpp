/*
 * Draws the diagnostics overlay into a recording backend and checks what reached the screen. The
 * fixture installs a 600 by 1000 recorder as the GUI backend; a test then steps the world, which
 * runs the components' OnGUI, and reads the recorded labels back. Row geometry and text formatting
 * are static functions, checked without stepping a frame. Backend and key state are global, so the
 * fixture resets them after each test.
 */
#include <gtest/gtest.h>

#include "game/diagnostics/fps_display.h"
#include "game/diagnostics/gui_display.h"
#include "platform/core/time.h"
#include "platform/gui/recording_backend.h"
#include "platform/input/input.h"
#include "tests/testkit/test_world.h"

using namespace engine;
using platform::Color;
using platform::gui::GUI;
using platform::gui::RecordingBackend;
using platform::gui::TextAnchor;
using Kind = RecordingBackend::Kind;

namespace {

class Overlay : public ::testing::Test {
 protected:
  void SetUp() override {
    GUI::setBackend(&rec);
    platform::Input::Reset();
  }
  void TearDown() override {
    // GUI was given the address of rec, so it has to let go here, before the fixture's members are
    // destroyed.
    GUI::Reset();
    platform::Input::Reset();
  }
  // Filters the recording down to labels, in drawing order. The tests count on it covering just
  // the latest frame: after 120 more steps the first label already carries the settled frame time.
  std::vector<RecordingBackend::DrawCall> Labels() const {
    std::vector<RecordingBackend::DrawCall> out;
    for (auto& c : rec.calls())
      if (c.kind == Kind::Label) out.push_back(c);
    return out;
  }
  RecordingBackend rec{600, 1000};
  testkit::TestWorld tw;
};

struct RowCase {
  int width, height, index;
  GUISide side;
  int fontSize;
  platform::gui::Rect rect;
  TextAnchor alignment;
};

TEST_F(Overlay, RowsAreSizedByTheScreenHeight) {
  // Rows are 3% of the height apart, which is also the font size, and a box is 2% high. The share
  // is cut to an integer before it is multiplied by the index, so row 3 at height 960 starts at 3
  // * 28 = 84, not at 86.
  const RowCase cases[] = {
      {600, 1000, 2, GUISide::Left, 30, {0, 60, 600, 20}, TextAnchor::UpperLeft},
      {600, 1000, 0, GUISide::Right, 30, {0, 0, 600, 20}, TextAnchor::UpperRight},
      // Integer divisions: 960 * 3 / 100 = 28, 960 * 2 / 100 = 19.
      {540, 960, 3, GUISide::Left, 28, {0, 84, 540, 19}, TextAnchor::UpperLeft},
      {1080, 1920, 1, GUISide::Right, 57, {0, 57, 1080, 38}, TextAnchor::UpperRight},
  };
  const Color red{1, 0, 0, 1};
  for (const auto& c : cases) {
    rec.setScreenSize(c.width, c.height);
    const GUIInfo info = GUIDisplay::GetGUIInfo(c.index, red, c.side);
    EXPECT_EQ(info.guiStyle.fontSize, c.fontSize) << c.height;
    EXPECT_EQ(info.rect, c.rect) << c.height << " row " << c.index;
    EXPECT_EQ(info.guiStyle.alignment, c.alignment);
    EXPECT_EQ(info.guiStyle.textColor, red);
  }
}

// Draws through each MakeLabel overload.
class Labeller : public platform::Component {
 public:
  void OnGUI() override {
    GUIDisplay::MakeLabel("plain", 0);
    GUIDisplay::MakeLabel("green", 1, Color(0, 1, 0, 1));
    GUIDisplay::MakeLabel("right", 2, Color(1, 1, 1, 1), GUISide::Right);
  }
};

TEST_F(Overlay, MakeLabelDefaultsToBlueOnTheLeft) {
  tw.Create("L")->AddComponent<Labeller>();
  tw.Step();
  const auto labels = Labels();
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0].caption, "plain");
  EXPECT_EQ(labels[0].style.textColor, Color(0, 0, 1, 1));
  EXPECT_EQ(labels[0].style.alignment, TextAnchor::UpperLeft);
  EXPECT_EQ(labels[1].style.textColor, Color(0, 1, 0, 1));
  EXPECT_EQ(labels[1].style.alignment, TextAnchor::UpperLeft);
  EXPECT_EQ(labels[1].rect.y, 30);
  EXPECT_EQ(labels[2].style.alignment, TextAnchor::UpperRight);
  EXPECT_EQ(labels[2].rect, (platform::gui::Rect{0, 60, 600, 20}));
}

struct TextCase {
  float deltaTime;
  const char* text;
};

TEST_F(Overlay, TheFrameTimeTextHasOneDecimalAndAWholeFrameRate) {
  // Seconds become milliseconds with one decimal, and the rate is the reciprocal: 0.0016 s gives
  // 1.6 ms and 1 / 0.0016 = 625 fps.
  const TextCase cases[] = {
      {1.f / 60.f, "16.7 ms (60 fps)"},
      {0.02f, "20.0 ms (50 fps)"},
      {1.f / 30.f, "33.3 ms (30 fps)"},
      {0.004f, "4.0 ms (250 fps)"},
      {0.0016f, "1.6 ms (625 fps)"},
      {0.25f, "250.0 ms (4 fps)"},
  };
  for (const auto& c : cases) EXPECT_EQ(FPSDisplay::Format(c.deltaTime), c.text);
}

TEST_F(Overlay, TheFrameTimeIsSmoothedOverRealTime) {
  auto* fps = tw.Create("Fps")->AddComponent<FPSDisplay>();
  EXPECT_EQ(fps->deltaTime, 0.f);
  tw.Step();
  // The average starts at 0 and the first frame moves it a tenth of the way: at 16.7 ms a frame it
  // reads 1.7 ms, which shows as 600 fps.
  EXPECT_NEAR(fps->deltaTime, tw.frameTime * 0.1f, 1e-7f);
  // The first readings show a rate far too high...
  const auto first = Labels();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].caption, FPSDisplay::Format(fps->deltaTime));
  EXPECT_EQ(first[0].caption, "1.7 ms (600 fps)");
  EXPECT_EQ(first[0].style.textColor, Color(0, 0, 1, 1));
  EXPECT_EQ(first[0].rect.y, 0);
  // ...that settles over some tens of frames, paused game or not.
  platform::Time::setTimeScale(0);
  // With the time scale at 0 the game clock stands still, so the average can settle only if it is
  // fed unscaled time.
  tw.Step(120);
  EXPECT_NEAR(fps->deltaTime, tw.frameTime, tw.frameTime * 0.01f);
  EXPECT_EQ(Labels()[0].caption, "16.7 ms (60 fps)");
  platform::Time::setTimeScale(1);
}

TEST_F(Overlay, F3ShowsAndHidesTheOverlayWithTheSystemRows) {
  InstallDiagnosticsOverlay(tw.world());
  tw.Step();
  EXPECT_TRUE(Labels().empty());

  platform::Input::BeginFrame();
  platform::Input::SetKey("f3", true);
  tw.Step();
  // Shown objects start on the next frame.
  platform::Input::BeginFrame();
  tw.Step();
  const auto shown = Labels();
  ASSERT_EQ(shown.size(), 1u + platform::kFrameSystemCount);
  EXPECT_NE(shown[0].caption.find(" ms ("), std::string::npos) << shown[0].caption;
  // Names stand in the order of the rows, one for each of the kFrameSystemCount systems, because
  // the loop indexes this array by system.
  const char* names[] = {"game code", "physics", "rope", "navigation", "animation", "rendering", "other"};
  for (int i = 0; i < platform::kFrameSystemCount; ++i) {
    EXPECT_EQ(shown[1 + i].caption.rfind(names[i], 0), 0u) << shown[1 + i].caption;
    EXPECT_EQ(shown[1 + i].rect.y, (1 + i) * 30);
  }
  // Held down, it does not flip again.
  platform::Input::BeginFrame();
  tw.Step(3);
  EXPECT_EQ(Labels().size(), shown.size());

  // The key has to be released for a frame before a second press can register. Hiding, unlike
  // showing, is visible after a single step.
  platform::Input::BeginFrame();
  platform::Input::SetKey("f3", false);
  tw.Step();
  platform::Input::BeginFrame();
  platform::Input::SetKey("f3", true);
  tw.Step();
  EXPECT_TRUE(Labels().empty());
}

TEST_F(Overlay, TheOverlayOutlivesSceneLoads) {
  platform::SceneObject* o = InstallDiagnosticsOverlay(tw.world());
  tw->CreateScene("Next");
  tw.Step();
  EXPECT_TRUE(o->isAlive());
  EXPECT_NE(tw->FindFirst<DiagnosticsOverlay>(), nullptr);
}

TEST_F(Overlay, SystemRowsFormatMilliseconds) {
  // Costs come in as seconds: 0.00042 s is 0.42 ms, with two decimals kept even for 0.
  EXPECT_EQ(FrameCostDisplay::Format(platform::FrameSystem::Physics, 0.00042f), "physics 0.42 ms");
  EXPECT_EQ(FrameCostDisplay::Format(platform::FrameSystem::Game, 0.0125f), "game code 12.50 ms");
  EXPECT_EQ(FrameCostDisplay::Format(platform::FrameSystem::Rendering, 0), "rendering 0.00 ms");
}

}  // namespace
