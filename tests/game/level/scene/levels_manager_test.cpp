// The level loader on small level files: which level is placed, testing mode, refused levels,
// reloads, and the boot scene.
#include <gtest/gtest.h>

#include "game/level/scene/game_scenes.h"
#include "platform/core/application.h"
#include "tests/game/gameplay_fixture.h"

using game::level::Level;
using game::level::LevelsManager;
using namespace gameplay_test;

namespace {

// Sets up what the tests share: two level files, A worth 7 and B worth 25, and a scene builder
// tied to this world. A test then writes its catalogue and scene before it loads, because the load
// depends on both.
struct Loader : ::testing::Test {
  Loader() {
    RegisterGameTypes();
    GameManager::ResetStatics();
    platform::Application::setPersistentDataPath(data.path());
    platform::AssetDatabase::get().InstallSceneBuilder(tw.world());
    assets.dir.Write("levels/Level_A.prefab.json", LevelPrefab("Level_A", {{"ATM 1", 3}, {"ATM 2", 4}}));
    assets.dir.Write("levels/Level_B.prefab.json",
                     LevelPrefab("Level_B", {{"ATM 1", 8}, {"ATM 2", 12}, {"ATM 3", 5}}));
  }
  // GameManager keeps static state that would carry into the next test. This body runs before the
  // members are destroyed, so the reset happens while the world is still alive.
  ~Loader() override { GameManager::ResetStatics(); }
  // A failed ASSERT leaves this helper but not the calling test, so a load error is recorded and
  // the test goes on.
  void Load(const std::string& scene = "Main") {
    tw->LoadScene(scene);
    ASSERT_EQ(tw->lastLoadError(), "");
  }
  platform::Transform* Container() { return tw.world().FindByName("Levels")->transform(); }
  int ErrorLines() { return tw.log().Count(platform::LogLevel::Error); }

  testkit::TempAssets assets;
  testkit::TempDir data;
  testkit::TestWorld tw;
};

TEST_F(Loader, PlacesACopyOfTheLevelTheProgressNamesUnderTheContainer) {
  // The progress names index 1 while the test index is 0, so finding Level_B shows that with
  // testing off the progress decides.
  WriteCatalogue(assets.dir, {"levels/Level_A", "levels/Level_B"}, false, 0, /*idLevel=*/1);
  assets.dir.Write("scenes/Main.scene.json", MainScene());
  Load();
  Level* level = LevelsManager::currentLevel();
  ASSERT_NE(level, nullptr);
  EXPECT_TRUE(LevelsManager::isLevelLoaded());
  EXPECT_EQ(level->sceneObject()->name(), "Level_B");
  EXPECT_EQ(level->transform()->parent(), Container()) << "a copy in the scene, not the template";
  EXPECT_FALSE(level->sceneObject()->isTemplate());
  EXPECT_EQ(level->MinMoney(), 10);
  EXPECT_EQ(level->MaxMoney(), 25);
  ASSERT_NE(level->levelsManager(), nullptr);
  EXPECT_EQ(level->levelsManager()->totalLevels(), 2);
  EXPECT_EQ(level->sceneContainer().gameManager.get(), GameManager::Instance.get());
}

TEST_F(Loader, TestingModeWithAPlacedLevelPlaysItWhereItStands) {
  // The test index points at Level_B, so getting Level_A shows that a level already in the scene
  // wins over the index.
  WriteCatalogue(assets.dir, {"levels/Level_A", "levels/Level_B"}, /*testing=*/true, 1);
  assets.dir.Write("scenes/Main.scene.json", MainScene(R"({"prefab": "levels/Level_A", "position": [5, 0, 0]})"));
  Load();
  Level* level = LevelsManager::currentLevel();
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->sceneObject()->name(), "Level_A");
  EXPECT_EQ(level->transform()->parent(), nullptr);
  EXPECT_EQ(Container()->childCount(), 0u) << "no copy is made";
  EXPECT_EQ(level->MaxMoney(), 7);
  EXPECT_EQ(level->MinMoney(), 2);
}

TEST_F(Loader, TestingModeWithoutAPlacedLevelCopiesTheTestIndex) {
  // The indexes disagree the other way round: test index 1, progress 0. Level_B can then come from
  // the test index but not from the progress.
  WriteCatalogue(assets.dir, {"levels/Level_A", "levels/Level_B"}, /*testing=*/true, 1, /*idLevel=*/0);
  assets.dir.Write("scenes/Main.scene.json", MainScene());
  Load();
  ASSERT_NE(LevelsManager::currentLevel(), nullptr);
  EXPECT_EQ(LevelsManager::currentLevel()->sceneObject()->name(), "Level_B");
  EXPECT_EQ(Container()->childCount(), 1u);
}

TEST_F(Loader, UnloadingTheSceneClearsTheCurrentLevel) {
  WriteCatalogue(assets.dir, {"levels/Level_A"});
  assets.dir.Write("scenes/Main.scene.json", MainScene());
  assets.dir.Write("scenes/Empty.scene.json", R"({"objects": []})");
  Load();
  // Without this check the test would also pass if no level had ever been loaded.
  ASSERT_TRUE(LevelsManager::isLevelLoaded());
  Load("Empty");
  EXPECT_EQ(LevelsManager::currentLevel(), nullptr);
  EXPECT_FALSE(LevelsManager::isLevelLoaded());
}

