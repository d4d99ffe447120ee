/*
 * Checks recordings at their limits: huge frame counts, unreadable files, edges that fall inside
 * one frame, and a joystick steered by a script. The round-trip tests share one path: run a world
 * with an InputPlayer in Record mode, note what the game reads after a step, save, reset Input,
 * load the file into a new world and compare. Input is process-wide state, so it is reset between
 * those runs as well as around a test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/screen.h"
#include "platform/input/input.h"
#include "platform/input/joystick.h"
#include "platform/input/playback.h"
#include "tests/testkit/test_world.h"

using namespace platform;

namespace {

struct Recordings : ::testing::Test {
  void SetUp() override { Input::Reset(); }
  void TearDown() override { Input::Reset(); }
  testkit::TempDir dir;
};

// Nested(3) gives "[[[]]]". The brackets balance, so depth is the one thing wrong with the text.
std::string Nested(int depth) {
  return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

TEST_F(Recordings, AHugeFrameCountCostsNothingUntilPlayed) {
  // 71 bytes that used to ask for hundreds of megabytes, or end in bad_alloc.
  const std::string text = R"({"format":"heist-input","version":1,"frameCount":4611686018427387904,"changes":[]})";
  const InputRecording r = InputRecording::Parse(text, "big.json");
  EXPECT_EQ(r.frameCount(), int64_t{1} << 62);
  // The index is 2^62 - 1 with no change before it, so the lookup has to answer with a default
  // frame.
  EXPECT_EQ(r.At(r.frameCount() - 1), RecordedFrame{});
  // The single change sits on the last valid frame, 10^12 - 1, so an early frame such as 5 must
  // still read as untouched.
  const InputRecording one = InputRecording::Parse(
      R"({"format":"heist-input","version":1,"frameCount":1000000000000,
          "changes":[{"frame":999999999999,"down":true,"pointer":[3,4]}]})",
      "late.json");
  EXPECT_FALSE(one.At(5).input.pointerDown);
  EXPECT_TRUE(one.At(999999999999).input.pointerDown);
}

TEST_F(Recordings, UnreadableFilesAreOneErrorNamingTheFile) {
  struct Case {
    const char* name;
    std::string text;
    const char* says;
  };
  // 1e400 does not fit a double, so reading the JSON already fails. 1e300 does fit and has to be
  // turned down by the range check instead. The last member is a fragment looked for in the
  // message.
  const Case scripts[] = {
      {"a number too large", R"({"steps": [{"frame": 0, "pointer": [1e400, 0]}]})", "bad JSON at line 1"},
      {"nested deeply", R"({"steps": )" + Nested(5000) + "}", "nested deeper"},
      {"a pointer beyond any screen", R"({"steps": [{"frame": 0, "pointer": [1e300, 0]}]})", "within range"},
  };
  for (const Case& c : scripts) {
    SCOPED_TRACE(c.name);
    try {
      InputScript::Parse(c.text, "s.json");
      ADD_FAILURE() << "accepted";
    } catch (const AssetError& e) {
      EXPECT_EQ(e.file(), "s.json");
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      // The nested script holds 10,000 brackets, so a message that quoted its input would go past
      // this limit.
      EXPECT_LT(std::string(e.what()).size(), 300u);
    }
  }
  // 18446744073709551615 is 2^64 - 1, which fits an unsigned 64-bit integer but not the signed
  // frame count. In the last case a number stands where a boolean belongs, and the message must
  // give its path.
  const Case recordings[] = {
      {"a number too large", R"({"format":"heist-input","version":1,"frameCount":1e400,"changes":[]})",
       "bad JSON at line 1"},
      {"nested deeply", R"({"format":"heist-input","version":1,"frameCount":1,"changes":)" + Nested(5000) + "}",
       "nested deeper"},
      {"a frame count past 64 bits", R"({"format":"heist-input","version":1,"frameCount":18446744073709551615,"changes":[]})",
       "expected a frame count"},
      {"an edge that is not true or false",
       R"({"format":"heist-input","version":1,"frameCount":1,"changes":[{"frame":0,"down":false,"pointer":[0,0],"pressed":1}]})",
       "/changes/0/pressed: expected true or false"},
  };
  for (const Case& c : recordings) {
    SCOPED_TRACE(c.name);
    try {
      InputRecording::Parse(c.text, "r.json");
      ADD_FAILURE() << "accepted";
    } catch (const AssetError& e) {
      EXPECT_EQ(e.file(), "r.json");
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

// A press and a release inside one frame leave the held state as it was; a replay that only had
// the held states would lose the tap (or a lift and new press) that the session saw.
TEST_F(Recordings, PressesAndReleasesWithinOneFrameReplayAsTheyHappened) {
  // The frame's edges as the game reads them.
  auto now = [] {
    // A tap reads as "pressed released ", so one string comparison covers the three edges and a
    // failure prints both sides readably.
    return std::string(Input::GetPointerDown() ? "pressed " : "") + (Input::GetPointerUp() ? "released " : "") +
           (Input::GetKeyDown("space") ? "space" : "");
  };
  struct Case {
    const char* name;
    std::function<void(int)> feed;  // frame 3 holds what the case is about
  };
  const Case cases[] = {
      {"a tap inside one frame",
       [](int i) {
         if (i == 3) Input::SetPointer(true, {10, 10}), Input::SetPointer(false, {10, 10});
       }},
      {"a lift and a new press inside one frame",
       [](int i) {
         if (i == 1) Input::SetPointer(true, {10, 10});
         // The comma keeps both calls under the one if. The pointer is held before and after frame
         // 3, so the held states alone show nothing of the lift.
         if (i == 3) Input::SetPointer(false, {10, 10}), Input::SetPointer(true, {20, 20});
         if (i == 5) Input::SetPointer(false, {20, 20});
       }},
      {"a key tapped inside one frame",
       [](int i) {
         if (i == 3) Input::SetKey("space", true), Input::SetKey("space", false);
       }},
      {"the same tap in two frames running",
       [](int i) {
         // Frames 3 and 4 carry equal input. A recorder that skipped a frame for being equal to
         // the one before would lose the second tap.
         if (i == 3 || i == 4) Input::SetPointer(true, {10, 10}), Input::SetPointer(false, {10, 10});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp ran once for the whole loop, so what the previous case left in Input has to be cleared
    // here.
    Input::Reset();
    const auto file = dir.path() / "edges.json";
    std::vector<std::string> live;
    {
      testkit::TestWorld tw;
      InputPlayer* rec = tw->AddModule<InputPlayer>(InputPlayer::Mode::Record);
      for (int i = 0; i < 8; ++i) {
        Input::BeginFrame();
        c.feed(i);
        tw.Step();
        live.push_back(now());
      }
      rec->recording().Save(file);
    }
    // Had the live run seen no edge, an equally empty replay would pass the comparison below.
    ASSERT_NE(live[3], "") << "the session saw the edge";
    Input::Reset();
    testkit::TestWorld tw;
    tw->AddModule<InputPlayer>(InputRecording::Load(file));
    for (int i = 0; i < 8; ++i) {
      tw.Step();
      EXPECT_EQ(now(), live[static_cast<size_t>(i)]) << "frame " << i;
    }
  }
}

TEST_F(Recordings, AScriptedJoystickIsRecordedAndReplayedAlike) {
  const auto file = dir.path() / "stick.json";
  std::vector<Vec2> live;
  {
    testkit::TestWorld tw;
    auto* stick = tw.Create("Stick")->AddComponent<Joystick>();
    // Script and recorder share one world, so the recorder has to pick up input that another
    // player supplies. Frames 2 to 5 hold (0.6, 0.8), 6 to 8 hold (-1, 0), 9 and 10 are released,
    // and from 11 on the "stick" key steers instead.
    tw->AddModule<InputPlayer>(InputScript::Parse(R"({"steps": [
        {"frame": 2, "joystick": [0.6, 0.8]}, {"frame": 6, "joystick": [-1, 0]},
        {"frame": 9, "joystick": null}, {"frame": 11, "stick": [0, -1]}]})"));
    InputPlayer* rec = tw->AddModule<InputPlayer>(InputPlayer::Mode::Record);
    for (int i = 0; i < 14; ++i) {
      tw.Step();
      live.push_back(stick->direction());
    }
    rec->recording().Save(file);
  }
  Input::Reset();
  const InputRecording loaded = InputRecording::Load(file);
  ASSERT_EQ(loaded.frameCount(), 14);
  testkit::TestWorld tw;
  auto* stick = tw.Create("Stick")->AddComponent<Joystick>();
  tw->AddModule<InputPlayer>(loaded);
  for (int i = 0; i < 14; ++i) {
    tw.Step();
    EXPECT_EQ(stick->direction(), live[static_cast<size_t>(i)]) << "frame " << i;
  }
  EXPECT_EQ(live[3], Vec2(0.6f, 0.8f)) << "the script did steer the stick";
  EXPECT_EQ(live[9], Vec2(0)) << "and let it go";
}

}  // namespace
