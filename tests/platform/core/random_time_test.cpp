/*
 * Checks the ranges and repeatability of the random numbers and the limits on the clock settings.
 * Both keep static state, so the random tests that draw many values seed first, and the clock test
 * resets before and after itself.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/core/random.h"
#include "platform/core/time.h"

using namespace platform;

TEST(Random, IntegersStayInTheHalfOpenRange) {
  Random::InitState(1);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int v = Random::Range(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    seen.insert(v);
  }
  // From -2 up to but not including 3 there are five integers. The fixed seed makes 2000 draws
  // give the same answer on each run.
  EXPECT_EQ(seen.size(), 5u) << "every value of the range comes up";
  // An empty or reversed range gives back its first bound.
  EXPECT_EQ(Random::Range(4, 4), 4);
  EXPECT_EQ(Random::Range(5, 1), 5);
  // This range is wider than an int can hold, so computing its width in int would overflow.
  const int big = Random::Range(INT32_MIN, INT32_MAX);
  EXPECT_LT(big, INT32_MAX);
}

TEST(Random, RealsStayInTheClosedRange) {
  Random::InitState(2);
  for (int i = 0; i < 2000; ++i) {
    const float v = Random::Range(1.5f, 2.5f);
    ASSERT_GE(v, 1.5f);
    ASSERT_LE(v, 2.5f);
  }
  EXPECT_EQ(Random::Range(3.f, 3.f), 3.f);
}

TEST(Random, TheSameSeedRepeatsTheSequence) {
  Random::InitState(42);
  std::vector<int> first;
  for (int i = 0; i < 20; ++i) first.push_back(Random::Range(0, 1000));
  // Seeding again must bring the generator back to the same start, so each draw is compared with
  // the one at the same place in the first run.
  Random::InitState(42);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Random::Range(0, 1000), first[i]);
}

TEST(Time, ScaleAndStepAreClampedAtZero) {
  Time::Reset();
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
  Time::setTimeScale(-1);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.f);
  Time::setFixedDeltaTime(-0.5f);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.f);
  Time::setSleepTimeout(Time::NeverSleep);
  EXPECT_EQ(Time::sleepTimeout(), Time::NeverSleep);
  // The zero scale and zero step would otherwise stay for later tests in the same process.
  Time::Reset();
}