TEST_F(Loader, AReloadAfterAWinShowsTheNextLevelAndAfterAFailureTheSame) {
  WriteCatalogue(assets.dir, {"levels/Level_A", "levels/Level_B"});
  assets.dir.Write("scenes/Main.scene.json", MainScene());
  Load();
  EXPECT_EQ(LevelsManager::currentLevel()->sceneObject()->name(), "Level_A");
  // The failure comes first, while the progress is still on Level_A; the win then moves it on to
  // Level_B. The test does not rewrite the catalogue in between, so the new level comes from the
  // win.
  GameManager::Instance->MakeStarted();
  GameManager::Instance->MakeFailed();
  GameScenes::ReloadScene(false);
  EXPECT_EQ(LevelsManager::currentLevel()->sceneObject()->name(), "Level_A");
  GameManager::Instance->MakeStarted();
  GameManager::Instance->MakeCompleted();
  GameScenes::ReloadScene(false);
  EXPECT_EQ(LevelsManager::currentLevel()->sceneObject()->name(), "Level_B");
  EXPECT_EQ(LevelsManager::currentLevel()->CurrentMoney(), 0);
}

// The using declaration makes DefineCurrentLevel publicly callable, so the test can pass a null
// level in directly.
struct Exposed : LevelsManager {
  using LevelsManager::DefineCurrentLevel;
};

TEST_F(Loader, DefiningNoLevelIsRefusedAndKeepsTheCurrentOne) {
  WriteCatalogue(assets.dir, {"levels/Level_A"});
  assets.dir.Write("scenes/Main.scene.json", MainScene());
  Load();
  Level* before = LevelsManager::currentLevel();
  auto* exposed = tw.Create("Other")->AddComponent<Exposed>();
  EXPECT_THROW(exposed->DefineCurrentLevel(nullptr), platform::ArgumentNullException);
  EXPECT_EQ(LevelsManager::currentLevel(), before);
}

struct BadLevel {
  const char* what;
  std::string prefab;
  const char* field;
};

TEST_F(Loader, ALevelWithBrokenReferencesIsRefusedWithOneLineNamingLevelAndField) {
  // On x the maximum lies below the minimum, -1 against 0, so no slot fits between them.
  const std::string noSlots = R"({"name": "Pile", "components": [{"type": "MoneyCollector",
      "fields": {"_minMoneyPoint": [0, 0, 0], "_maxMoneyPoint": [-1, 0, 1]}}]})";
  // The third value of a machine names its money template: empty for none, or a plain object with
  // no components for the wrong kind.
  const BadLevel cases[] = {
      {"no machines", LevelPrefab("Level_X", {}), "_atms"},
      {"machine without a money template", LevelPrefab("Level_X", {{"ATM 1", 3, ""}}), "_moneyTemplate"},
      {"money template of the wrong kind", LevelPrefab("Level_X", {{"ATM 1", 3, "prefabs/Plain"}}), "_moneyTemplate"},
      {"collector without slots", LevelPrefab("Level_X", {{"ATM 1", 3}}, noSlots), "_maxMoneyPoint"},
  };
  for (const auto& c : cases) {
    testkit::TempAssets local;
    WriteCatalogue(local.dir, {"levels/Level_X"});
    local.dir.Write("prefabs/Plain.prefab.json", R"({"root": {"name": "Plain"}})");
    local.dir.Write("levels/Level_X.prefab.json", c.prefab);
    local.dir.Write("scenes/Main.scene.json", MainScene());
    // The cases share one world and its log; left uncleared, the second case would count two error
    // lines.
    tw.log().lines.clear();
    tw->LoadScene("Main");
    EXPECT_EQ(tw->lastLoadError(), "") << c.what;
    // Several frames run so that a refusal repeated on each frame would show up as more than one
    // line.
    tw.Step(3);
    EXPECT_EQ(ErrorLines(), 1) << c.what;
    EXPECT_TRUE(tw.log().Contains("Level \"Level_X\" is refused")) << c.what;
    EXPECT_TRUE(tw.log().Contains(c.field)) << c.what;
    EXPECT_EQ(LevelsManager::currentLevel(), nullptr) << c.what;
    EXPECT_FALSE(LevelsManager::isLevelLoaded()) << c.what;
    EXPECT_EQ(Container()->childCount(), 0u) << c.what;
    EXPECT_NE(GameManager::Instance.get(), nullptr) << "the rest of the scene runs: " << c.what;
  }
}

TEST_F(Loader, TheBootSceneOpensMainOnItsFirstFrame) {
  WriteCatalogue(assets.dir, {"levels/Level_A"});
  assets.dir.Write("scenes/Main.scene.json", MainScene());
  assets.dir.Write("scenes/Boot.scene.json", R"({"objects": [{"name": "Boot", "components": [{"type": "LoadingView"}]}]})");
  // Loading alone does not run a frame, so Boot is still active after it; the single step below
  // both opens Main and places its level.
  Load("Boot");
  EXPECT_EQ(tw->activeSceneName(), "Boot");
  tw.Step(1);
  EXPECT_EQ(tw->activeSceneName(), "Main");
  EXPECT_NE(LevelsManager::currentLevel(), nullptr);
}

}  // namespace
