// The level object: money targets from its machines, banking into the level and the wallet.
#include <gtest/gtest.h>

#include <vector>

#include "game/heist/atm.h"
#include "platform/core/application.h"
#include "tests/game/gameplay_fixture.h"
#include "tests/testkit/test_world.h"

using game::heist::ATM;
using game::level::Level;
using game::level::LevelsManager;

namespace {

// Members are destroyed in reverse order, so the temporary folder set as the data path outlives
// the wallet and the world.
struct LevelMoney : ::testing::Test {
  LevelMoney() {
    gameplay_test::RegisterGameTypes();
    platform::Application::setPersistentDataPath(data.path());
    coins.setInstanceId(14210);
  }
  // A live level holding machines of the given money counts, initialized as the loader would.
  Level* MakeLevel(const std::vector<int>& counts) {
    platform::SceneObject* root = tw.Create("Level_T");
    Level* level = root->AddComponent<Level>();
    for (int c : counts) {
      ATM* atm = tw.Create("ATM", root->transform())->AddComponent<ATM>();
      atm->_moneyCount = c;
      level->_atms.emplace_back(atm);
    }
    level->_coinsData = platform::Ref<engine::coin::CoinsData>(&coins);
    // The machines and the wallet are wired in before this call. The money tests need neither a
    // manager nor scene references, hence the null and the empty container.
    level->Initialize(nullptr, {});
    return level;
  }
  testkit::TempDir data;
  testkit::TestWorld tw;
  engine::coin::CoinsData coins;
};

struct Thresholds {
  std::vector<int> machines;
  int min, max;
};

TEST_F(LevelMoney, MinimumIsFortyPercentRoundedDownAndMaximumTheSum) {
  // Forty percent of 25 is 10, of 7 is 2.8 and so 2, and of 1 is 0.4 and so 0. A level without
  // machines is accepted here, with both targets at 0.
  const Thresholds cases[] = {{{8, 12, 5}, 10, 25}, {{3, 4}, 2, 7}, {{10}, 4, 10}, {{1}, 0, 1}, {{}, 0, 0}};
  for (const auto& c : cases) {
    Level* level = MakeLevel(c.machines);
    EXPECT_EQ(level->MinMoney(), c.min) << c.machines.size() << " machines";
    EXPECT_EQ(level->MaxMoney(), c.max) << c.machines.size() << " machines";
    EXPECT_EQ(level->CurrentMoney(), 0);
    EXPECT_EQ(level->Stars, 0);
  }
}

TEST_F(LevelMoney, TheThreeStarsOfEightTwelveAndFiveLightAtTenSeventeenAndTwentyTwo) {
  Level* level = MakeLevel({8, 12, 5});
  std::vector<int> reached(3, -1);
  // Coins go in one at a time to catch the exact coin that lights each star; -1 marks a star not
  // yet lit. Of 25 coins, 10, 17 and 22 are shares of 0.40, 0.68 and 0.88.
  for (int banked = 1; banked <= 25; ++banked) {
    level->CollectMoney(1);
    for (size_t s = 0; s < 3; ++s)
      if (reached[s] < 0 && level->LevelProgress() >= LevelsManager::progressCheckPoints[s]) reached[s] = banked;
  }
  EXPECT_EQ(reached, (std::vector<int>{10, 17, 22}));
  EXPECT_FLOAT_EQ(level->LevelProgress(), 1.f);
}

TEST_F(LevelMoney, BankingRaisesTheRunningTotalAndPaysTheWalletAtOnce) {
  Level* level = MakeLevel({3, 4});
  std::vector<int32_t> heard;
  // Listeners get the running total, not the amount: banking 1 and then 2 is heard as 1 and 3.
  level->OnCollectMoney.Add([&](int32_t total) { heard.push_back(total); });
  level->CollectMoney(1);
  EXPECT_EQ(coins.totalCoins(), 1);
  level->CollectMoney(2);
  EXPECT_EQ(coins.totalCoins(), 3);
  EXPECT_EQ(heard, (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(level->CurrentMoney(), 3);
}

// The share is taken of the maximum, so 5 of 10 gives 0.5. With a maximum of 0 the progress stays
// 0, even after 3 coins are banked.
TEST_F(LevelMoney, ProgressIsTheBankedShareAndZeroForALevelWithoutMoney) {
  Level* ten = MakeLevel({10});
  ten->CollectMoney(5);
  EXPECT_FLOAT_EQ(ten->LevelProgress(), 0.5f);
  Level* empty = MakeLevel({});
  EXPECT_FLOAT_EQ(empty->LevelProgress(), 0.f);
  empty->CollectMoney(3);
  EXPECT_FLOAT_EQ(empty->LevelProgress(), 0.f) << "no division by zero";
}

}  // namespace
