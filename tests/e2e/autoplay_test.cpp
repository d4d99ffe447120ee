// The autoplayer wins every shipped level headless through the joystick; a recorded run replays
// to the same final state; a recording from another build or catalogue is refused in one line.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "tests/testkit/test_world.h"

namespace fs = std::filesystem;
using testkit::HeistExecutable;
using testkit::RunProgram;

namespace {

// Keeps the lines in which the pattern is found anywhere, so callers anchor it with ^ themselves.
// The lines stay in the order they were printed, which the level order check relies on.
std::vector<std::string> Matching(const std::string& out, const std::regex& re) {
  std::vector<std::string> lines;
  std::stringstream ss(out);
  for (std::string l; std::getline(ss, l);)
    if (std::regex_search(l, re)) lines.push_back(l);
  return lines;
}
// Gives the 16 hex digits of the first state hash in the output, or an empty string when none was
// printed; the tests below read an empty result as a run that was not played.
std::string HashOf(const std::string& out) {
  std::smatch m;
  static const std::regex re("state hash: ([0-9a-f]{16})");
  return std::regex_search(out, m, re) ? m[1].str() : "";
}
// A file that cannot be opened gives an empty string, not an error, so callers have to check what
// they got.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
// Counts levels by searching the catalogue's text without parsing it, so it depends on the exact
// spacing after the colon. Moving one character past each hit keeps the search from finding the
// same entry again.
int CatalogueSize() {
  const std::string c = Slurp(testkit::AssetDir() / "settings/LevelContainer.asset.json");
  int n = 0;
  for (size_t at = 0; (at = c.find("\"asset\": \"levels/", at)) != std::string::npos; ++at) ++n;
  return n;
}

TEST(Autoplay, WinsEveryShippedLevelInOrderAndSaysSoPerLevel) {
  const int n = CatalogueSize();
  // An unreadable catalogue counts as 0 and stops here. At least two levels are needed for their
  // order to mean anything.
  ASSERT_GE(n, 2);
  const auto r = RunProgram(HeistExecutable(), {"--headless", "--autoplay", "--seed", "7"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  // The anchor and the number keep the closing "autoplay:" summary out of the list.
  const auto lines = Matching(r.out, std::regex("^level \\d+ "));
  ASSERT_EQ(static_cast<int>(lines.size()), n) << r.out;
  // The groups are level number, money banked, money in total, stars, seconds and shocks. The line
  // has to end in "won", so a level that ended otherwise does not match.
  static const std::regex line(
      "^level (\\d+) \"[^\"]+\": money (\\d+)/(\\d+), stars ([0-3]), ([0-9.]+) s, shocks (\\d+), won$");
  for (int i = 0; i < n; ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[i], m, line)) << lines[i];
    EXPECT_EQ(std::stoi(m[1]), i + 1) << "in order";
    // At least 40 percent of the money, in whole numbers: 50 of 120 gives 500 >= 480 and passes,
    // 47 of 120 gives 470 and fails.
    EXPECT_GE(std::stoi(m[2]) * 10, std::stoi(m[3]) * 4) << "the minimum was banked: " << lines[i];
    if (i == 0) {
      EXPECT_LT(std::stod(m[5]), 90.0) << "level 1 teaches; it is quick";
    }
  }
  EXPECT_NE(r.out.find("autoplay: " + std::to_string(n) + " of " + std::to_string(n) + " levels won"),
            std::string::npos)
      << r.out;
}

TEST(Autoplay, OneLevelByNumberAndALevelThatIsNotThere) {
  const auto r = RunProgram(HeistExecutable(), {"--headless", "--autoplay", "--level", "2", "--levels", "1", "--seed", "7"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  const auto lines = Matching(r.out, std::regex("^level \\d+ "));
  ASSERT_EQ(lines.size(), 1u) << r.out;
  EXPECT_EQ(lines[0].rfind("level 2 ", 0), 0u) << lines[0];
  const auto none = RunProgram(HeistExecutable(), {"--headless", "--autoplay", "--level", "999"});
  // A level that does not exist exits with 2, apart from the 1 of a run that was played but not
  // won.
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_NE(none.err.find("there is no level 999"), std::string::npos) << none.err;
}

// A run whose frames run out mid-level says which level it left and that it did not win it.
TEST(Autoplay, ALevelCutShortByTheEndOfTheRunIsNotWon) {
  // Same level and seed as the winning run in the test above; the limit of 300 frames is what
  // makes the difference.
  const auto r = RunProgram(HeistExecutable(),
                            {"--headless", "--autoplay", "--level", "2", "--levels", "1", "--seed", "7", "--frames", "300"});
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  const auto lines = Matching(r.out, std::regex("^level \\d+ "));
  ASSERT_EQ(lines.size(), 1u) << r.out;
  EXPECT_TRUE(std::regex_match(lines[0], std::regex("^level 2 \"[^\"]+\": money \\d+/\\d+, stars [0-3], [0-9.]+ s, "
                                                    "shocks \\d+, unfinished \\(the run ended\\)$")))
      << lines[0];
  EXPECT_NE(r.out.find("autoplay: 0 of 1 levels won"), std::string::npos) << r.out;
}

struct Replay : ::testing::Test {
  testkit::TempDir dir;
  // Only names the path; the recording run creates the file.
  fs::path file() const { return dir.path() / "run.json"; }
};

// The autoplayer lifts its finger and taps PLAY again within one frame: the recording must keep
// that frame's press and release, or the replay starts the level a frame late and parts from it.
// Seeded, so the recorded run is one the autoplayer wins (the replay takes the seed from the file).
TEST_F(Replay, ARecordedAutoplayRunReplaysTwiceToTheSameState) {
  const auto rec = RunProgram(HeistExecutable(), {"--headless", "--autoplay", "--level", "1", "--levels", "1", "--seed",
                                                  "7", "--record", file().string()});
  ASSERT_EQ(rec.exitCode, 0) << rec.out << rec.err;
  const std::string hash = HashOf(rec.out);
  // Two runs without a hash would compare as equal, so an empty one is ruled out before the
  // replays.
  ASSERT_FALSE(hash.empty()) << rec.out;
  const std::string text = Slurp(file());
  for (const char* key : {"\"build\"", "\"catalogue\"", "\"seed\"", "\"level\"", "\"changes\""})
    EXPECT_NE(text.find(key), std::string::npos) << key;
  // The second pass shows that replaying leaves the recording usable. Level and seed are not given
  // on the command line, so they have to come from the file.
  for (int i = 0; i < 2; ++i) {
    const auto rep = RunProgram(HeistExecutable(), {"--headless", "--replay", file().string()});
    EXPECT_EQ(rep.exitCode, 0) << rep.out << rep.err;
    EXPECT_EQ(HashOf(rep.out), hash) << "replay " << i + 1 << ":\n" << rep.out;
  }
}

TEST_F(Replay, ARecordingOfAnotherBuildOrCatalogueIsRefusedInOneLine) {
  const auto rec = RunProgram(HeistExecutable(), {"--headless", "--autoplay", "--levels", "1", "--frames", "30",
                                                  "--record", file().string()});
  // Thirty frames need not finish a level, so the exit code is left alone and only the file is
  // required.
  ASSERT_TRUE(fs::exists(file())) << rec.out << rec.err;
  const std::string text = Slurp(file());
  for (const std::string key : {"build", "catalogue"}) {
    const std::string tag = "\"" + key + "\": \"";
    const size_t at = text.find(tag);
    ASSERT_NE(at, std::string::npos) << text;
    std::string changed = text;
    // Overwrites the 16 characters after the opening quote, which keeps the length and the rest of
    // the JSON as they were. For "build" the tag is 10 characters long, so the value starts 10
    // after the hit.
    changed.replace(at + tag.size(), 16, "0123456789abcdef");
    const fs::path other = dir.path() / (key + ".json");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the program opens it.
    std::ofstream(other) << changed;
    const auto rep = RunProgram(HeistExecutable(), {"--headless", "--replay", other.string()});
    EXPECT_EQ(rep.exitCode, 1);
    EXPECT_EQ(HashOf(rep.out), "") << "nothing was played";
    const std::string want = key == "build" ? "was recorded by another build" : "was recorded on another level catalogue";
    EXPECT_NE(rep.err.find(want), std::string::npos) << rep.err;
    EXPECT_EQ(std::count(rep.err.begin(), rep.err.end(), '\n'), 1) << rep.err;
  }
}

}  // namespace
