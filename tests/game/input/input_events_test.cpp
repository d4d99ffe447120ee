/*
 * Feeds pointer frames through a real InputSystem and checks which click and drag events reach
 * subscribed listeners, with what data and in what order. Each frame writes the pointer to Input
 * and then steps the world, where InputEvents recognises the gesture and calls its subscriber
 * lists. The recogniser, the switch, the lists and the screen size are static, so the fixture
 * resets them, and an input system has to be made before frames give events. Further tests cover
 * presses over the UI, destroyed or late subscribers, the joystick's press filter and hover
 * messages to UI elements.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/input/controller_inputs.h"
#include "game/input/input_events.h"
#include "game/input/input_system.h"
#include "platform/input/input.h"
#include "platform/input/joystick.h"
#include "platform/core/screen.h"
#include "platform/ui/register.h"
#include "platform/ui/ui.h"
#include "tests/testkit/test_world.h"

using namespace engine::input;
using platform::Input;
using platform::Vec2;

namespace {

// Writes down every gesture event it hears, with the data it was given.
class Listener : public platform::Component, public IClick, public IBeginDrag, public IDrag, public IEndDrag {
 public:
  // `lastDalta` is stored while the event is delivered, because InputInfo computes it from the
  // live pointer and would give another answer once the pointer has moved on.
  struct Heard {
    std::string kind;
    InputInfo data;
    platform::Vec3 lastDalta;
  };
  void OnEnable() override {
    InputEvents::SubscribeClick(this);
    InputEvents::SubscribeBegineDrag(this);
    InputEvents::SubscribeDrag(this);
    InputEvents::SubscribeEndDrag(this);
  }
  // Tests also call this by hand to take a listener out of all four lists and then put it back on
  // one.
  void OnDisable() override {
    InputEvents::UnsubscribeClick(this);
    InputEvents::UnsubscribeBegineDrag(this);
    InputEvents::UnsubscribeDrag(this);
    InputEvents::UnsubscribeEndDrag(this);
  }
  void OnClick(InputInfo d) override { heard.push_back({"click", d, d.lastDaltaDrag()}); }
  void OnBeginDrag(InputInfo d) override { heard.push_back({"begin", d, d.lastDaltaDrag()}); }
  void OnDrag(InputInfo d) override { heard.push_back({"drag", d, d.lastDaltaDrag()}); }
  void OnEndDrag(InputInfo d) override { heard.push_back({"end", d, d.lastDaltaDrag()}); }
  std::string Kinds() const {
    std::string s;
    for (auto& h : heard) s += (s.empty() ? "" : " ") + h.kind;
    return s;
  }
  std::vector<Heard> heard;
};

// A 540 x 960 screen whose canvas holds one 100 x 100 pixel panel at the centre, a real
// InputSystem with the canvas's raycaster, and a listener.
class Gestures : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RegisterUITypes();
    Input::Reset();
    ControllerInputs::Reset();
    InputEvents::Reset();
    platform::Screen::SetSize(540, 960);
    auto* canvasObj = tw.Create("Canvas");
    canvasObj->AddComponent<platform::UIRect>();
    canvasObj->AddComponent<platform::Canvas>();
    raycaster = canvasObj->AddComponent<platform::GraphicRaycaster>();
    auto* panel = tw.Create("Panel", canvasObj->transform());
    auto* r = panel->AddComponent<platform::UIRect>();
    r->_size = {200, 200};  // canvas units are two pixels here
    panel->AddComponent<platform::Image>();
    listener = tw.Create("Listener")->AddComponent<Listener>();
  }
  void TearDown() override {
    Input::Reset();
    ControllerInputs::Reset();
    InputEvents::Reset();
    // The screen size is global too, and later tests would otherwise run at 540 x 960.
    platform::Screen::SetSize(platform::Screen::DefaultWidth, platform::Screen::DefaultHeight);
  }
  InputSystem* MakeInputSystem(bool passThroughUI, float smoothDrag, bool enable = true) {
    auto* o = tw.Create("Input");
    // Off while the fields are set: the input system copies them into the static input layer as it
    // starts, so values assigned after activation would come too late.
    o->SetActive(false);
    auto* s = o->AddComponent<InputSystem>();
    s->_mainGraphicRaycaster = raycaster;
    s->_initEnableInput = enable;
    s->_passThroughUI = passThroughUI;
    s->_smoothDrag = smoothDrag;
    o->SetActive(true);
    return s;
  }
  // One frame with the pointer at `at`, held or not.
  void Frame(bool down, Vec2 at) {
    Input::BeginFrame();
    Input::SetPointer(down, at);
    tw.Step();
  }
  testkit::TestWorld tw;
  platform::GraphicRaycaster* raycaster = nullptr;
  Listener* listener = nullptr;
  // The centre of the screen. The 100 x 100 pixel panel around it covers x 220 to 320 and y 430 to
  // 530, so `kAway` is clear of it.
  static constexpr Vec2 kOverUI{270, 480};
  static constexpr Vec2 kAway{100, 100};
};

struct GestureRow {
  const char* name;
  float smoothDrag;
  std::vector<Vec2> held;  // pointer positions while the button is down, the first is the press
  Vec2 release;
  const char* heard;
};

TEST_F(Gestures, ClickOrDragFrameByFrame) {
  // The limit must be exceeded, not met. In the row with smoothDrag 5, the move from 100 to 110
  // begins the drag and reports it in the same frame, 110 to 112 is too small to report, and at
  // 120 a second drag event goes out.
  const GestureRow rows[] = {
      {"no movement is a click", 0, {{100, 100}, {100, 100}}, {100, 100}, "click"},
      {"any movement drags when smoothDrag is 0", 0, {{100, 100}, {101, 100}}, {101, 100}, "begin drag end"},
      {"moving less than smoothDrag in all is a click", 10, {{100, 100}, {104, 100}, {108, 100}}, {108, 100},
       "click"},
      {"exactly smoothDrag is still no drag", 10, {{100, 100}, {110, 100}}, {110, 100}, "click"},
      {"beyond smoothDrag drags", 10, {{100, 100}, {111, 100}}, {111, 100}, "begin drag end"},
      {"every step beyond smoothDrag is a drag event", 5, {{100, 100}, {110, 100}, {112, 100}, {120, 100}},
       {120, 100}, "begin drag drag end"},
      {"a release moved away without a hold frame is a click", 0, {{100, 100}}, {150, 150}, "click"},
  };
  MakeInputSystem(true, 0);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    InputEvents::s_SmoothDrag = row.smoothDrag;
    listener->heard.clear();
    for (Vec2 p : row.held) Frame(true, p);
    Frame(false, row.release);
    Frame(false, row.release);
    EXPECT_EQ(listener->Kinds(), row.heard);
    EXPECT_FALSE(InputEvents::isDragging());
  }
}

TEST_F(Gestures, DragEventsCarryThePressPointAndTheMovementSinceTheLastDrag) {
  MakeInputSystem(true, 0);
  Frame(true, {100, 100});
  Frame(true, {110, 100});
  EXPECT_TRUE(InputEvents::isDragging());
  Frame(true, {110, 130});
  Frame(false, {110, 130});
  ASSERT_EQ(listener->Kinds(), "begin drag drag end");
  const auto& h = listener->heard;
  for (auto& e : h) EXPECT_EQ(e.data.initPoint, platform::Vec3(100, 100, 0));
  // Handlers read lastDaltaDrag against the previous drag event's position.
  EXPECT_EQ(h[1].data.lastPosition, platform::Vec3(100, 100, 0));
  // Taken during the event. The first drag measures from the press, 110 - 100 = 10 in x; the
  // second from the first drag, 130 - 100 = 30 in y.
  EXPECT_EQ(h[1].lastDalta, platform::Vec3(10, 0, 0));
  EXPECT_EQ(h[2].data.lastPosition, platform::Vec3(110, 100, 0));
  EXPECT_EQ(h[2].lastDalta, platform::Vec3(0, 30, 0));
  // The computed values read the live pointer.
  EXPECT_EQ(h[2].data.daltaDrag(), platform::Vec3(10, 30, 0));
  // Still right after the release because the pointer rests at (110, 130), where the last drag
  // event found it.
  EXPECT_FLOAT_EQ(h[2].data.lengthDrag(), std::sqrt(10.f * 10.f + 30.f * 30.f));
}

TEST_F(Gestures, IsClickedLastsFromTheReleaseToTheNextUpdate) {
  MakeInputSystem(true, 0);
  Frame(true, kAway);
  EXPECT_FALSE(InputEvents::isClicked());
  Frame(false, kAway);
  // The flag goes up in the step that sees the release and is taken down by the next one, so code
  // that polls it has one frame to do so.
  EXPECT_TRUE(InputEvents::isClicked());
  Frame(false, kAway);
  EXPECT_FALSE(InputEvents::isClicked());
}

struct UIRow {
  const char* name;
  bool passThroughUI;
  Vec2 press, release;
  const char* heard;
};

TEST_F(Gestures, PressesAndReleasesOverTheUI) {
  const UIRow rows[] = {
      {"a press over the UI with pass-through off starts nothing", false, kOverUI, kAway, ""},
      {"a press over the UI with pass-through on starts a gesture", true, kOverUI, kOverUI, ""},
      {"a release over the UI never clicks, pass-through on", true, kAway, kOverUI, ""},
      {"a release over the UI never clicks, pass-through off", false, kAway, kOverUI, ""},
      {"a press and release away from the UI clicks", false, kAway, kAway, "click"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    listener->heard.clear();
    // The way from (270, 480) to (100, 100) is about 416 pixels, so a limit of 1000 rules drags
    // out and the rows tell a click from nothing.
    auto* system = MakeInputSystem(row.passThroughUI, 1000);
    Frame(true, row.press);
    Frame(false, row.release);
    EXPECT_EQ(listener->Kinds(), row.heard);
    EXPECT_EQ(InputEvents::isClicked(), std::string(row.heard) == "click");
    tw->DestroyImmediate(system->sceneObject());
  }
}

TEST_F(Gestures, APressOverTheUIWithPassThroughOffDoesNotDragEither) {
  // With smoothDrag 0 the move off the panel would be a drag if the press had been taken, so the
  // silence shows that it was not.
  MakeInputSystem(false, 0);
  Frame(true, kOverUI);
  Frame(true, kAway);
  Frame(false, kAway);
  EXPECT_EQ(listener->Kinds(), "");
  EXPECT_FALSE(InputEvents::s_IsClickedDown);
}

TEST_F(Gestures, ADragThatEndsOverTheUIStillEnds) {
  MakeInputSystem(true, 0);
  Frame(true, kAway);
  Frame(true, kOverUI);
  // Over the UI a release gives no click, but a drag that has begun must get its end, or listeners
  // would stay in the middle of it.
  Frame(false, kOverUI);
  EXPECT_EQ(listener->Kinds(), "begin drag end");
}

TEST_F(Gestures, WithInputsOffNothingIsRecognisedAndAnOpenPressWaits) {
  MakeInputSystem(true, 0, /*enable=*/false);
  Frame(true, kAway);
  Frame(false, kAway);
  EXPECT_EQ(listener->Kinds(), "");

  ControllerInputs::s_EnableInputs = true;
  Frame(true, kAway);
  EXPECT_TRUE(InputEvents::s_IsClickedDown);
  ControllerInputs::s_EnableInputs = false;
  Frame(true, {200, 100});
  Frame(false, {200, 100});  // the release is not seen
  EXPECT_TRUE(InputEvents::s_IsClickedDown);
  ControllerInputs::s_EnableInputs = true;
  // The pointer was already up in the frame before, so turning the switch back on brings no
  // release either. The gesture stays open until a new press replaces it.
  Frame(false, {200, 100});
  EXPECT_EQ(listener->Kinds(), "");
  EXPECT_TRUE(InputEvents::s_IsClickedDown);
  // The next press opens a new gesture.
  Frame(true, kAway);
  Frame(false, kAway);
  EXPECT_EQ(listener->Kinds(), "click");
}

