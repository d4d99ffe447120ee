/*
 * Checks the coin wallet, score and angle helpers, the store and an on/off setting, largely
 * through tables of cases. The saving tests point the persistent data path at a temporary folder,
 * give the object an instance id and then read back the record named after that id. Changes follow
 * one path through these objects: validate, alter the data, save where the operation calls for it,
 * then tell listeners. Resets alter the data alone, and the store's products catch up when they
 * are refreshed.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "game/coin/coins_data.h"
#include "game/coin/normalization.h"
#include "game/senser/senser_info.h"
#include "game/store/store.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/save/save_store.h"
#include "game/data/object_saver.h"
#include "tests/testkit/test_world.h"

using engine::coin::CoinsData;
using engine::coin::OperationType;
using engine::coin::ParametersUpdate;
using engine::store::ProductStatue;

namespace {

struct SavedFolder {
  // The folder exists before this body runs, and as a base it is set up before the wallet or shop
  // members. The path is process-wide, so the latest folder built is the one in use.
  SavedFolder() { platform::Application::setPersistentDataPath(dir.path()); }
  testkit::TempDir dir;
};

// A wallet with `start` coins that records what its listeners hear.
struct Wallet : SavedFolder {
  explicit Wallet(int32_t start) {
    coins.setInstanceId(300);
    // Writing the total directly gives a starting amount without a save or a notice, so the tests
    // see just what their own calls cause.
    coins._data.totalCoins = start;
    coins.onUpdate.Add([this](ParametersUpdate p) { heard.push_back(p); });
  }
  int32_t saved() {
    // Load returns this fallback when there is no record. No total in these tests is negative, so
    // -1 means that nothing was saved.
    engine::coin::Data none{-1};
    return platform::SaveStore::Load("Coins.300", data::ObjectSaver::GetSavingPathFile<engine::coin::Data>("Coins.300"), none)
        .totalCoins;
  }
  CoinsData coins;
  std::vector<ParametersUpdate> heard;
};

}  // namespace

TEST(CoinsWallet, AddAndRemoveTable) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  struct Case {
    const char* name;
    int32_t start;
    OperationType op;
    int32_t amount;
    bool ok;
    int32_t total;
    int32_t heardAmount;  // what the listeners hear moved; 0 when nothing was told
  };
  // Amounts of zero or less are refused, and so is a removal larger than the total. An addition
  // that would overflow is cut at the limit: from kMax - 10, adding 50 moves 10, and listeners
  // hear 10 instead of 50. A wallet already at the limit has nothing left to move, so adding 1
  // fails.
  const std::vector<Case> cases = {
      {"add 50 to 100", 100, OperationType::Add, 50, true, 150, 50},
      {"add nothing", 100, OperationType::Add, 0, false, 100, 0},
      {"add a negative", 100, OperationType::Add, -5, false, 100, 0},
      {"remove more than held", 300, OperationType::Minus, 301, false, 300, 0},
      {"remove everything", 300, OperationType::Minus, 300, true, 0, 300},
      {"remove nothing", 300, OperationType::Minus, 0, false, 300, 0},
      {"remove a negative", 300, OperationType::Minus, -1, false, 300, 0},
      {"add past the 32-bit limit stops at it", kMax - 10, OperationType::Add, 50, true, kMax, 10},
      {"add to a full wallet", kMax, OperationType::Add, 1, false, kMax, 0},
  };
  for (const Case& c : cases) {
    // A new wallet brings a new folder, so a record saved by one row cannot be read by the next.
    Wallet w(c.start);
    const bool ok = c.op == OperationType::Add ? w.coins.AddCoins(c.amount) : w.coins.RemoveCoins(c.amount);
    EXPECT_EQ(ok, c.ok) << c.name;
    EXPECT_EQ(w.coins.totalCoins(), c.total) << c.name;
    if (c.ok) {
      EXPECT_EQ(w.saved(), c.total) << c.name;  // saved before the listeners hear
      ASSERT_EQ(w.heard.size(), 1u) << c.name;
      EXPECT_EQ(w.heard[0].total, c.total) << c.name;
      // The amount is positive for removals too; the direction is carried by the operation field.
      EXPECT_EQ(w.heard[0].amount, c.heardAmount) << c.name;
      EXPECT_EQ(w.heard[0].operation, c.op) << c.name;
    } else {
      EXPECT_EQ(w.saved(), -1) << c.name << ": nothing saved";
      EXPECT_TRUE(w.heard.empty()) << c.name;
    }
  }
}

TEST(CoinsWallet, SavedBeforeListenersHear) {
  Wallet w(100);
  // This differs from the -1 that stands for no record, so a listener that was not called can be
  // told from one called before the save.
  int32_t savedWhenHeard = -2;
  w.coins.onUpdate.Add([&](ParametersUpdate) { savedWhenHeard = w.saved(); });
  w.coins.AddCoins(50);
  EXPECT_EQ(savedWhenHeard, 150);
}

TEST(CoinsWallet, ResetNeitherSavesNorNotifiesUntilTheNextChange) {
  Wallet w(500);
  w.coins.initCoins = 20;
  w.coins.ResetData();
  EXPECT_EQ(w.coins.totalCoins(), 20);
  EXPECT_EQ(w.saved(), -1);
  EXPECT_TRUE(w.heard.empty());
  // The reset reaches the disk with this change: 20 - 5 = 15.
  w.coins.RemoveCoins(5);
  EXPECT_EQ(w.saved(), 15);
}

TEST(CoinsWallet, LoadsItsRecordOrKeepsTheAuthoredTotal) {
  Wallet first(70);
  first.coins.Initialize();
  EXPECT_EQ(first.coins.totalCoins(), 70);  // nothing saved yet
  first.coins.AddCoins(5);
  // It has the same id as the first wallet and no total set, so 75 can only come from the saved
  // record.
  CoinsData again;
  again.setInstanceId(300);
  again.Initialize();
  EXPECT_EQ(again.totalCoins(), 75);
  CoinsData other;  // another id: another record
  other.setInstanceId(301);
  other._data.totalCoins = 3;
  other.Initialize();
  EXPECT_EQ(other.totalCoins(), 3);
}

TEST(Normalization, ScoreTable) {
  struct Row {
    float score;
    const char* text;
  };
  // The suffix is picked before rounding: 999999 is below a million, so it becomes 999.999
  // thousand and rounds to 1000.0K. Scores under a thousand are rounded to whole numbers without
  // the format, as 12.6 becomes 13.
  const std::vector<Row> rows = {
      {0, "0"},          {999, "999"},       {12.6f, "13"},       {1000, "1.0K"},
      {2500, "2.5K"},    {1549, "1.5K"},     {999999, "1000.0K"}, {1000000, "1.0M"},
      {2500000, "2.5M"}, {2.3e9f, "2.3B"},   {1.5e12f, "1.5T"},   {-5, "-5"},
  };
  for (const Row& r : rows) EXPECT_EQ(engine::coin::Normalization::NormalizeScore(r.score, "0.0"), r.text) << r.score;
  EXPECT_EQ(engine::coin::Normalization::NormalizeScore(2500, "0.00"), "2.50K");
  // 2.5 rounds away from zero to 3; rounding halves to even would give 2.
  EXPECT_EQ(engine::coin::Normalization::NormalizeScore(2500, "0"), "3K");
}

TEST(Normalization, ResetAngleTable) {
  struct Row {
    float angle, result;
  };
  // From 180 upwards one full turn is subtracted, and once only: 180 becomes -180, 359 becomes -1,
  // and 540 stops at 180 without a second turn.
  for (const Row r : {Row{180, -180}, Row{179.9f, 179.9f}, Row{540, 180}, Row{0, 0}, Row{-90, -90}, Row{359, -1}})
    EXPECT_FLOAT_EQ(engine::coin::Maths::ResetAngle(r.angle), r.result) << r.angle;
}

// ---- store ----

namespace {

struct Shop : SavedFolder {
  // The products are sized once here and not resized later, because the store keeps references to
  // their addresses.
  explicit Shop(engine::store::StoreData record, size_t count = 3) : products(count) {
    store.setInstanceId(400);
    for (auto& p : products) store._products.push_back(platform::Ref<engine::store::Product>(&p));
    // The record must be in place before OnLoaded, which keeps it when nothing is saved and sets
    // the product states from it.
    store._data = std::move(record);
    // This listens from before the load, yet the table below expects no entries when an operation
    // is refused, so loading itself sends no refresh.
    store.handleRefresh.Add([this](engine::store::IProduct* p, ProductStatue s) { refreshes.push_back({Index(p), s}); });
    store.OnLoaded();
  }
  int Index(engine::store::IProduct* p) const {
    for (size_t i = 0; i < products.size(); ++i)
      if (&products[i] == p) return static_cast<int>(i);
    // A product that is not in this shop gives -1, which no expected refresh contains.
    return -1;
  }
  std::vector<ProductStatue> states() const {
    std::vector<ProductStatue> s;
    for (auto& p : products) s.push_back(p.state());
    return s;
  }
  // An empty result means that no record exists, which keeps a missing save apart from one that
  // holds default values.
  std::optional<engine::store::StoreData> saved() const {
    const std::string file = data::ObjectSaver::GetSavingPathFile<engine::coin::Data>("Store.400");
    auto v = platform::SaveStore::ReadValue("Store.400", file);
    if (!v) return std::nullopt;
    engine::store::StoreData d;
    platform::json_record::FromJson(d, *v);
    return d;
  }
  // Declared before the store, so the products are destroyed after the store that refers to them.
  std::vector<game::store::ProductSO> products;
  engine::store::Store store;
  std::vector<std::pair<int, ProductStatue>> refreshes;
};

using S = ProductStatue;

}  // namespace

TEST(Store, ProductsMirrorTheRecordWhenLoaded) {
  Shop shop({0, {true, false, false}});
  // Being selected takes precedence over being bought: product 0 is both and shows as Selected.
  // The false flags give ForBuy.
  EXPECT_EQ(shop.states(), (std::vector<S>{S::Selected, S::ForBuy, S::ForBuy}));
  EXPECT_EQ(shop.products[2].id(), 2);
  // Loading also gives each product its position as id and a link back to the store.
  EXPECT_EQ(shop.products[2].store(), &shop.store);
  EXPECT_FALSE(shop.saved().has_value());  // loading does not save
}

TEST(Store, OperationTable) {
  struct Case {
    const char* name;
    engine::store::StoreData before;
    std::function<bool(engine::store::Store&)> op;
    bool ok;
    std::vector<S> states;
    std::vector<std::pair<int, S>> refreshes;
    bool saved;
    int selectedAfter;
  };
  // Buying also selects: buying 2 while 0 is selected sets flag 2, moves the selection and
  // refreshes the old product before the new one. With nothing selected there is just the one
  // refresh. A refused operation changes, saves and tells nothing. Deselecting succeeds and sends
  // a refresh but does not save, so a stored selection stays as it was until a later change is
  // saved.
  const std::vector<Case> cases = {
      {"buy 2", {0, {true, false, false}}, [](auto& s) { return s.BuyProduct(2); }, true,
       {S::Bought, S::ForBuy, S::Selected}, {{0, S::Bought}, {2, S::Selected}}, true, 2},
      {"select an unbought one", {0, {true, false, false}}, [](auto& s) { return s.SelectProduct(1); }, false,
       {S::Selected, S::ForBuy, S::ForBuy}, {}, false, 0},
      {"select the selected one", {0, {true, false, false}}, [](auto& s) { return s.SelectProduct(0); }, false,
       {S::Selected, S::ForBuy, S::ForBuy}, {}, false, 0},
      {"select a bought one", {0, {true, true, false}}, [](auto& s) { return s.SelectProduct(1); }, true,
       {S::Bought, S::Selected, S::ForBuy}, {{0, S::Bought}, {1, S::Selected}}, true, 1},
      {"buy a bought one", {0, {true, true, false}}, [](auto& s) { return s.BuyProduct(1); }, false,
       {S::Selected, S::Bought, S::ForBuy}, {}, false, 0},
      {"buy with nothing selected", {-1, {true, false, false}}, [](auto& s) { return s.BuyProduct(1); }, true,
       {S::Bought, S::Selected, S::ForBuy}, {{1, S::Selected}}, true, 1},
      {"deselect", {0, {true, false, false}}, [](auto& s) { return s.DeselectProduct(); }, true,
       {S::Bought, S::ForBuy, S::ForBuy}, {{0, S::Bought}}, false, -1},
      {"deselect with nothing selected", {-1, {true, false, false}}, [](auto& s) { return s.DeselectProduct(); },
       false, {S::Bought, S::ForBuy, S::ForBuy}, {}, false, -1},
      {"buy out of range", {0, {true, false, false}}, [](auto& s) { return s.BuyProduct(5); }, false,
       {S::Selected, S::ForBuy, S::ForBuy}, {}, false, 0},
      {"select out of range", {0, {true, false, false}}, [](auto& s) { return s.SelectProduct(-1); }, false,
       {S::Selected, S::ForBuy, S::ForBuy}, {}, false, 0},
  };
  for (const Case& c : cases) {
    platform::ScopedLogCapture log;
    // The shop takes its own copy of the record, so the case stays unchanged.
    Shop shop(c.before);
    EXPECT_EQ(c.op(shop.store), c.ok) << c.name;
    EXPECT_EQ(shop.states(), c.states) << c.name;
    EXPECT_EQ(shop.refreshes, c.refreshes) << c.name;
    EXPECT_EQ(shop.store.GetIDSelectedProduct(), c.selectedAfter) << c.name;
    const auto saved = shop.saved();
    EXPECT_EQ(saved.has_value(), c.saved) << c.name;
    if (saved) {
      // The file is compared with the store's data after the operation, so a save made before the
      // change was complete would fail here.
      EXPECT_EQ(saved->idSelectedProduct, shop.store.data().idSelectedProduct) << c.name;
      EXPECT_EQ(saved->isBoughtProducts, shop.store.data().isBoughtProducts) << c.name;
    }
  }
}

TEST(Store, OutOfRangeIdsWriteTheErrorLine) {
  platform::ScopedLogCapture log;
  Shop shop({0, {true, false, false}});
  EXPECT_FALSE(shop.store.AllowBuy(5));
  EXPECT_TRUE(log.sink().Contains("The id is out of array lenght: ID 5, Array Lenght: 3", platform::LogLevel::Error));
  EXPECT_FALSE(shop.store.AllowSelect(-2));
  EXPECT_TRUE(log.sink().Contains("The id is out of array lenght: ID -2, Array Lenght: 3", platform::LogLevel::Error));
  EXPECT_EQ(shop.store.GetProduct(3), nullptr);
  // One error for each of the three bad ids so far. AllowBuy, AllowSelect and GetProduct log and
  // return a failure value, while GetProductState below throws.
  EXPECT_EQ(log.sink().Count(platform::LogLevel::Error), 3);
  EXPECT_EQ(shop.store.GetProduct(1), &shop.products[1]);
  EXPECT_THROW(shop.store.GetProductState(7), platform::ArgumentOutOfRangeException);
  EXPECT_THROW(shop.store.GetProductState(-3), platform::ArgumentOutOfRangeException);
}

TEST(Store, ResetOwnsAndSelectsTheFirstProductWithoutSavingOrTelling) {
  Shop shop({2, {true, true, true}});
  // Empties the list so that anything in it later comes from the reset.
  shop.refreshes.clear();
  shop.store.ResetData();
  EXPECT_EQ(shop.store.data().idSelectedProduct, 0);
  EXPECT_EQ(shop.store.data().isBoughtProducts, (std::vector<bool>{true, false, false}));
  EXPECT_FALSE(shop.saved().has_value());
  EXPECT_TRUE(shop.refreshes.empty());
  // These states still come from the loaded record, where product 2 was selected and the others
  // bought.
  EXPECT_EQ(shop.states(), (std::vector<S>{S::Bought, S::Bought, S::Selected}));  // products not told
  // Works the states out again from the reset record, which owns and selects product 0 alone.
  shop.store.RefreshProducts();
  EXPECT_EQ(shop.states(), (std::vector<S>{S::Selected, S::ForBuy, S::ForBuy}));
}

TEST(Store, ValidationResetsARecordOfTheWrongLength) {
  Shop shop({1, {true, true, false}});
  // One flag for three products makes the lengths differ, and that triggers the reset.
  shop.store._data.isBoughtProducts = {true};
  shop.store.Validate();
  EXPECT_EQ(shop.store.data().isBoughtProducts, (std::vector<bool>{true, false, false}));
  shop.store._data.idSelectedProduct = 2;
  shop.store.Validate();  // right length: kept
  EXPECT_EQ(shop.store.data().idSelectedProduct, 2);
}

TEST(Store, ARecordSavedForASmallerCatalogueStillLoads) {
  Shop small({1, {true, true}}, 2);
  small.store.SelectProduct(0);  // saves (selected 0; true, true)
  std::vector<game::store::ProductSO> more(4);
  engine::store::Store grown;
  grown.setInstanceId(400);
  for (auto& p : more) grown._products.push_back(platform::Ref<engine::store::Product>(&p));
  // The second flag is false here, so the true expected for it below must come from the saved
  // record. The two products that the saved record does not cover end up unbought.
  grown._data = {0, {true, false, false, false}};
  grown.OnLoaded();
  EXPECT_EQ(grown.data().isBoughtProducts, (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(more[3].state(), S::ForBuy);
}

TEST(ProductState, ChangingToTheSameStateTellsNobody) {
  Shop shop({0, {true, false, false}});
  std::vector<S> told;
  shop.products[1].handleStateChanged.Add([&](S s) { told.push_back(s); });
  // The return value says whether the state changed; it was ForBuy and still is.
  EXPECT_FALSE(shop.products[1].UpdateState());
  EXPECT_TRUE(told.empty());
  shop.store.BuyProduct(1);
  // A purchase goes from ForBuy straight to Selected with a single notice, without passing through
  // Bought.
  EXPECT_EQ(told, std::vector<S>{S::Selected});
  EXPECT_FALSE(shop.products[1].Selected());
  EXPECT_EQ(told.size(), 1u);
  EXPECT_TRUE(shop.products[1].AllowBuy());
  EXPECT_TRUE(shop.products[1].AllowSelect());
}

// ---- settings switches ----

TEST(SenserSetting, SwitchAndSetTable) {
  struct Case {
    const char* name;
    bool start;
    std::function<void(engine::senser::SenserInfo&)> op;
    bool after;
    std::vector<bool> told;
    bool saved;
  };
  // Setting the value it already has does nothing. Reset turns the setting on without saving or
  // telling, unlike a switch that ends in the same value.
  const std::vector<Case> cases = {
      {"switch on to off", true, [](auto& s) { s.SwitchEnable(); }, false, {false}, true},
      {"switch off to on", false, [](auto& s) { s.SwitchEnable(); }, true, {true}, true},
      {"set to the current value", true, [](auto& s) { s.SetEnable(true); }, true, {}, false},
      {"set to the other value", true, [](auto& s) { s.SetEnable(false); }, false, {false}, true},
      {"reset", false, [](auto& s) { s.ResetData(); }, true, {}, false},
  };
  for (const Case& c : cases) {
    // Built before the setting in each round, so no record is left over from the previous case.
    SavedFolder folder;
    engine::senser::SenserInfo setting;
    setting.setInstanceId(500);
    setting._data.isEnable = c.start;
    std::vector<bool> told;
    std::optional<bool> savedWhenTold;
    const std::string file = data::ObjectSaver::GetSavingPathFile<engine::senser::Data>("Senser.500");
    setting.onSwitch.Add([&](bool v) {
      told.push_back(v);
      // The fallback is the opposite of the value being told. If the record were not written yet,
      // Load would return !v and the comparison below would fail.
      savedWhenTold = platform::SaveStore::Load("Senser.500", file, engine::senser::Data{!v}).isEnable;
    });
    c.op(setting);
    EXPECT_EQ(setting.isEnable(), c.after) << c.name;
    EXPECT_EQ(told, c.told) << c.name;
    EXPECT_EQ(platform::SaveStore::ReadValue("Senser.500", file).has_value(), c.saved) << c.name;
    if (!told.empty()) {
      EXPECT_EQ(savedWhenTold, told.back()) << c.name << ": saved before telling";
    }
  }
}
