/*
 * Runs the built game headless for ten frames on a temporary data folder and checks that its
 * events report being initialized before its apps do, and that an events file is left in that
 * folder.
 */
#include <gtest/gtest.h>

#include "tests/testkit/test_world.h"

namespace {

TEST(HeistStartup, AHeadlessRunStartsTheIntegrationFromTheDefaultSettings) {
  testkit::TempDir data;
  auto r = testkit::RunProgram(testkit::HeistExecutable(),
                               {"--headless", "--frames", "10", "--data-dir", data.path().string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const auto events = r.out.find("Events is initialized");
  const auto apps = r.out.find("The apps is initialized...");
  ASSERT_NE(events, std::string::npos) << r.out;
  ASSERT_NE(apps, std::string::npos) << r.out;
  EXPECT_LT(events, apps);
  EXPECT_TRUE(std::filesystem::exists(data.path() / "analytics" / "events.jsonl"));
}

}  // namespace