TEST_F(Gestures, ANewPressWhileAGestureIsOpenStartsANewOne) {
  MakeInputSystem(true, 0);
  Frame(true, {100, 100});
  Frame(true, {150, 100});
  // Up and down again within the frames the recogniser sees: a fresh press.
  Input::BeginFrame();
  Input::SetPointer(false, {150, 100});
  Input::SetPointer(true, {300, 300});
  tw.Step();
  EXPECT_FALSE(InputEvents::isDragging());
  Frame(false, {300, 300});
  // Up and down in one frame leaves the recogniser with a press and no release step in between.
  // The old drag is dropped without an "end", and the new press ends as a click of its own.
  EXPECT_EQ(listener->Kinds(), "begin drag click");
  EXPECT_EQ(listener->heard.back().data.initPoint, platform::Vec3(300, 300, 0));
}

TEST_F(Gestures, TheInputSystemSetsTheInputLayerUp) {
  auto* s = MakeInputSystem(false, 7, true);
  EXPECT_TRUE(ControllerInputs::s_EnableInputs);
  EXPECT_EQ(ControllerInputs::s_GraphicRaycaster(), raycaster);
  EXPECT_EQ(InputEvents::s_GraphicRaycaster(), raycaster);
  EXPECT_FALSE(InputEvents::s_PassThroughUI);
  EXPECT_FLOAT_EQ(InputEvents::s_SmoothDrag, 7.f);
  EXPECT_TRUE(InputEvents::s_IsInited);
  (void)s;
}

