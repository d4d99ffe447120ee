/*
 * Runs the game's executable as a separate process and judges it from outside, by its exit code,
 * its standard output and its error output. Runs meant to get past the command line are given a
 * temporary data directory, which keeps one test's files apart from another's, and some tests also
 * write input scripts there. Output is split into lines where a test needs an exact line, or needs
 * to know that an error took just one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "tests/testkit/test_world.h"

using testkit::HeistExecutable;
using testkit::RunProgram;
using testkit::TempDir;

namespace {
// A final newline adds no empty entry and empty text gives an empty list, so a size of 1 means
// exactly one line was printed.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  std::string line;
  while (std::getline(ss, line)) out.push_back(line);
  return out;
}
}  // namespace

TEST(Boot, HeadlessRunOpensTheGameAndExitsCleanly) {
  TempDir data;
  // A tap on the menu's PLAY starts the level.
  data.Write("start.json", R"({"steps": [{"frame": 10, "pointer": [270, 265], "down": true}, {"frame": 12, "down": false}]})");
  // The tap ends in frame 12, which leaves more than 100 of the 120 frames for the level to be
  // placed and started.
  auto r = RunProgram(HeistExecutable(), {"--headless", "--frames", "120", "--data-dir", data.path().string(),
                                          "--input-script", (data.path() / "start.json").string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto lines = Lines(r.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Progress-Event, ProgressionStatus: Start, progression: Level_1, score: 1"),
            lines.end())
      << "the boot scene opened Main, which placed the first level and started it";
  // Nothing but log lines: the integration start-up's, the level's start and the silent sound's one line.
  for (auto& l : lines) {
    // rfind with position 0 can match only at the start of the line, so comparing it with 0 tests
    // for a prefix. A new log line at start-up has to be added here or the test fails.
    const bool known = l.rfind("Social: ", 0) == 0 || l == "Events is initialized" ||
                       l == "The apps is initialized..." || l.rfind("Progress-Event, ", 0) == 0 ||
                       l == "Sound is off: headless run";
    EXPECT_TRUE(known) << l;
  }
}

TEST(Boot, TheSandboxStillRunsInASceneOfItsOwn) {
  TempDir data;
  auto r = RunProgram(HeistExecutable(),
                      {"--headless", "--scene", "Sandbox", "--frames", "120", "--data-dir", data.path().string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto lines = Lines(r.out);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Sandbox: scene Sandbox is running"), lines.end());
}

TEST(Boot, ASeededRunRepeatsExactly) {
  TempDir data;
  // Both runs share the data directory too, so the second starts with whatever the first left
  // there and must still print the same.
  const std::vector<std::string> args = {"--headless", "--frames", "200", "--seed", "7", "--data-dir",
                                         data.path().string()};
  auto a = RunProgram(HeistExecutable(), args);
  auto b = RunProgram(HeistExecutable(), args);
  EXPECT_EQ(a.exitCode, 0);
  EXPECT_EQ(a.out, b.out);
}

TEST(Boot, ABrokenSceneStopsWithOneLineNamingFileAndField) {
  TempDir data;
  auto r = RunProgram(HeistExecutable(), {"--headless", "--scene", "Broken", "--data-dir", data.path().string()});
  EXPECT_NE(r.exitCode, 0);
  const auto lines = Lines(r.err);
  ASSERT_EQ(lines.size(), 1u) << r.err;
  EXPECT_NE(lines[0].find("Broken.scene.json"), std::string::npos);
  // The doubled d belongs to the expected name. A shorter spelling would still be found inside it,
  // but would no longer show which of the two was reported.
  EXPECT_NE(lines[0].find("_degreesPerSecondd"), std::string::npos);
  EXPECT_NE(lines[0].find("unknown field"), std::string::npos);
}

TEST(Boot, AMissingSceneIsAnErrorNotACrash) {
  TempDir data;
  auto r = RunProgram(HeistExecutable(), {"--headless", "--scene", "Nowhere", "--data-dir", data.path().string()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("no such scene \"Nowhere\""), std::string::npos) << r.err;
}

TEST(Boot, BadFlagsPrintTheUsage) {
  struct Case {
    std::vector<std::string> args;
  };
  // One unknown flag, then three flags with a value that is refused: a word for a count, a word
  // for a size, and a time step of zero.
  const Case cases[] = {{{"--bogus"}}, {{"--frames", "many"}}, {{"--window", "big"}}, {{"--fixed-dt", "0"}}};
  for (const auto& c : cases) {
    auto r = RunProgram(HeistExecutable(), c.args);
    EXPECT_NE(r.exitCode, 0) << c.args[0];
    EXPECT_NE(r.err.find("Usage:"), std::string::npos) << c.args[0];
  }
  // Help that was asked for goes to standard output with exit code 0, while the usage after a bad
  // flag goes to the error output with a failing code.
  auto help = RunProgram(HeistExecutable(), {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
}

TEST(Boot, NoDisplayWithoutHeadlessSaysSoAndExits2) {
  TempDir data;
  // SDL finds a display or a driver through these variables on Linux. The run has to go without
  // them, or the result would depend on whether the tests are started from a desktop.
  auto r = RunProgram(HeistExecutable(), {"--frames", "1", "--data-dir", data.path().string()},
                      {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
  EXPECT_EQ(r.exitCode, 2);
  const auto lines = Lines(r.err);
  ASSERT_EQ(lines.size(), 1u) << r.err;
  // The single line has to name both ways out: running headless, or running under a virtual X
  // server.
  EXPECT_NE(lines[0].find("--headless"), std::string::npos);
  EXPECT_NE(lines[0].find("xvfb-run"), std::string::npos);
}

TEST(Boot, ASessionsInputIsRecordedAndReplayed) {
  TempDir dir;
  // The stick is held right from frame 0, the key joins it at frame 30 and both are let go at
  // frame 60, so the 90 frames hold a change of each kind and a stretch of rest.
  dir.Write("script.json", R"({"steps": [{"frame": 0, "stick": [1, 0]}, {"frame": 30, "keys": ["w"]},
                                           {"frame": 60, "stick": [0, 0], "keys": []}]})");
  const std::string rec = (dir.path() / "session.json").string();
  auto r = RunProgram(HeistExecutable(), {"--headless", "--frames", "90", "--input-script",
                                          (dir.path() / "script.json").string(), "--record", rec,
                                          "--data-dir", dir.path().string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Input of 90 frames recorded to " + rec), std::string::npos);
  std::ifstream in(rec);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("\"frameCount\": 90"), std::string::npos);
  EXPECT_NE(text.str().find("\"w\""), std::string::npos) << "the scripted key is in the recording";

  auto again = RunProgram(HeistExecutable(), {"--headless", "--frames", "90", "--replay", rec, "--data-dir",
                                              dir.path().string()});
  EXPECT_EQ(again.exitCode, 0) << again.err;
}

TEST(Boot, BadInputFilesStopWithOneLine) {
  TempDir dir;
  // The JSON itself is valid, but a word stands where a frame number belongs. The error therefore
  // has to give the place in the document: /steps/0/frame is the frame of the first step.
  dir.Write("bad.json", R"({"steps": [{"frame": "soon"}]})");
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"--replay", (dir.path() / "none.json").string()}, "cannot open the file"},
      {{"--input-script", (dir.path() / "bad.json").string()}, "bad.json: /steps/0/frame"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--headless", "--frames", "5", "--data-dir", dir.path().string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = RunProgram(HeistExecutable(), args);
    EXPECT_EQ(r.exitCode, 1) << c.says;
    const auto lines = Lines(r.err);
    // One line exactly: a bad file must not bring the usage text or follow-up errors with it.
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
  }
  // The test creates neither a nor b. The usage is expected, not "cannot open the file" as above,
  // so the clash of the two flags has to be reported ahead of a missing file.
  auto both = RunProgram(HeistExecutable(), {"--headless", "--input-script", "a", "--replay", "b"});
  EXPECT_NE(both.exitCode, 0);
  EXPECT_NE(both.err.find("Usage:"), std::string::npos);
}
