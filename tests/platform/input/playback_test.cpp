/*
 * Runs scripted and recorded input through an InputPlayer module in a TestWorld and checks what a
 * game would then read from Input or a Joystick. Scripts are parsed from JSON text, stepped, and
 * compared with expected states. A live session is recorded, saved, loaded into a second world and
 * compared with the first frame by frame. Input and Screen are process-wide state, so the fixture
 * puts both back around a test. Malformed scripts and recordings must surface as AssetError.
 */
#include <gtest/gtest.h>

#include "platform/core/screen.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/input/joystick.h"
#include "platform/input/playback.h"
#include "platform/input/register.h"
#include "platform/runtime/scene_object.h"
#include "tests/testkit/test_world.h"

using namespace platform;

namespace {

class PlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterInputTypes();
    Input::Reset();
    Screen::SetSize(1080, 1920);
  }
  void TearDown() override {
    Input::Reset();
    Screen::SetSize(Screen::DefaultWidth, Screen::DefaultHeight);
  }
};

TEST_F(PlaybackTest, ScriptStepsHoldUntilChangedAndMakePointerEdges) {
  // Frame 0 has no step, so the pointer rests at (0, 0). A step changes just the keys it names:
  // frame 3 moves the pointer while it stays held, and frame 4 releases it without moving it.
  auto script = InputScript::Parse(R"({"steps": [
    {"frame": 1, "pointer": [10, 20], "down": true},
    {"frame": 3, "pointer": [30, 20]},
    {"frame": 4, "down": false}]})");
  testkit::TestWorld tw;
  tw->AddModule<InputPlayer>(std::move(script));
  struct Seen {
    bool down, held, up;
    Vec2 at;
  };
  std::vector<Seen> seen;
  for (int i = 0; i < 6; ++i) {
    tw.Step();
    // Read after the step, so row i of the expected table is what frame i left behind. The press
    // and release edges show in one row each, while held spans frames 1 to 3.
    seen.push_back({Input::GetPointerDown(), Input::GetPointer(), Input::GetPointerUp(), Input::pointerPosition()});
  }
  const std::vector<Seen> want = {{false, false, false, {0, 0}},  {true, true, false, {10, 20}},
                                  {false, true, false, {10, 20}}, {false, true, false, {30, 20}},
                                  {false, false, true, {30, 20}}, {false, false, false, {30, 20}}};
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    EXPECT_EQ(seen[i].down, want[i].down);
    EXPECT_EQ(seen[i].held, want[i].held);
    EXPECT_EQ(seen[i].up, want[i].up);
    EXPECT_EQ(seen[i].at, want[i].at);
  }
}

TEST_F(PlaybackTest, ScriptedTouchesDragTheJoystick) {
  testkit::TestWorld tw;
  auto* stick = tw.Create("Stick")->AddComponent<Joystick>();
  // With a radius of 100, the 50 pixel drag from y = 500 to 450 reads as -50 / 100 = -0.5.
  stick->_radius = 100;
  tw->AddModule<InputPlayer>(InputScript::Parse(R"({"steps": [
    {"frame": 0, "pointer": [500, 500], "down": true},
    {"frame": 1, "pointer": [500, 450]},
    {"frame": 2, "down": false}]})"));
  tw.Step();
  EXPECT_TRUE(stick->isDragging());
  tw.Step();
  EXPECT_NEAR(stick->direction().y, -0.5f, 1e-5f);
  tw.Step();
  EXPECT_FALSE(stick->isDragging());
}

TEST_F(PlaybackTest, ScriptedJoystickStatesSteerItDirectlyUntilReleased) {
  testkit::TestWorld tw;
  auto* stick = tw.Create("Stick")->AddComponent<Joystick>();
  tw->AddModule<InputPlayer>(InputScript::Parse(R"({"steps": [
    {"frame": 1, "joystick": [0, 2]},
    {"frame": 3, "joystick": null}]})"));
  tw.Step();
  EXPECT_FALSE(stick->isDragging());
  tw.Step();
  EXPECT_TRUE(stick->isDragging());
  EXPECT_NEAR(stick->direction().y, 1.f, 1e-5f);  // clamped to length 1
  // Runs frames 2 and 3: the state set on frame 1 holds through frame 2, and the null on frame 3
  // lets go.
  tw.Step(2);
  EXPECT_FALSE(stick->isDragging());
  EXPECT_EQ(stick->direction(), Vec2(0));
}

// The path is where the error must point, step index included. It is empty when the text is not
// JSON, as there is then no element to name.
struct BadScript {
  const char* name;
  const char* text;
  const char* path;
};
void PrintTo(const BadScript& c, std::ostream* os) { *os << c.name; }

class ScriptErrors : public PlaybackTest, public ::testing::WithParamInterface<BadScript> {};