TEST_F(Gestures, AnInputSystemWithoutARaycasterFailsWithItsMessage) {
  auto* o = tw.Create("Input");
  o->SetActive(false);
  o->AddComponent<InputSystem>();
  o->SetActive(true);
  // The raycaster field was left empty; the failure comes on activation and shows up in the
  // world's log, not as an exception in the test.
  EXPECT_TRUE(tw.log().Contains("Graphic Raycaster has null reference."));
  EXPECT_FALSE(InputEvents::s_IsInited);
}

TEST_F(Gestures, ValidateTakesTheScenesFirstRaycaster) {
  auto* o = tw.Create("Input");
  o->SetActive(false);
  auto* s = o->AddComponent<InputSystem>();
  // Called by hand with the object inactive, so the field is filled by Validate and by nothing
  // that runs on activation.
  s->Validate();
  EXPECT_EQ(s->_mainGraphicRaycaster.get(), raycaster);
}

TEST_F(Gestures, ADestroyedSubscriberIsSkippedAndDroppedAtTheNextSceneStart) {
  auto* other = tw.Create("Other")->AddComponent<Listener>();
  // Destroyed without ever unsubscribing (as if it forgot to).
  other->OnDisable();
  InputEvents::SubscribeClick(other);
  ASSERT_EQ(InputEvents::_click.count(), 2u);
  tw->DestroyImmediate(other->sceneObject());
  MakeInputSystem(true, 0);  // cleans the lists
  EXPECT_EQ(InputEvents::_click.count(), 1u);
  Frame(true, kAway);
  Frame(false, kAway);
  EXPECT_EQ(listener->Kinds(), "click");
}

