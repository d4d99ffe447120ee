/*
 * Runs a coin counter against a text label in simulated time, at 60 frames a second. A gain starts
 * a routine on the label that raises the number by a fixed step every 0.1 seconds until it reaches
 * the target, while a removal stops that routine and shows the total at once.
 */
#include <gtest/gtest.h>

#include "game/coin/coins_counter.h"
#include "platform/core/time.h"
#include "tests/testkit/test_world.h"

namespace {

struct CounterFixture : ::testing::Test {
  testkit::TestWorld w{1.f / 60.f};
  platform::Text* label = nullptr;
  void SetUp() override { label = w.Create("Label")->AddComponent<platform::Text>(); }
  // Every distinct text the label shows, with the game time it first showed it.
  std::vector<std::pair<std::string, double>> Watch(float seconds) {
    std::vector<std::pair<std::string, double>> shown;
    const double t0 = platform::Time::time();
    std::string last = label->text();
    // Watching for 1.5 seconds means 90 frames.
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      w.Step();
      if (label->text() != last) {
        last = label->text();
        shown.push_back({last, platform::Time::time() - t0});
      }
    }
    return shown;
  }
};

}  // namespace

TEST_F(CounterFixture, CountsUpInStepsAndLandsOnTheTarget) {
  struct Case {
    int32_t from, to, step;
    std::string firstShown, lastShown;
    double endsAt;
  };
  // The step is one more than the gain spread over ten ticks: 50 / 10 + 1 = 6 and 1000 / 10 + 1 =
  // 101. Steps of 6 reach 150 on the ninth tick, at 0.9 seconds; steps of 101 stand at 909 after
  // nine and need the tenth.
  for (const Case& c : {Case{100, 150, 6, "106", "150", 0.9}, Case{0, 1000, 101, "101", "1.0K", 1.0}}) {
    engine::coin::CoinsCounter counter(label, c.from, 1.f, 0.1f);
    counter.UpdateCount(c.to, c.to - c.from);
    EXPECT_EQ(counter.step, c.step);
    EXPECT_TRUE(counter.isCounting());
    const auto shown = Watch(1.5f);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().first, c.firstShown);
    EXPECT_EQ(shown.back().first, c.lastShown);
    // The tolerance is a frame and a half, because a tick shows only on a frame boundary.
    EXPECT_NEAR(shown.back().second, c.endsAt, 1.5 / 60.0);
    EXPECT_FALSE(counter.isCounting());
    EXPECT_EQ(counter.totalCoins(), c.to);
  }
}

TEST_F(CounterFixture, ShowsEveryStepOfASmallGain) {
  engine::coin::CoinsCounter counter(label, 100, 1.f, 0.1f);
  counter.UpdateCount(150, 50);
  std::vector<std::string> texts;
  for (const auto& [text, at] : Watch(1.5f)) texts.push_back(text);
  // After 148 another full step would give 154, so the last one is cut to 150.
  EXPECT_EQ(texts, (std::vector<std::string>{"106", "112", "118", "124", "130", "136", "142", "148", "150"}));
}

TEST_F(CounterFixture, ARemovalDuringACountShowsTheNewTotalAtOnce) {
  engine::coin::CoinsCounter counter(label, 100, 1.f, 0.1f);
  counter.UpdateCount(150, 50);
  // Two ticks have passed, so the count is under way when the removal arrives.
  w.StepSeconds(0.25f);
  counter.UpdateCount(40, -110);
  EXPECT_EQ(label->text(), "40");
  EXPECT_FALSE(counter.isCounting());
  w.StepSeconds(1.f);
  EXPECT_EQ(label->text(), "40");
  EXPECT_EQ(label->runningRoutines(), 0u);
}
