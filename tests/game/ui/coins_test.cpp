// The coin labels on the wallet: plain rewrite and the counting label with its "collect".
#include <gtest/gtest.h>

#include "game/ui/coin_texts.h"
#include "tests/game/ui/screens_fixture.h"

using game::ui::coin::TotalCoinsCountText;
using game::ui::coin::TotalCoinsText;

namespace {

// Checks two coin labels that listen to the same wallet: one rewrites its text at every change,
// the other counts up to a gain over time. Make sets the wallet's total first, wires a label on an
// inactive object and then enables it, so the first text comes from that total. Tests then change
// the wallet and read the text, stepping frames only where counting needs time.
class CoinLabels : public screens_test::ScreensTest {
 protected:
  template <class T>
  T* Make(int32_t total) {
    coins._data.totalCoins = total;
    platform::SceneObject* o = Inactive("Coins");
    auto* label = o->AddComponent<T>();
    label->_textTotalCoins = platform::Ref<platform::Text>(Label("Count", o->transform()));
    label->_coinsInfo = platform::Ref<engine::coin::CoinsData>(&coins);
    o->SetActive(true);
    return label;
  }
};

TEST_F(CoinLabels, ThePlainLabelShortensOnEnableAndWritesEveryChangeInFull) {
  auto* label = Make<TotalCoinsText>(1500);
  EXPECT_EQ(label->_textTotalCoins->text(), "1.5K");
  coins.AddCoins(100);
  EXPECT_EQ(label->_textTotalCoins->text(), "1600");
  // The total goes 1500, 1600, 1000. The last is written as "1000", not "1.0K": only the enable
  // shortens.
  coins.RemoveCoins(600);
  EXPECT_EQ(label->_textTotalCoins->text(), "1000");
  // Switched off, it stops listening.
  label->sceneObject()->SetActive(false);
  coins.AddCoins(5);
  EXPECT_EQ(label->_textTotalCoins->text(), "1000");
}

TEST_F(CoinLabels, TheCountingLabelCountsAGainUpInTenthsOfASecond) {
  auto* label = Make<TotalCoinsCountText>(100);
  tw.Step();
  EXPECT_EQ(label->_textTotalCoins->text(), "100");
  coins.AddCoins(50);
  EXPECT_EQ(label->collects(), 1);
  EXPECT_EQ(label->collectParamID(), platform::Animator::ParameterId("collect"));
  std::vector<std::string> shown;
  for (int f = 0; f < 90; ++f) {
    tw.Step();
    const std::string& t = label->_textTotalCoins->text();
    // Keeps a text only when it differs from the last one, so 90 frames shrink to the distinct
    // values. A gain of 50 in steps of 6 gives eight full steps up to 148, and the last is cut to
    // 2 so the count ends on 150.
    if (shown.empty() || shown.back() != t) shown.push_back(t);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"100", "106", "112", "118", "124", "130", "136", "142", "148", "150"}));
  EXPECT_FALSE(label->counter()->isCounting());
}

TEST_F(CoinLabels, ASpendDuringACountShowsTheNewTotalAtOnce) {
  auto* label = Make<TotalCoinsCountText>(100);
  tw.Step();
  coins.AddCoins(1000);
  tw.StepSeconds(0.35f);
  // 0.35 seconds in, the count towards 1100 is still running. The spend leaves 100 + 1000 - 600 =
  // 500, which is read without stepping a frame.
  coins.RemoveCoins(600);
  EXPECT_EQ(label->_textTotalCoins->text(), "500");
  EXPECT_EQ(label->collects(), 2);
  tw.StepSeconds(1.5f);
  // Still 500 after 1.5 more seconds, so the interrupted count did not carry on over the new
  // total.
  EXPECT_EQ(label->_textTotalCoins->text(), "500");
}

TEST_F(CoinLabels, EachEnableCountsFromTheWalletAsItIsThen) {
  auto* label = Make<TotalCoinsCountText>(100);
  label->sceneObject()->SetActive(false);
  coins.AddCoins(900);
  label->sceneObject()->SetActive(true);
  // The 900 arrived while the label was off, so it is neither counted nor missed: enabling reads
  // 100 + 900 afresh and shortens it.
  EXPECT_EQ(label->_textTotalCoins->text(), "1.0K");
  EXPECT_EQ(label->counter()->totalCoins(), 1000);
}

TEST_F(CoinLabels, EditorLimitsKeepTheTimesInTheirRanges) {
  auto* label = Make<TotalCoinsCountText>(0);
  // Each row holds the two inputs, then the two expected results: below both minimums, above both
  // maximums, and inside the ranges, where nothing changes.
  const std::tuple<float, float, float, float> cases[] = {
      {0.01f, 0.01f, 0.1f, 0.03f}, {50, 5, 10, 0.4f}, {1, 0.1f, 1, 0.1f}};
  for (auto [time, smooth, wantTime, wantSmooth] : cases) {
    label->_timeCounting = time;
    label->_smouth = smooth;
    label->Validate();
    EXPECT_FLOAT_EQ(label->_timeCounting, wantTime);
    EXPECT_FLOAT_EQ(label->_smouth, wantSmooth);
  }
}

}  // namespace