TEST_F(Gestures, ADestroyedSubscriberIsSkippedByInvoke) {
  auto* other = tw.Create("Other")->AddComponent<Listener>();
  other->OnDisable();
  InputEvents::SubscribeClick(other);
  // No input system is made here, so nothing cleans the lists first and InvokeClick itself must
  // pass over the entry.
  other->MarkDestroyed();
  InputEvents::InvokeClick({});
  EXPECT_TRUE(other->heard.empty());
  EXPECT_EQ(listener->Kinds(), "click");
}

// Subscribes another listener from inside a click: the live list reaches it in the same walk.
class Recruiter : public platform::Component, public IClick {
 public:
  void OnClick(InputInfo) override {
    ++clicks;
    if (recruit) {
      InputEvents::SubscribeClick(recruit);
      // Cleared after use, so a second click does not subscribe the same listener again.
      recruit = nullptr;
    }
  }
  Listener* recruit = nullptr;
  int clicks = 0;
};

TEST_F(Gestures, AListenerAddedDuringAClickHearsThatClick) {
  auto* r = tw.Create("Recruiter")->AddComponent<Recruiter>();
  auto* late = tw.Create("Late")->AddComponent<Listener>();
  // Off the lists first, or it would hear the click through its own subscription from OnEnable.
  late->OnDisable();
  r->recruit = late;
  InputEvents::SubscribeClick(r);
  InputEvents::InvokeClick({});
  EXPECT_EQ(r->clicks, 1);
  EXPECT_EQ(late->Kinds(), "click");
}

