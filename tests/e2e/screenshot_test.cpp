/*
 * Runs the built game as a separate program and judges it by its exit code, its error text and the
 * picture it leaves. Each test writes into its own temporary folder. Machines without the game or
 * without GL skip the drawing tests instead of failing them.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/render/sprite.h"
#include "tests/testkit/test_world.h"

namespace {

using testkit::RunProgram;

class Screenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running.
    if (!std::filesystem::exists(testkit::HeistExecutable())) GTEST_SKIP() << "the game is not built";
  }
  testkit::TempDir dir;
};

TEST_F(Screenshot, WritesThePictureOfTheAskedFrameWithoutADisplay) {
  const auto out = dir.path() / "frame.png";
  const auto r = RunProgram(testkit::HeistExecutable(),
                            {"--scene", "RenderSandbox", "--frames", "5", "--screenshot", out.string(), "--data-dir",
                             (dir.path() / "data").string()},
                            {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
  // Code 2 also stands for refused options, so the error text must say "cannot" before the test is
  // skipped; any other 2 fails below.
  if (r.exitCode == 2 && r.err.find("cannot") != std::string::npos) GTEST_SKIP() << "no GL here: " << r.err;
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_TRUE(std::filesystem::exists(out));
  platform::Sprite png;
  png.LoadImage(out.string());
  EXPECT_EQ(png.width(), 540);
  EXPECT_EQ(png.height(), 960);
  // The player's capsule is in the middle of the picture: orange.
  const auto& px = png.pixels();
  // Row 480, column 270, four bytes a pixel: (480 * 540 + 270) * 4 = 1037880, the offset of the
  // red byte.
  const size_t at = (static_cast<size_t>(480) * 540 + 270) * 4;
  EXPECT_GT(px[at], 180);
  // Two bytes on is blue; strong red with weak blue fits orange.
  EXPECT_LT(px[at + 2], 120);
}

TEST_F(Screenshot, ARunThatEndsBeforeItsLastFrameWritesItsLastDrawnFrame) {
  // The autoplayer quits once level 1 is won, long before frame 100000.
  const auto out = dir.path() / "end.png";
  const auto r = RunProgram(testkit::HeistExecutable(),
                            {"--autoplay", "--levels", "1", "--seed", "7", "--window", "90x160", "--frames", "100000",
                             "--screenshot", out.string(), "--data-dir", (dir.path() / "data").string()},
                            {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
  if (r.exitCode == 2 && r.err.find("cannot") != std::string::npos) GTEST_SKIP() << "no GL here: " << r.err;
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_TRUE(std::filesystem::exists(out)) << "a run reported as done wrote no picture";
  platform::Sprite png;
  png.LoadImage(out.string());
  // The picture follows the --window size instead of the 540 by 960 seen without that option.
  EXPECT_EQ(png.width(), 90);
  EXPECT_EQ(png.height(), 160);
}

TEST_F(Screenshot, IsRefusedInAHeadlessRun) {
  // Being refused needs no GL, so this test has no skip for it.
  const auto r = RunProgram(testkit::HeistExecutable(),
                            {"--headless", "--scene", "RenderSandbox", "--frames", "2", "--screenshot",
                             (dir.path() / "x.png").string(), "--data-dir", (dir.path() / "data").string()});
  EXPECT_EQ(r.exitCode, 2);
  // The message must name the option that clashes, and no picture may be left behind.
  EXPECT_NE(r.err.find("--headless"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.png"));
}

TEST_F(Screenshot, AnUnwritablePathFailsTheRun) {
  const auto r = RunProgram(testkit::HeistExecutable(),
                            {"--scene", "RenderSandbox", "--frames", "1", "--screenshot",
                             (dir.path() / "missing" / "dir" / "x.png").string(), "--data-dir",
                             (dir.path() / "data").string()},
                            {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
  if (r.exitCode == 2) GTEST_SKIP() << "no GL here: " << r.err;
  // A picture that can't be written ends with 1, distinct from the 2 used for refused options and
  // missing GL.
  EXPECT_EQ(r.exitCode, 1);
}

}  // namespace
