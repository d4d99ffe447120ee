/*
 * Hand-written save files are loaded into a wallet, a level progress and a store to show that a
 * record with an out-of-range value is treated as damage. Each case sets authored values in
 * memory, writes the file under the key its object reads, then runs the object's load call. A
 * refused record leaves the authored values in place and a file with the suffix .damaged beside
 * the save. The second test needs no file and checks that adding stops at the largest int32
 * instead of wrapping.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "game/coin/coins_data.h"
#include "game/data/object_saver.h"
#include "game/store/store.h"
#include "platform/core/log.h"
#include "tests/game/level/level_fixture.h"

namespace fs = std::filesystem;
using platform::Json;

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Writes `value` as the saved record of `key` in `file`, as the game would.
void WriteSaved(const std::string& file, const std::string& key, const std::string& type, const Json& value) {
  // A file stream does not create folders: without this the open would fail silently and the load
  // would find no record.
  fs::create_directories(fs::path(file).parent_path());
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the load reads it. The first wallet case writes {"Coins.31": {"__type":
  // "engine.coin.Data", "value": {"totalCoins": -5}}}.
  std::ofstream(file) << Json{{key, {{"__type", type}, {"value", value}}}}.dump(2);
}


TEST(ImpossibleSavedValues, AreDamageThatKeepsTheAuthoredValues) {
  struct Case {
    const char* name;
    Json value;
    bool damaged;
  };
  // A wallet, a 5-level progress and a 2-product store, each loaded from a file holding `value`.
  const Case coins[] = {{"negative total", {{"totalCoins", -5}}, true},
                        {"zero", {{"totalCoins", 0}}, false},
                        {"the largest total", {{"totalCoins", kMax}}, false}};
  for (const Case& c : coins) {
    SCOPED_TRACE(c.name);
    platform::ScopedLogCapture log;
    CatalogueFixture f(5);
    engine::coin::CoinsData wallet;
    wallet.setInstanceId(31);
    // No saved case holds 12, so the total checked below tells whether the authored or the saved
    // value won.
    wallet._data.totalCoins = 12;
    const auto file = data::ObjectSaver::GetSavingPathFile<engine::coin::Data>("Coins.31");
    WriteSaved(file, "Coins.31", "engine.coin.Data", c.value);
    wallet.Initialize();
    EXPECT_EQ(fs::exists(file + ".damaged"), c.damaged);
    EXPECT_EQ(wallet.totalCoins(), c.damaged ? 12 : c.value["totalCoins"].get<int32_t>());
    EXPECT_EQ(log.sink().Count(platform::LogLevel::Warning), c.damaged ? 1 : 0);
  }
  // Five levels make 0 to 4 the valid ids, so 5 is the first one past the end. A player level of
  // 40 passes: the catalogue's size does not bound it.
  const Case levels[] = {{"a level past the catalogue", {{"idLevel", 5}}, true},
                         {"a negative level", {{"idLevel", -1}}, true},
                         {"player level zero", {{"playerLevel", 0}}, true},
                         {"the last level", {{"idLevel", 4}, {"playerLevel", 40}}, false}};
  for (const Case& c : levels) {
    SCOPED_TRACE(c.name);
    platform::ScopedLogCapture log;
    CatalogueFixture f(5);
    f.progress._data = {2, 3, false};
    const auto file = data::ObjectSaver::GetSavingPathFile<game::level::Data>("LevelsData.14202");
    WriteSaved(file, "LevelsData.14202", "main.level.Data", c.value);
    f.progress.Initialize();
    EXPECT_EQ(fs::exists(file + ".damaged"), c.damaged);
    EXPECT_EQ(f.progress.data().idLevel, c.damaged ? 2 : c.value.value("idLevel", 2));
  }
  const Case stores[] = {{"a selection below -1", {{"idSelectedProduct", -2}}, true},
                         {"no selection", {{"idSelectedProduct", -1}}, false}};
  for (const Case& c : stores) {
    SCOPED_TRACE(c.name);
    platform::ScopedLogCapture log;
    CatalogueFixture f(1);
    game::store::ProductSO p0, p1;
    engine::store::Store store;
    store.setInstanceId(41);
    store._products = {platform::Ref<engine::store::Product>(&p0), platform::Ref<engine::store::Product>(&p1)};
    store._data = {0, {true, false}};
    const auto file = data::ObjectSaver::GetSavingPathFile<engine::coin::Data>("Store.41");
    WriteSaved(file, "Store.41", "engine.store.StoreData", c.value);
    store.OnLoaded();
    EXPECT_EQ(fs::exists(file + ".damaged"), c.damaged);
    EXPECT_EQ(store.GetIDSelectedProduct(), c.damaged ? 0 : -1);
  }
}

TEST(ArithmeticNearTheLimits, TheWalletAndThePlayerLevelNeverWrap) {
  CatalogueFixture f(5);
  platform::ScopedLogCapture log;
  struct Add {
    int32_t start, amount;
    bool accepted;
    int32_t total;
  };
  const Add adds[] = {
      {-5, 10, true, 5},            // a negative authored total used to refuse every add
      {kMax - 2, 10, true, kMax},   // stops at the largest total
      {kMax, 1, false, kMax},       // nothing moves, so nothing is told
      {0, kMax, true, kMax},
  };
  for (const Add& a : adds) {
    engine::coin::CoinsData wallet;
    wallet.setInstanceId(32);
    wallet._data.totalCoins = a.start;
    // The result tells whether the total moved: from two below the limit, adding 10 still moves it
    // by 2 and is accepted.
    EXPECT_EQ(wallet.AddCoins(a.amount), a.accepted) << a.start << " + " << a.amount;
    EXPECT_EQ(wallet.totalCoins(), a.total) << a.start << " + " << a.amount;
  }
  // With the player level at its limit, the win leaves it alone and still moves the level id from
  // 0 to 1.
  f.progress._data = {0, kMax, false};
  f.progress.OnWin();
  EXPECT_EQ(f.progress.data().playerLevel, kMax);
  EXPECT_EQ(f.progress.data().idLevel, 1);
}

}  // namespace
