// The play panel's progress stars and the win panel's star sequence with the reward after it.
#include <gtest/gtest.h>

#include "game/heist/atm.h"
#include "game/heist/leave_area.h"
#include "game/ui/level_panels.h"
#include "tests/game/ui/screens_fixture.h"

using game::ui::PanelPlay;
using game::ui::PanelWin;

namespace {

class PlayPanel : public screens_test::ScreensTest {
 protected:
  // The play panel over a bar 800 wide, with a StarProgress template.
  PanelPlay* Build() {
    // Set before the object goes active, because the label is written at start.
    progress->_data.playerLevel = 7;
    platform::SceneObject* tpl = Inactive("Star Template");
    tpl->GetComponent<platform::UIRect>()->_size = {100, 100};
    // The panel takes this component through its Star type below, so StarProgress has to remain a
    // kind of Star.
    tpl->AddComponent<StarProgress>();
    platform::SceneObject* o = Inactive("Play");
    auto* label = Label("Level", o->transform());
    platform::SceneObject* bar = tw.Create("Bar", o->transform());
    // The width decides where the stars land: x runs from -400 at progress 0 to 400 at progress 1.
    bar->AddComponent<platform::UIRect>()->_size = {800, 50};
    auto* slider = bar->AddComponent<platform::Slider>();
    auto* panel = o->AddComponent<PanelPlay>();
    panel->_levelsData = platform::Ref<game::level::LevelsData>(progress);
    panel->_textLevel = platform::Ref<platform::Text>(label);
    panel->_starTemplate = platform::Ref<Star>(tpl->GetComponent<Star>());
    panel->_progressBar = platform::Ref<platform::Slider>(slider);
    // Activated only once the fields are set, then stepped so that the start-up code places the
    // stars before the caller looks.
    o->SetActive(true);
    tw.Step();
    return panel;
  }
};

TEST_F(PlayPanel, StartWritesTheLabelAndPlacesThreeStarsAtTheirThresholds) {
  // The level is made before Build, so it is already current when the panel starts.
  MakeCurrentLevel({10});
  PanelPlay* panel = Build();
  EXPECT_EQ(panel->_textLevel->text(), "LEVEL 07");
  EXPECT_EQ(panel->_progressBar->value(), 0);
  ASSERT_EQ(panel->stars().size(), 3u);
  // Thresholds 0.4, 0.65 and 0.85 along the 800 wide bar give x = -80, 120 and 280.
  const float xs[] = {-400 + 800 * 0.4f, -400 + 800 * 0.65f, -400 + 800 * 0.85f};
  for (int k = 0; k < 3; ++k) {
    Star* s = panel->stars()[static_cast<size_t>(k)];
    EXPECT_EQ(s->index(), k);
    EXPECT_EQ(s->transform()->parent(), panel->_progressBar->transform());
    EXPECT_TRUE(s->sceneObject()->activeInHierarchy());
    auto* r = s->GetComponent<platform::UIRect>();
    EXPECT_NEAR(r->_position.x, xs[k], 1e-3f);
    EXPECT_NEAR(r->_position.y, 40, 1e-3f);
  }
}

// One run of banking money. filledAfter is read with the index of amounts, so it needs at least as
// many entries.
struct Collections {
  const char* name;
  std::vector<int> amounts;  // banked one after the other, of a level worth 10
  std::vector<int> filledAfter;  // stars lit after each collection
  float bar;
};

class PlayStars : public PlayPanel, public ::testing::WithParamInterface<Collections> {};

TEST_P(PlayStars, FillOnceEachWhenTheProgressReachesThem) {
  // With a worth of 10, each unit banked adds 0.1 to the progress, which keeps the expected bar
  // values easy to read.
  game::level::Level* level = MakeCurrentLevel({10});
  PanelPlay* panel = Build();
  const Collections& c = GetParam();
  for (size_t i = 0; i < c.amounts.size(); ++i) {
    level->CollectMoney(c.amounts[i]);
    int filled = 0;
    // Counted afresh after each collection, so a star that went out again would show as a lower
    // number.
    for (Star* s : panel->stars()) filled += s->isFilled() ? 1 : 0;
    EXPECT_EQ(filled, c.filledAfter[i]) << "after collection " << i;
    // The level's own count has to agree with the lit stars, not just the picture.
    EXPECT_EQ(level->Stars, c.filledAfter[i]) << "after collection " << i;
  }
  EXPECT_NEAR(panel->_progressBar->value(), c.bar, 1e-5f);
}

// Traced for OneByOne: the sums 4, 7, 9 and 10 give progress 0.4, 0.7, 0.9 and 1. The first star
// lights exactly on its threshold, the next two follow at 0.7 and 0.9, and the last collection
// adds none. In ThreeInOne, 3 lights nothing, then 9 passes all three thresholds in one go.
INSTANTIATE_TEST_SUITE_P(Cases, PlayStars,
                         ::testing::Values(Collections{"OneByOne", {4, 3, 2, 1}, {1, 2, 3, 3}, 1.f},
                                           Collections{"ShortOfTheFirst", {3}, {0}, 0.3f},
                                           Collections{"ThreeInOne", {3, 6}, {0, 3}, 0.9f},
                                           Collections{"SevenTenthsLightsTwo", {7}, {2}, 0.7f}),
                         [](const auto& i) { return std::string(i.param.name); });

class WinPanel : public screens_test::ScreensTest {
 protected:
  // Leaves the panel inactive, unlike the play panel's Build, because Watch measures time from the
  // moment it switches the panel on.
  PanelWin* Build() {
    platform::SceneObject* o = Inactive("Win");
    auto* panel = o->AddComponent<PanelWin>();
    for (int i = 0; i < 3; ++i) {
      platform::SceneObject* s = tw.Create("Star " + std::to_string(i), o->transform());
      s->AddComponent<platform::UIRect>();
      panel->_stars.emplace_back(s->AddComponent<Star>());
    }
    platform::SceneObject* r = tw.Create("Reward", o->transform());
    // Off at first, since Watch takes the reward's activation as the sign that it has been shown.
    r->SetActive(false);
    r->AddComponent<platform::UIRect>();
    auto* reward = r->AddComponent<game::heist::Reward>();
    reward->_moneyCountText = platform::Ref<platform::Text>(Label("Count", r->transform()));
    panel->_reward = platform::Ref<game::heist::Reward>(reward);
    // Created active, so the panel has to hide it when enabled; otherwise Watch would note it at
    // time 0.
    platform::SceneObject* next = tw.Create("Next", o->transform());
    panel->_nextButton = platform::Ref<platform::SceneObject>(next);
    return panel;
  }
  // Game time of each star's fill and of the reward, from the panel's enable.
  struct Times {
    std::vector<double> stars;
    // -1 stands for not seen during the watch, which no measured time can equal.
    double reward = -1, next = -1;
  };
  // Samples before each step, so whatever happens during activation itself is noted at exactly 0.
  // Later events are seen at the first sample after them, up to a frame late. Each time is written
  // once and keeps the first sighting.
  Times Watch(PanelWin* panel, float seconds) {
    Times t;
    t.stars.assign(panel->_stars.size(), -1);
    const double start = platform::Time::time();
    panel->sceneObject()->SetActive(true);
    for (int f = 0; f <= static_cast<int>(seconds / tw.frameTime); ++f) {
      const double now = platform::Time::time() - start;
      for (size_t i = 0; i < panel->_stars.size(); ++i)
        if (t.stars[i] < 0 && panel->_stars[i]->isFilled()) t.stars[i] = now;
      if (t.reward < 0 && panel->_reward->sceneObject()->activeSelf()) t.reward = now;
      if (t.next < 0 && panel->_nextButton->activeSelf()) t.next = now;
      tw.Step();
    }
    return t;
  }
};

TEST_F(WinPanel, FillsTheEarnedStarsHalfASecondApartThenShowsTheReward) {
  game::level::Level* level = MakeCurrentLevel({10});
  level->CollectMoney(7);
  // Written by hand because no play panel is present here to raise the count as money comes in.
  level->Stars = 2;
  Times t = Watch(Build(), 3);
  // One frame of sampling delay plus a little for rounding.
  const double frame = tw.frameTime + 1e-6;
  EXPECT_NEAR(t.stars[0], 0, 1e-9);
  EXPECT_NEAR(t.stars[1], 0.5, frame);
  EXPECT_EQ(t.stars[2], -1);
  // Stars at 0 and 0.5, then one more half second before the reward.
  EXPECT_NEAR(t.reward, 1.0, frame);
  // The next button comes last, once the reward has counted up (1 s).
  EXPECT_NEAR(t.next, 2.0, 2 * frame);
}

TEST_F(WinPanel, ThreeStarsTakeASecondAndTheRewardComesAtOneAndAHalf) {
  game::level::Level* level = MakeCurrentLevel({10});
  level->Stars = 3;
  // Two seconds cover the reward at 1.5 but not the next button, which this test leaves unchecked.
  Times t = Watch(Build(), 2);
  const double frame = tw.frameTime + 1e-6;
  EXPECT_NEAR(t.stars[0], 0, 1e-9);
  EXPECT_NEAR(t.stars[1], 0.5, frame);
  EXPECT_NEAR(t.stars[2], 1.0, frame);
  EXPECT_NEAR(t.reward, 1.5, frame);
}

TEST_F(WinPanel, NoStarShowsTheRewardAtOnce) {
  MakeCurrentLevel({10});
  Times t = Watch(Build(), 0.2f);
  EXPECT_EQ(t.stars, (std::vector<double>{-1, -1, -1}));
  EXPECT_NEAR(t.reward, 0, 1e-9);
}

TEST_F(WinPanel, MoreStarsThanThePanelHoldsStopAtItsLast) {
  game::level::Level* level = MakeCurrentLevel({10});
  // Two more than the three stars on the panel. The sequence must end after the third, at 1.0, so
  // the reward comes at 1.5; waiting for all five would put it at 2.5.
  level->Stars = 5;
  Times t = Watch(Build(), 2);
  EXPECT_NEAR(t.reward, 1.5, tw.frameTime + 1e-6);
}

TEST_F(WinPanel, AStarFiresItsFillTriggerAndShowsItsFilledPicture) {
  platform::SceneObject* o = tw.Create("Star");
  o->AddComponent<platform::UIRect>();
  auto* star = o->AddComponent<Star>();
  platform::SceneObject* fill = tw.Create("Fill", o->transform());
  fill->SetActive(false);
  // The size is given before Fill because it is the one the picture must return to after growing.
  fill->AddComponent<platform::UIRect>()->_size = {100, 100};
  star->_fillImage = platform::Ref<platform::Image>(fill->AddComponent<platform::Image>());
  star->Fill();
  EXPECT_EQ(star->fillParamID(), platform::Animator::ParameterId("fill"));
  EXPECT_TRUE(fill->activeSelf());
  // It pops in from nothing and settles at its own size.
  EXPECT_LT(fill->GetComponent<platform::UIRect>()->_size.x, 100);
  // Half a second is enough for the growth to finish.
  tw.StepSeconds(0.5f);
  EXPECT_NEAR(fill->GetComponent<platform::UIRect>()->_size.x, 100, 1e-3f);
}

}  // namespace
