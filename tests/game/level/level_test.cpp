/*
 * Tests how level progress moves through a catalogue and how the random picks behind it behave.
 * The level tests build a CatalogueFixture, write its settings or progress data directly, call a
 * method such as OnWin or PreviousLevel, and read the data back. The last group calls
 * IntelligentRandom on its own. The draws come from one generator shared through static calls, so
 * tests that depend on drawn values seed it first with fixed seeds, which makes a failure
 * repeatable.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "game/random/intelligent_random.h"
#include "platform/core/random.h"
#include "tests/game/level/level_fixture.h"

using engine::random::DataRandom;
using engine::random::IntelligentRandom;
using engine::random::RandomFieldInfo;

TEST(LevelProgress, FirstRunPlaysTheAuthoredLevel) {
  CatalogueFixture f(5);
  f.progress._data = {2, 3, false};
  f.progress.Initialize();  // no file yet
  EXPECT_EQ(f.progress.idLevel(), 2);
  EXPECT_EQ(f.progress.playerLevel(), 3);
}

// With five levels the ids run 0 to 4, so four wins walk to the final level and the fifth starts
// random replay. The player number keeps counting up by one through the switch.
TEST(LevelProgress, WalksInOrderThenSwitchesToRandomReplay) {
  CatalogueFixture f(5, 0);
  platform::Random::InitState(7);
  struct Step {
    int id;
    int player;
    bool random;
  };
  const std::vector<Step> afterWin = {{1, 2, false}, {2, 3, false}, {3, 4, false}, {4, 5, false}};
  for (const Step& s : afterWin) {
    f.progress.OnWin();
    EXPECT_EQ(f.progress.data().idLevel, s.id);
    EXPECT_EQ(f.progress.data().playerLevel, s.player);
    EXPECT_EQ(f.progress.data().randomLevels, s.random);
  }
  f.progress.OnWin();  // the last level won
  EXPECT_TRUE(f.progress.data().randomLevels);
  EXPECT_GE(f.progress.data().idLevel, 0);
  // Level 4 was just won and may not be repeated, which leaves ids 0 to 3.
  EXPECT_LT(f.progress.data().idLevel, 4);
  EXPECT_EQ(f.progress.data().playerLevel, 6);
}

TEST(LevelProgress, RandomReplayNeverRepeatsTheLastLevel) {
  struct Case {
    int levels;
    int start;
  };
  // The tight cases matter most: {5, 3} leaves just levels 3 and 4, and {2, 0} just 0 and 1, so
  // the pick has to alternate between two levels.
  for (const Case c : {Case{5, 0}, Case{5, 3}, Case{2, 0}, Case{10, 3}}) {
    CatalogueFixture f(c.levels, c.start);
    platform::Random::InitState(11);
    // Starts on the final level with replay still off, so the first win makes the switch and the
    // later ones draw within replay.
    f.progress._data = {c.levels - 1, c.levels, false};
    int last = f.progress.data().idLevel;
    for (int i = 0; i < 120; ++i) {
      f.progress.OnWin();
      const int now = f.progress.data().idLevel;
      ASSERT_NE(now, last) << c.levels << " levels, start " << c.start << ", win " << i;
      ASSERT_GE(now, c.start);
      ASSERT_LT(now, c.levels);
      last = now;
    }
  }
}

// The pick chooses a range first and then a level inside it. Each range gets 1/2, so levels 3 and
// 4 get 1/4 each and levels 6 to 9 get 1/8 each. An even pick over the six levels would give about
// 0.167, outside both tolerances.
TEST(LevelProgress, RandomPickGivesEachRangeAnEqualShare) {
  // Ten levels, replay from 3, last was 5: ranges [3, 5) and [6, 10).
  CatalogueFixture f(10, 3);
  platform::Random::InitState(3);
  std::map<int, int> seen;
  const int draws = 8000;
  for (int i = 0; i < draws; ++i) ++seen[f.settings.GetRandomLevelID(5)];
  // Checked before the shares are read, because seen[level] would add an entry for a level that
  // was never drawn.
  EXPECT_EQ(seen.size(), 6u);
  for (int level : {0, 1, 2, 5}) EXPECT_EQ(seen.count(level), 0u) << level;
  for (int level : {3, 4}) EXPECT_NEAR(seen[level] / double(draws), 0.25, 0.03) << level;
  for (int level : {6, 7, 8, 9}) EXPECT_NEAR(seen[level] / double(draws), 0.125, 0.03) << level;
}

// Checks the exact set of levels that can come up for each position of the last level. With {5, 2,
// 1} the range is [3, 5), so the start level 2 is left out as well.
TEST(LevelProgress, RandomLevelRangesByLastLevel) {
  struct Case {
    int levels, start, last;
    std::set<int> allowed;
  };
  const std::vector<Case> cases = {
      {1, 0, 0, {0}},              // fewer than two levels
      {5, 2, 1, {3, 4}},           // start at or above last: [S + 1, N)
      {5, 2, 2, {3, 4}},           //
      {5, 1, 3, {1, 2, 4}},        // two ranges around last
      {5, 1, 4, {1, 2, 3}},        // last is the final level: [S, N - 1)
  };
  for (const Case& c : cases) {
    CatalogueFixture f(c.levels, c.start);
    platform::Random::InitState(5);
    std::set<int> seen;
    // The rarest level in these cases has a 1 in 4 chance per draw, so 400 draws are ample to see
    // the whole set.
    for (int i = 0; i < 400; ++i) seen.insert(f.settings.GetRandomLevelID(c.last));
    EXPECT_EQ(seen, c.allowed) << c.levels << "/" << c.start << "/" << c.last;
  }
}

// With one level there is nothing else to pick, so the rule against repeats gives way and id 0
// comes back. Replay is on from the first win, and the number goes 2, 3, 4.
TEST(LevelProgress, OneLevelKeepsReplayingItWhileTheNumberGrows) {
  CatalogueFixture f(1);
  for (int i = 0; i < 3; ++i) {
    f.progress.OnWin();
    EXPECT_EQ(f.progress.data().idLevel, 0);
    EXPECT_TRUE(f.progress.data().randomLevels);
    EXPECT_EQ(f.progress.data().playerLevel, 2 + i);
  }
}

// Leaving random replay ignores the replayed id: 2 becomes 4, the last index of five levels, and
// the number drops from 9 to 8. At id 0 the id stays and the number is set to 1, not lowered from
// 4 to 3.
TEST(LevelProgress, PreviousLevelTable) {
  struct Case {
    game::level::Data before, after;
  };
  const std::vector<Case> cases = {
      {{2, 9, true}, {4, 8, false}},  // from random replay back to the last level in order
      {{0, 4, false}, {0, 1, false}},  // from the first level: shown level 1
      {{3, 4, false}, {2, 3, false}},
  };
  for (const Case& c : cases) {
    CatalogueFixture f(5);
    f.progress._data = c.before;
    f.progress.PreviousLevel();
    EXPECT_EQ(f.progress.data().idLevel, c.after.idLevel);
    EXPECT_EQ(f.progress.data().playerLevel, c.after.playerLevel);
    EXPECT_EQ(f.progress.data().randomLevels, c.after.randomLevels);
  }
}

// The test level overrides what the getters return and is not written into the saved data: a win
// moves the saved id from 1 to 2 while idLevel() still gives 3.
TEST(LevelProgress, TestingModePlaysTheTestLevelButWinsAdvanceTheSavedOne) {
  CatalogueFixture f(5);
  f.settings.isTestingMode = true;
  f.settings.indexTestLevel = 3;
  f.progress._data = {1, 2, false};
  EXPECT_EQ(f.progress.idLevel(), 3);
  EXPECT_EQ(f.progress.GetIDLevel(), 3);
  f.progress.OnWin();
  EXPECT_EQ(f.progress.data().idLevel, 2);
  EXPECT_EQ(f.progress.idLevel(), 3);
}

// The index is held within 0 and the level count minus one. An empty catalogue has no valid index
// and gives 0.
TEST(LevelCatalogue, ValidationClampsTheTestLevel) {
  struct Case {
    int levels, index, clamped;
  };
  for (const Case c : {Case{5, -3, 0}, Case{5, 7, 4}, Case{5, 2, 2}, Case{0, 3, 0}}) {
    CatalogueFixture f(c.levels);
    f.settings.indexTestLevel = c.index;
    f.settings.Validate();
    EXPECT_EQ(f.settings.indexTestLevel, c.clamped) << c.levels << "/" << c.index;
  }
}

TEST(LevelCatalogue, GetLevelOutsideTheCatalogueRaises) {
  testkit::TestWorld w;
  CatalogueFixture f(0);
  auto t0 = w->CreateTemplateObject("Level 0");
  auto t1 = w->CreateTemplateObject("Level 1");
  f.container._levels = {platform::Ref<platform::SceneObject>(t0.get()), platform::Ref<platform::SceneObject>(t1.get())};
  // The container finds its current level through the progress record, so setting the id here is
  // enough to select t1.
  f.progress._data.idLevel = 1;
  EXPECT_EQ(f.container.currentLevel(), t1.get());
  EXPECT_EQ(f.settings.totalLevels(), 2);
  EXPECT_THROW(f.container.GetLevel(-1), platform::ArgumentOutOfRangeException);
  // Index 2 is the first one past the end of two levels.
  EXPECT_THROW(f.container.GetLevel(2), platform::ArgumentOutOfRangeException);
}

// ---- random utilities ----

TEST(IntelligentRandomTest, SingleRangesAndTheEmptyList) {
  // The upper bound is exclusive, so (4, 5) can give just 4. An empty range such as (2, 2) gives
  // its start instead of raising.
  platform::Random::InitState(1);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(IntelligentRandom::GetRandomWithField({RandomFieldInfo(4, 5)}), 4);
    EXPECT_EQ(IntelligentRandom::GetRandomWithField({RandomFieldInfo(2, 2)}), 2);
  }
  EXPECT_THROW(IntelligentRandom::GetRandomWithField({}), platform::IndexOutOfRangeException);
}

TEST(IntelligentRandomTest, CustomRandomFollowsTheRoll) {
  // The roll is the first draw of the generator; replaying the seed shows which it was.
  const std::vector<DataRandom> table = {DataRandom(7, 30), DataRandom(9, 70)};
  // Collects the distinct rolls seen. The loop ends once all 100 values have come up, so both
  // sides of the boundary are covered: 29 gives 7 and 30 gives 9.
  std::set<int> rolls;
  for (uint64_t seed = 1; seed < 3000 && rolls.size() < 100; ++seed) {
    platform::Random::InitState(seed);
    const int roll = platform::Random::Range(0, 100);
    // Seeding again rewinds the generator, so CustomRandom draws the same roll that was just read.
    platform::Random::InitState(seed);
    const int got = IntelligentRandom::CustomRandom(table);
    EXPECT_EQ(got, roll < 30 ? 7 : 9) << "roll " << roll;
    rolls.insert(roll);
  }
  EXPECT_EQ(rolls.size(), 100u);
}

// The percentages are not summed up front. With a table of 40, rolls 0 to 39 return normally and
// rolls 40 to 99 raise.
TEST(IntelligentRandomTest, CustomRandomRaisesOnlyWhenTheRollFallsAboveAShortTable) {
  const std::vector<DataRandom> shortTable = {DataRandom(1, 40)};
  int raised = 0, returned = 0;
  for (uint64_t seed = 1; seed < 400; ++seed) {
    platform::Random::InitState(seed);
    const int roll = platform::Random::Range(0, 100);
    platform::Random::InitState(seed);
    if (roll < 40) {
      EXPECT_EQ(IntelligentRandom::CustomRandom(shortTable), 1);
      ++returned;
    } else {
      try {
        IntelligentRandom::CustomRandom(shortTable);
        ADD_FAILURE() << "no error for roll " << roll;
      } catch (const platform::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "The data random is not right, please give total 100 right percents");
        ++raised;
      }
    }
  }
  // Guards against a run in which one of the two branches was never taken.
  EXPECT_GT(raised, 0);
  EXPECT_GT(returned, 0);
  EXPECT_THROW(IntelligentRandom::CustomRandom({}), platform::ArgumentException);
}

// The count must be below the number of values: two of three is the most allowed, and asking for
// all three raises.
TEST(IntelligentRandomTest, NotRepeatedDrawsLeaveOneBehind) {
  const std::vector<int> values = {10, 20, 30};
  EXPECT_THROW(IntelligentRandom::GetRandomsNotRepeated(values, 3), platform::ArgumentOutOfRangeException);
  EXPECT_THROW(IntelligentRandom::GetRandomsNotRepeated(values, -1), platform::ArgumentOutOfRangeException);
  // The element type is spelled out because nullptr gives the compiler nothing to deduce it from.
  EXPECT_THROW(IntelligentRandom::GetRandomsNotRepeated<int>(nullptr, 1), platform::ArgumentNullException);
  for (uint64_t seed = 1; seed < 50; ++seed) {
    platform::Random::InitState(seed);
    auto two = IntelligentRandom::GetRandomsNotRepeated(values, 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NE(two[0], two[1]);
  }
}

TEST(IntelligentRandomTest, ParabolaStaysWithinPlusMinusValue) {
  platform::Random::InitState(9);
  // Both start far outside the expected range, so the first draw replaces them.
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 2000; ++i) {
    const float v = IntelligentRandom::RandomParabola(3.f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_GE(lo, -3.f);
  EXPECT_LE(hi, 3.f);
  // The bounds alone would pass for a constant 0, so the draws must also come close to both ends.
  EXPECT_LT(lo, -2.5f);
  EXPECT_GT(hi, 2.5f);
}
