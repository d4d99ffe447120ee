/*
 * Checks that what a player changes in one run is there in the next, and that a broken save file
 * doesn't block loading. A run is imitated by loading the saved-data assets into a GameRun;
 * clearing the asset database between two of them forces the second to load everything again from
 * disk. The data folder is the only thing that carries over, so the tests also check the files in
 * it directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/registration.h"
#include "game/coin/coins_data.h"
#include "game/level/flow_core_types.h"
#include "game/level/levels_data.h"
#include "game/senser/senser_info.h"
#include "game/store/store.h"
#include "platform/assets/asset_database.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "tests/testkit/test_world.h"

namespace fs = std::filesystem;
using platform::Json;

namespace {

// The game's saved-data assets as one run sees them.
struct GameRun {
  // Loading happens in the constructor, so the data path, the database root and any prepared save
  // file must be in place before a GameRun is made.
  GameRun() {
    auto& db = platform::AssetDatabase::get();
    progress = db.Load<game::level::LevelsData>("settings/LevelsData");
    coins = db.Load<engine::coin::CoinsData>("settings/CoinsData");
    store = db.Load<engine::store::Store>("settings/Store");
    sound = db.Load<engine::senser::SenserInfo>("settings/SoundInfo");
    vibration = db.Load<engine::senser::SenserInfo>("settings/VibrationInfo");
  }
  // These pointers come from the database. Once it is cleared, a new GameRun is needed to reach
  // the assets.
  game::level::LevelsData* progress;
  engine::coin::CoinsData* coins;
  engine::store::Store* store;
  engine::senser::SenserInfo* sound;
  engine::senser::SenserInfo* vibration;
};

struct SavedRun : ::testing::Test {
  testkit::TempDir data;
  // Captures from the fixture's construction on, so warnings raised during SetUp count in the
  // tests' totals too.
  platform::ScopedLogCapture log;
  void SetUp() override {
    app::RegisterAllTypes();  // the shipped catalogue holds levels made of every gameplay type
    platform::Application::setPersistentDataPath(data.path());
    platform::AssetDatabase::get().setRoot(testkit::AssetDir());
    // Drops assets loaded by earlier tests, which would otherwise still hold those tests' values.
    platform::AssetDatabase::get().Clear();
  }
  void TearDown() override { platform::AssetDatabase::get().Clear(); }
  Json ReadSave(const std::string& name) {
    std::ifstream in(data.path() / "data" / name);
    std::stringstream ss;
    ss << in.rdbuf();
    return Json::parse(ss.str());
  }
};

}  // namespace

TEST_F(SavedRun, EveryChangeOfARunIsFoundAgainByTheNextRun) {
  // Copies held outside the first run's block, because its assets are gone by the time the second
  // run is compared.
  game::level::Data progressAfterWin;
  int32_t coinsAfter = 0;
  int32_t productBought = -1;
  {
    GameRun first;
    // A fresh data folder: the authored values.
    EXPECT_EQ(first.progress->playerLevel(), 1);
    EXPECT_EQ(first.coins->totalCoins(), 0);
    EXPECT_EQ(first.store->GetIDSelectedProduct(), 0);
    EXPECT_TRUE(first.sound->isEnable());

    first.progress->OnWin();
    progressAfterWin = first.progress->data();
    EXPECT_EQ(progressAfterWin.playerLevel, 2);
    ASSERT_TRUE(first.coins->AddCoins(125));
    // Taken before the purchase, so the later comparisons also show that BuyProduct leaves the
    // coin total alone.
    coinsAfter = first.coins->totalCoins();
    productBought = 2;
    ASSERT_TRUE(first.store->BuyProduct(productBought));
    first.sound->SwitchEnable();
  }

  platform::AssetDatabase::get().Clear();  // the process ends; a new one starts
  GameRun second;
  EXPECT_EQ(second.progress->data().idLevel, progressAfterWin.idLevel);
  EXPECT_EQ(second.progress->data().playerLevel, progressAfterWin.playerLevel);
  EXPECT_EQ(second.progress->data().randomLevels, progressAfterWin.randomLevels);
  EXPECT_EQ(second.coins->totalCoins(), coinsAfter);
  EXPECT_EQ(second.store->GetIDSelectedProduct(), productBought);
  // Product 0 was selected at first; buying product 2 moves the selection there and leaves 0
  // merely bought.
  EXPECT_EQ(second.store->GetProductState(0), engine::store::ProductStatue::Bought);
  auto* bought = dynamic_cast<game::store::ProductSO*>(second.store->GetProduct(productBought));
  ASSERT_NE(bought, nullptr);
  EXPECT_EQ(bought->state(), engine::store::ProductStatue::Selected);
  EXPECT_FALSE(second.sound->isEnable());
  EXPECT_TRUE(second.vibration->isEnable());  // never touched, never saved

  // The four files, named and shaped by the save scheme.
  std::vector<std::string> files;
  for (auto& e : fs::directory_iterator(data.path() / "data")) files.push_back(e.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted before the comparison.
  std::sort(files.begin(), files.end());
  // The list is exact: a file for the untouched vibration setting would fail it.
  EXPECT_EQ(files, (std::vector<std::string>{"engine.coin.DataCoins.14210.json", "engine.coin.DataStore.14220.json",
                                             "engine.senser.DataSenser.14230.json",
                                             "main.level.DataLevelsData.14202.json"}));
  // The level id and random levels are compared with the values the first run ended with, not with
  // fixed numbers.
  EXPECT_EQ(ReadSave("main.level.DataLevelsData.14202.json"),
            (Json{{"LevelsData.14202",
                   {{"__type", "main.level.Data"},
                    {"value",
                     {{"idLevel", progressAfterWin.idLevel},
                      {"playerLevel", 2},
                      {"randomLevels", progressAfterWin.randomLevels}}}}}}));
  EXPECT_EQ(ReadSave("engine.coin.DataCoins.14210.json"),
            (Json{{"Coins.14210", {{"__type", "engine.coin.Data"}, {"value", {{"totalCoins", coinsAfter}}}}}}));
  // The flags are indexed by product id: 0 is owned from the start and 2 was bought, giving true,
  // false, true, false.
  EXPECT_EQ(ReadSave("engine.coin.DataStore.14220.json"),
            (Json{{"Store.14220",
                   {{"__type", "engine.store.StoreData"},
                    {"value", {{"idSelectedProduct", 2}, {"isBoughtProducts", {true, false, true, false}}}}}}}));
  EXPECT_EQ(ReadSave("engine.senser.DataSenser.14230.json"),
            (Json{{"Senser.14230", {{"__type", "engine.senser.Data"}, {"value", {{"isEnable", false}}}}}}));
  EXPECT_EQ(log.sink().Count(platform::LogLevel::Warning), 0);
  EXPECT_EQ(log.sink().Count(platform::LogLevel::Error), 0);
}

TEST_F(SavedRun, ADamagedSaveDoesNotStopTheGameFromLoading) {
  fs::create_directories(data.path() / "data");
  // The JSON breaks off in the middle of a key. The temporary stream closes at the end of this
  // statement, so the text is on disk before GameRun reads it.
  std::ofstream(data.path() / "data" / "engine.coin.DataCoins.14210.json") << "{\"Coins.14210\": {\"value\": {\"totalCo";
  GameRun run;
  // The unreadable total falls back to the authored zero.
  EXPECT_EQ(run.coins->totalCoins(), 0);
  EXPECT_EQ(log.sink().Count(platform::LogLevel::Warning), 1);
  // The damaged content is kept under another name, which leaves the normal name free for the next
  // save.
  EXPECT_TRUE(fs::exists(data.path() / "data" / "engine.coin.DataCoins.14210.json.damaged"));
  run.coins->AddCoins(3);
  platform::AssetDatabase::get().Clear();
  GameRun next;
  // Zero plus the 3 added after the damage, which shows that saving works again.
  EXPECT_EQ(next.coins->totalCoins(), 3);
}
