/*
 * Runs the game's start-up headless against a small asset folder written on the spot: the real
 * AppsSettings, an almost empty LevelsData and a one-object scene. Types are registered and the
 * asset database pointed at that folder before the scene loads; the apps start-up and the player's
 * start follow. The outcome is then read from two places, the captured log and the analytics
 * events file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "game/apps/apps_integration.h"
#include "game/flow/manager/game_manager.h"
#include "game/input/controller_inputs.h"
#include "game/level/flow_core_types.h"
#include "platform/core/application.h"
#include "platform/sdk/analytics.h"
#include "platform/sdk/social.h"
#include "tests/testkit/test_world.h"

using nlohmann::json;

namespace {

std::string ReadFile(const std::filesystem::path& p) {
  // Binary mode keeps the bytes as they are; a file that can't be opened gives an empty string.
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The game's start-up as the executable runs it, headless: the first scene loads, the
// integration starts from the game's own "AppsSettings", then the player presses play.
TEST(LevelStartEndToEnd, TheProgressionStartReachesTheConsoleAndTheAnalyticsFile) {
  testkit::TempDir assets, data;
  assets.Write("resources/AppsSettings.asset.json", ReadFile(testkit::AssetDir() / "resources/AppsSettings.asset.json"));
  assets.Write("settings/LevelsData.asset.json", R"({"type": "LevelsData", "instanceId": 14202, "fields": {}})");
  assets.Write("scenes/Level.scene.json",
               R"({"objects": [{"name": "GameManager", "components": [
                   {"type": "GameManager", "fields": {"_levelsData": {"asset": "settings/LevelsData"}}}]}]})");
  platform::Application::setHeadless(true);
  platform::Application::setPersistentDataPath(data.path());
  game::RegisterFlowCoreTypes();
  RegisterGameManagerTypes();
  apps::RegisterAppsTypes();
  auto& db = platform::AssetDatabase::get();
  db.Clear();
  db.setRoot(assets.path());

  testkit::TestWorld world;
  db.InstallSceneBuilder(world.world());
  world->LoadScene("Level");
  ASSERT_TRUE(world->lastLoadError().empty()) << world->lastLoadError();
  apps::RunAppsStartup();
  world.Step(10);
  ASSERT_TRUE(GameManager::Instance);
  GameManager::Instance->MakeStarted();

  std::vector<std::string> lines;
  for (auto& l : world.log().lines) lines.push_back(l.message);
  // Index of the first equal line, or the line count when there is none: with 40 lines a missing
  // message gives 40.
  auto at = [&](const std::string& m) { return std::find(lines.begin(), lines.end(), m) - lines.begin(); };
  const auto n = static_cast<std::ptrdiff_t>(lines.size());
  EXPECT_LT(at("Events is initialized"), at("The apps is initialized..."));
  // The order check above would also pass if this second message were missing, so its presence is
  // tested on its own.
  EXPECT_LT(at("The apps is initialized..."), n);
  EXPECT_LT(at("Social: LogAppEvent fb_mobile_activate_app"), n);
  EXPECT_LT(at("Progress-Event, ProgressionStatus: Start, progression: Level_1, score: 1"), n);
  EXPECT_EQ(world.log().Count(platform::LogLevel::Error), 0);

  bool found = false;
  std::ifstream in(platform::sdk::Analytics::eventsFile());
  for (std::string line; std::getline(in, line);) {
    const json j = json::parse(line);
    // The whole args object is compared, so an additional or missing field fails to match.
    if (j["call"] == "ProgressionEvent" && j["args"] == json{{"status", 1}, {"progression", "Level_1"}, {"score", 1}})
      found = true;
  }
  EXPECT_TRUE(found) << ReadFile(platform::sdk::Analytics::eventsFile());

  // These states are static and outlive the test, so they are reset for the tests that run later
  // in the same process.
  GameManager::ResetStatics();
  engine::input::ControllerInputs::Reset();
  apps::EventsLogger::ClearEvents();
  apps::AppsIntegration::ResetState();
  apps::ResetAppsStartup();
  platform::sdk::Social::Reset();
  db.Clear();
  db.setRoot(testkit::AssetDir());
  platform::Application::setPersistentDataPath({});
}

}  // namespace
