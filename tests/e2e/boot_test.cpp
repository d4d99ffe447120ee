#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tests/testkit/test_world.h"

using testkit::HeistExecutable;
using testkit::RunProgram;
using testkit::TempDir;

namespace {
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  std::string line;
  while (std::getline(ss, line)) out.push_back(line);
  return out;
}
}  // namespace

TEST(Boot, HeadlessRunOpensTheSandboxAndExitsCleanly) {
  TempDir data;
  auto r = RunProgram(HeistExecutable(), {"--headless", "--frames", "120", "--data-dir", data.path().string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto lines = Lines(r.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Sandbox: scene Main is running"), lines.end())
      << "the boot scene opened Main";
  // Nothing but log lines: the scene's, and the integration start-up's.
  for (auto& l : lines) {
    const bool known = l.rfind("Sandbox: ", 0) == 0 || l.rfind("Social: ", 0) == 0 ||
                       l == "Events is initialized" || l == "The apps is initialized...";
    EXPECT_TRUE(known) << l;
  }
}

TEST(Boot, ASeededRunRepeatsExactly) {
  TempDir data;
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
  const Case cases[] = {{{"--bogus"}}, {{"--frames", "many"}}, {{"--window", "big"}}, {{"--fixed-dt", "0"}}};
  for (const auto& c : cases) {
    auto r = RunProgram(HeistExecutable(), c.args);
    EXPECT_NE(r.exitCode, 0) << c.args[0];
    EXPECT_NE(r.err.find("Usage:"), std::string::npos) << c.args[0];
  }
  auto help = RunProgram(HeistExecutable(), {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
}

TEST(Boot, NoDisplayWithoutHeadlessSaysSoAndExits2) {
  TempDir data;
  auto r = RunProgram(HeistExecutable(), {"--frames", "1", "--data-dir", data.path().string()},
                      {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
  EXPECT_EQ(r.exitCode, 2);
  const auto lines = Lines(r.err);
  ASSERT_EQ(lines.size(), 1u) << r.err;
  EXPECT_NE(lines[0].find("--headless"), std::string::npos);
  EXPECT_NE(lines[0].find("xvfb-run"), std::string::npos);
}