// The on-screen joystick keeps to the input system's rule for presses over the UI, and gets
// its former rule back when the input system goes.
TEST_F(Gestures, TheJoystickStartsOverTheUIOnlyWhenPressesPassThrough) {
  auto* stick = tw.Create("Joystick")->AddComponent<platform::Joystick>();
  // A rule of the test's own, told apart by two points: true at (5, 5), false at the centre. Each
  // round makes a new input system, which puts its own rule in force and must give this one back
  // when destroyed.
  platform::Joystick::SetPressFilter([](const Vec2& p) { return p.x < 10; });
  for (bool passThrough : {false, true}) {
    SCOPED_TRACE(passThrough ? "pass-through" : "kept out");
    InputSystem* input = MakeInputSystem(passThrough, 0);
    Frame(true, kOverUI);
    // Moves to (270, 510), still on the panel, so whether a drag started depends on the press
    // rule.
    Frame(true, kOverUI + Vec2(0, 30));
    EXPECT_EQ(stick->isDragging(), passThrough);
    Frame(false, kAway);
    Frame(true, kAway);
    EXPECT_TRUE(stick->isDragging());
    Frame(false, kAway);
    tw->DestroyImmediate(input->sceneObject());
    ASSERT_TRUE(platform::Joystick::pressFilter());
    EXPECT_TRUE(platform::Joystick::pressFilter()({5, 5}));
    EXPECT_FALSE(platform::Joystick::pressFilter()(kOverUI));
  }
  // The filter is static and would stay in force for later tests.
  platform::Joystick::SetPressFilter(nullptr);
}

}  // namespace

namespace {

// Says whether the pointer is over it, as the input system last told it.
class HoverProbe : public platform::Component, public platform::UIPointerTarget {
 public:
  bool AcceptsPointer() const override { return true; }
  void OnUIPointerEnter() override { over = true; }
  void OnUIPointerExit() override { over = false; }
  bool over = false;
};

struct HoverRow {
  const char* name;
  bool down;
  Vec2 at;
  bool panelShown;  // set before the frame
  bool over;        // what the element knows after it
};

}  // namespace

// The canvas is looked at again only when the answer can change for the pointer; these frames
// run in order on one element.
TEST_F(Gestures, TheElementUnderThePointerKnowsItFrameByFrame) {
  platform::SceneObject* panel = tw->FindByName("Panel");
  ASSERT_NE(panel, nullptr);
  auto* probe = panel->AddComponent<HoverProbe>();
  MakeInputSystem(false, 1000);
  // Rows build on each other. In the hidden row the pointer stays where it is, and the element
  // must still hear the exit because it went away under it; the next row shows it again in the
  // same frame as the press.
  const HoverRow rows[] = {
      {"away from it", false, kAway, true, false},
      {"moved onto it", false, kOverUI, true, true},
      {"still over it", false, kOverUI, true, true},
      {"still over it, a while on", false, kOverUI, true, true},
      {"moved off it", false, kAway, true, false},
      {"back over it", false, kOverUI, true, true},
      {"hidden under the still pointer", false, kOverUI, false, false},
      {"pressed where it shows", true, kOverUI, true, true},
      {"held still", true, kOverUI, true, true},
      {"released over it", false, kOverUI, true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    panel->SetActive(row.panelShown);
    Frame(row.down, row.at);
    EXPECT_EQ(probe->over, row.over);
  }
}
