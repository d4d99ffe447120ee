/*
 * Checks where analytics events end up on disk. The fixture points the persistent data path at a
 * temporary folder, and the tests send design events and read the events file back. One test
 * covers plain appending, the other puts a FIFO or a symbolic link at the path and expects the
 * event to be dropped with one warning.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/sdk/analytics.h"
#include "tests/testkit/test_world.h"

namespace fs = std::filesystem;
using platform::sdk::Analytics;

namespace {

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct AnalyticsFile : ::testing::Test {
  testkit::TempDir dir;
  platform::ScopedLogCapture log;
  void SetUp() override {
    platform::Application::setPersistentDataPath(dir.path());
    // The folder has to exist before a test creates a FIFO or link in it, since neither call makes
    // parent folders.
    fs::create_directories(Analytics::eventsFile().parent_path());
  }
  void TearDown() override { Analytics::Reset(); }
};

TEST_F(AnalyticsFile, CallsAreAppendedToARegularFileOnly) {
  Analytics::DesignEvent("first");
  Analytics::DesignEvent("second");
  const std::string text = Slurp(Analytics::eventsFile());
  // Each event ends in one newline, so counting newlines counts events.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
  EXPECT_EQ(log.sink().Count(platform::LogLevel::Warning), 0);
}

TEST_F(AnalyticsFile, AFifoOrALinkInItsPlaceIsNotWrittenAndSaysSoInOneLine) {
  const fs::path outside = dir.path() / "elsewhere.txt";
  dir.Write("elsewhere.txt", "untouched\n");
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"a FIFO", [] { ASSERT_EQ(::mkfifo(Analytics::eventsFile().c_str(), 0644), 0); }},
      {"a symbolic link", [&] { fs::create_symlink(outside, Analytics::eventsFile()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.sink().lines.clear();
    c.make();
    // A FIFO without a reader used to block here for ever.
    Analytics::DesignEvent("lost");
    ASSERT_EQ(log.sink().Count(platform::LogLevel::Warning), 1);
    EXPECT_NE(log.lines().back().message.find(Analytics::eventsFile().string()), std::string::npos);
    EXPECT_EQ(log.lines().back().message.find('\n'), std::string::npos);
    EXPECT_EQ(Slurp(outside), "untouched\n");
    // Removes the link itself and not its target, and frees the path for the next case.
    fs::remove(Analytics::eventsFile());
  }
}

}  // namespace