TEST_P(ScriptErrors, NameTheJsonPath) {
  try {
    InputScript::Parse(GetParam().text, "s.json");
    FAIL() << "accepted a bad script";
  } catch (const AssetError& e) {
    EXPECT_EQ(e.file(), "s.json");
    EXPECT_EQ(e.jsonPath(), GetParam().path);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptErrors,
    ::testing::Values(BadScript{"NotJson", "{", ""}, BadScript{"NoSteps", "{}", "/steps"},
                      BadScript{"NoFrame", R"({"steps":[{"down":true}]})", "/steps/0/frame"},
                      BadScript{"NegativeFrame", R"({"steps":[{"frame":-1}]})", "/steps/0/frame"},
                      BadScript{"OutOfOrder", R"({"steps":[{"frame":5},{"frame":2}]})", "/steps/1/frame"},
                      BadScript{"BadPointer", R"({"steps":[{"frame":0,"pointer":[1]}]})", "/steps/0/pointer"},
                      BadScript{"BadDown", R"({"steps":[{"frame":0,"down":1}]})", "/steps/0/down"},
                      BadScript{"UnknownKey", R"({"steps":[{"frame":0,"jump":true}]})", "/steps/0/jump"}),
    [](const auto& info) { return std::string(info.param.name); });

// Moves its object along the joystick, so a session leaves a trail to compare.
class StickFollower : public Component {
 public:
  // At full deflection the object moves 5 units a second, with the stick's y mapped to world z.
  // Positions add up, so a frame replayed wrongly would shift the later ones too.
  void Update() override {
    if (Joystick* j = Joystick::instance()) {
      const Vec2 d = j->direction();
      transform()->setPosition(transform()->position() + Vec3(d.x, 0, d.y) * (5.f * Time::deltaTime()));
    }
  }
};

// A played session: the window layer feeds input each frame while a recorder listens.
struct Trace {
  std::vector<Vec2> directions;
  std::vector<Vec3> positions;
};

// Live and replayed runs share this function, so both create the same objects in the same order. A
// null feed leaves the world's player as the source of input; otherwise feed(i) runs before step
// i. Entry i of the trace is read after that step.
Trace Play(InputPlayer*& player, testkit::TestWorld& tw, const std::function<void(int)>& feed, int frames) {
  auto* runner = tw.Create("Runner");
  runner->AddComponent<StickFollower>();
  auto* stick = tw.Create("Stick")->AddComponent<Joystick>();
  Trace t;
  for (int i = 0; i < frames; ++i) {
    if (feed) feed(i);
    tw.Step();
    t.directions.push_back(stick->direction());
    t.positions.push_back(runner->transform()->position());
  }
  (void)player;
  return t;
}

TEST_F(PlaybackTest, ARecordedSessionReplaysIdentically) {
  testkit::TempDir dir;
  const auto file = dir.path() / "session.json";
  Trace live;
  {
    testkit::TestWorld tw;
    InputPlayer* rec = tw->AddModule<InputPlayer>(InputPlayer::Mode::Record);
    live = Play(rec, tw,
                [](int i) {
                  Input::BeginFrame();
                  if (i == 2) Input::SetPointer(true, {400, 400});
                  // The drag moves by (7, -3) a frame: (421, 391) on frame 3, (533, 343) on frame
                  // 19, and the release at (540, 340) continues the line. The key and the gamepad
                  // stick follow later, with idle frames between, so the three sources are covered
                  // separately.
                  if (i > 2 && i < 20) Input::SetPointer(true, {400.f + 7.f * static_cast<float>(i), 400.f - 3.f * static_cast<float>(i)});
                  if (i == 20) Input::SetPointer(false, {540, 340});
                  Input::SetKey("w", i >= 25 && i < 32);
                  Input::SetGamepadStick(i >= 35 ? Vec2(-0.8f, 0.4f) : Vec2(0));
                },
                45);
    EXPECT_EQ(rec->recording().frameCount(), 45);
    rec->recording().Save(file);
  }
  // The session ends with the gamepad stick still deflected; without the reset that state would
  // leak into the replay.
  Input::Reset();
  const InputRecording loaded = InputRecording::Load(file);
  ASSERT_EQ(loaded.frameCount(), 45);
  testkit::TestWorld tw;
  InputPlayer* player = tw->AddModule<InputPlayer>(loaded);
  const Trace again = Play(player, tw, nullptr, 45);
  EXPECT_TRUE(player->finished());
  ASSERT_EQ(again.directions.size(), live.directions.size());
  for (size_t i = 0; i < live.directions.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    // Exact float equality: the input has to come through the JSON file without rounding that
    // changes the result.
    EXPECT_EQ(again.directions[i], live.directions[i]);
    EXPECT_EQ(again.positions[i], live.positions[i]);
  }
  // The session did move the runner, so the comparison means something.
  EXPECT_GT(glm::length(live.positions.back()), 0.5f);
}

TEST_F(PlaybackTest, LoadingABrokenRecordingNamesTheProblem) {
  testkit::TempDir dir;
  // The change on frame 5 lies outside a recording of 3 frames. The second file has a foreign
  // format name, and the third does not exist.
  dir.Write("a.json", R"({"format":"heist-input","version":1,"frameCount":3,"changes":[{"frame":5,"down":false,"pointer":[0,0]}]})");
  dir.Write("b.json", R"({"format":"other"})");
  EXPECT_THROW(InputRecording::Load(dir.path() / "a.json"), AssetError);
  EXPECT_THROW(InputRecording::Load(dir.path() / "b.json"), AssetError);
  EXPECT_THROW(InputRecording::Load(dir.path() / "missing.json"), AssetError);
}

}  // namespace
