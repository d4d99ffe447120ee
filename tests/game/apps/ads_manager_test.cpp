/*
 * Tests the static ad facade ADSManager against a provider whose answers the test sets. The
 * provider and the recording sink write into one list, so a test can check the order of reports
 * and provider calls together. The game clock is set by hand, which makes the interval between
 * automatic interstitials exact. Callbacks handed to the provider are kept and called by the test,
 * standing for the player closing or finishing an ad.
 */
#include <gtest/gtest.h>

#include "game/apps/exceptions.h"
#include "tests/game/apps/apps_fixture.h"

using namespace apps;
using appstest::RecordingSink;

namespace {

// A provider whose availability the test sets, keeping the callbacks it is handed.
class ScriptedProvider : public IADS {
 public:
  // The list is borrowed, so it must outlive the provider.
  explicit ScriptedProvider(std::vector<std::string>* log) : log_(log) {}
  bool useBanner() const override { return banner; }
  // Only the banner switch leaves an entry; the other two just change their field. That lets a
  // test see whether the banner is hidden before or after the switch is written.
  void useBanner(bool v) override { banner = v; log_->push_back(std::string("provider useBanner ") + (v ? "on" : "off")); }
  bool useInterstitial() const override { return interstitial; }
  void useInterstitial(bool v) override { interstitial = v; }
  bool useRewardedVideo() const override { return rewarded; }
  void useRewardedVideo(bool v) override { rewarded = v; }
  void LoadBanner() override { log_->push_back("provider LoadBanner"); }
  void LoadInterstitial() override { log_->push_back("provider LoadInterstitial"); }
  void LoadRewardedVideo() override { log_->push_back("provider LoadRewardedVideo"); }
  // Ready is separate from the use switch: an ad kind can be switched on and have nothing to show,
  // or the reverse.
  bool IsInterstitialAvailable() override { return interstitialReady; }
  bool IsRewardedideoAvailable() override { return rewardedReady; }
  bool DisplayBanner() override {
    log_->push_back("provider DisplayBanner");
    return true;
  }
  void HideBanner() override { log_->push_back("provider HideBanner"); }
  bool ShowInterstitial(const std::string& p, Action onClose) override {
    log_->push_back("provider ShowInterstitial " + p);
    // Held rather than called, so the ad stays open until the test calls it.
    closeInterstitial = std::move(onClose);
    return true;
  }
  bool ShowRewardedVideo(const std::string& p, Action onCompleted, Action onClose) override {
    log_->push_back("provider ShowRewardedVideo " + p);
    completeVideo = std::move(onCompleted);
    // Only whether a close callback came is noted; the callback itself is dropped.
    closeVideoGiven = static_cast<bool>(onClose);
    return true;
  }

  bool banner = true, interstitial = true, rewarded = true;
  bool interstitialReady = true, rewardedReady = true;
  Action closeInterstitial, completeVideo;
  bool closeVideoGiven = false;

 private:
  std::vector<std::string>* log_;
};

class AdsManager : public appstest::AppsTest {
 protected:
  void SetUp() override {
    AppsTest::SetUp();
    EventsLogger::AddEvent(&sink);
  }
  // Writes the game time directly, with no frame stepped, so a test can jump to any moment.
  void SetClock(double t) { platform::Time::s.time = t; }
  // Declared before the sink and the provider, which hold its address, so it is destroyed after
  // them.
  std::vector<std::string> got;
  RecordingSink sink{"", &got};
  ScriptedProvider provider{&got};
};

TEST_F(AdsManager, BeforeInitializeEveryShowIsRefusedSilently) {
  EXPECT_FALSE(ADSManager::isInited());
  EXPECT_FALSE(ADSManager::DisplayBanner());
  EXPECT_FALSE(ADSManager::ShowInterstitial("OnFinished"));
  EXPECT_FALSE(ADSManager::AutoShowInterstitial("MakeWin"));
  // Real placements are used throughout, because an empty one throws even before Initialize.
  EXPECT_FALSE(ADSManager::ShowRewardedVideo("Coins3X", [] {}));
  EXPECT_FALSE(ADSManager::AllowShowBanner());
  EXPECT_FALSE(ADSManager::AllowShowInterstitial());
  EXPECT_FALSE(ADSManager::AllowShowRewardedVideo());
  ADSManager::HideBanner();
  // Writing a switch throws here, whereas showing or hiding an ad is passed over quietly.
  EXPECT_THROW(ADSManager::enableBanner(true), exception::NonInitializedException);
  EXPECT_TRUE(got.empty());
}

TEST_F(AdsManager, AnEmptyPlacementIsAnErrorBeforeAnythingElse) {
  // The first pass runs uninitialised, and the second initialises the manager and repeats the
  // calls. The same error in both shows that the placement is checked ahead of the state.
  for (bool inited : {false, true}) {
    if (inited) ADSManager::Initialize(&provider, true, 45);
    const std::function<void()> calls[] = {[] { ADSManager::ShowInterstitial(""); },
                                           [] { ADSManager::AutoShowInterstitial(""); },
                                           [] { ADSManager::ShowRewardedVideo("", nullptr); }};
    for (auto& call : calls) {
      try {
        call();
        ADD_FAILURE() << "no error, initialised " << inited;
      } catch (const exception::ArgumentEmptryOrNullException& e) {
        EXPECT_STREQ(e.what(), "The argument is Emptry Or Null.");
      }
    }
  }
  EXPECT_TRUE(got.empty());
  EXPECT_TRUE(ADSManager::s_InterstitialPlacement.empty());
}

TEST_F(AdsManager, InitializeTwiceOrWithoutProviderIsRefused) {
  // A refused null provider leaves the manager uninitialised, so the proper Initialize below still
  // works.
  EXPECT_THROW(ADSManager::Initialize(nullptr, true, 45), platform::ArgumentNullException);
  EXPECT_FALSE(ADSManager::isInited());
  ADSManager::Initialize(&provider, true, 45);
  ScriptedProvider other{&got};
  try {
    ADSManager::Initialize(&other, false, 10);
    FAIL() << "no error";
  } catch (const exception::ReinitializedException& e) {
    EXPECT_STREQ(e.what(), "The Object is already intialized.");
  }
  // The refused second call changes nothing: provider, interval 45 and the automatic flag keep
  // their first values, not 10 and false.
  EXPECT_EQ(ADSManager::s_ADSMaker, &provider);
  EXPECT_EQ(ADSManager::s_ShowInterstitialEvery, 45);
  EXPECT_TRUE(ADSManager::s_AllowAutoInterstitial);
}

TEST_F(AdsManager, GatesFollowTheProvider) {
  ADSManager::Initialize(&provider, true, 45);
  // Each ad kind is blocked by a different means: the banner by its switch, the interstitial by
  // readiness, the video by its switch alone. The video's readiness stays true, which is why the
  // direct show further down succeeds although AllowShowRewardedVideo says no.
  provider.banner = false;
  provider.interstitialReady = false;
  provider.rewarded = false;
  EXPECT_FALSE(ADSManager::AllowShowBanner());
  EXPECT_FALSE(ADSManager::DisplayBanner());
  EXPECT_FALSE(ADSManager::AllowShowInterstitial());
  EXPECT_FALSE(ADSManager::ShowInterstitial("p"));
  EXPECT_FALSE(ADSManager::AllowShowRewardedVideo());
  EXPECT_TRUE(ADSManager::ShowRewardedVideo("p", nullptr)) << "the video asks only the provider's availability";
  got.clear();
  provider.banner = true;
  EXPECT_TRUE(ADSManager::DisplayBanner());
  // Showing a banner sends no event to the sink, so the provider's entry stands alone.
  EXPECT_EQ(got, (std::vector<std::string>{"provider DisplayBanner"}));
}

TEST_F(AdsManager, TheInterstitialTimerRunsOnTheGameClock) {
  // Each row: game time, call, expected result.
  struct Step {
    double time;
    bool automatic;
    bool expected;
  };
  SetClock(10);
  ADSManager::Initialize(&provider, true, 45);
  // The timer starts at Initialize, at 10, so the first automatic show is due at 10 + 45 = 55.
  // That show moves the next to 100, and the one at 100 moves it to 145. Refused tries, such as
  // the one at 54.9, do not push the time back.
  const Step steps[] = {
      {10, true, false}, {54.9, true, false}, {55, true, true},   // equality passes
      {60, true, false}, {80, false, true},                       // a direct show does not touch the timer
      {99.9, true, false}, {100, true, true}, {144.9, true, false}, {145, true, true},
  };
  for (const auto& s : steps) {
    SetClock(s.time);
    const bool r = s.automatic ? ADSManager::AutoShowInterstitial("MakeWin") : ADSManager::ShowInterstitial("Menu");
    EXPECT_EQ(r, s.expected) << "at " << s.time << (s.automatic ? " auto" : " direct");
  }
}

TEST_F(AdsManager, AfterAnAutomaticShowAt60TheNextMayComeAt105EvenWithADirectOneBetween) {
  SetClock(0);
  ADSManager::Initialize(&provider, true, 45);
  SetClock(60);
  ASSERT_TRUE(ADSManager::AutoShowInterstitial("a"));
  SetClock(80);
  ASSERT_TRUE(ADSManager::ShowInterstitial("b"));
  // Counted from 60 the next is due at 105; had the direct show at 80 restarted the timer, it
  // would be 125.
  SetClock(104.9);
  EXPECT_FALSE(ADSManager::AutoShowInterstitial("a"));
  SetClock(105);
  EXPECT_TRUE(ADSManager::AutoShowInterstitial("a"));
}

TEST_F(AdsManager, AnUnavailableAutomaticInterstitialLeavesTheTimer) {
  SetClock(0);
  ADSManager::Initialize(&provider, true, 45);
  SetClock(50);
  provider.interstitialReady = false;
  EXPECT_FALSE(ADSManager::AutoShowInterstitial("a"));
  // The interval had passed at 50, but a show that did not happen must not use it up. The timer
  // still reads 0, so the try at 51 passes without another 45 s of waiting.
  EXPECT_EQ(ADSManager::s_LastTimerAds, 0);
  provider.interstitialReady = true;
  SetClock(51);
  EXPECT_TRUE(ADSManager::AutoShowInterstitial("a")) << "may try again at once";
  EXPECT_EQ(ADSManager::s_LastTimerAds, 51);
}

TEST_F(AdsManager, AZeroOrNegativeIntervalSwitchesAutomaticInterstitialsOff) {
  for (float every : {0.f, -5.f}) {
    // Initialize throws when called twice, so the static state is put back before each round.
    ADSManager::ResetState();
    ADSManager::Initialize(&provider, true, every);
    SetClock(1000);
    EXPECT_FALSE(ADSManager::AutoShowInterstitial("a")) << every;
    // The interval governs automatic shows alone; a direct one still goes through.
    EXPECT_TRUE(ADSManager::ShowInterstitial("b")) << every;
  }
  ADSManager::ResetState();
  ADSManager::Initialize(&provider, false, 45);
  SetClock(1000);
  EXPECT_FALSE(ADSManager::AutoShowInterstitial("a")) << "not allowed";
}

TEST_F(AdsManager, AnInterstitialReportsItsShowAndItsClose) {
  ADSManager::Initialize(&provider, true, 45);
  ASSERT_TRUE(ADSManager::ShowInterstitial("OnFinished"));
  // The placement is kept while the ad is open, since the close report needs it, and is emptied on
  // close.
  EXPECT_EQ(ADSManager::s_InterstitialPlacement, "OnFinished");
  ASSERT_TRUE(provider.closeInterstitial);
  provider.closeInterstitial();
  // Both reports of the show go out before the provider is asked, and the close report follows
  // only when its callback is called. Event names are compared letter for letter, so a renamed
  // event fails here.
  EXPECT_EQ(got, (std::vector<std::string>{"Ad Interstitial OnFinished", "Custom ADS:ShowInterstitial:OnFinished 1",
                                           "provider ShowInterstitial OnFinished",
                                           "Custom ADS:ClonedInterstitial:OnFinished 1"}));
  EXPECT_TRUE(ADSManager::s_InterstitialPlacement.empty());
}

TEST_F(AdsManager, ACompletedRewardedVideoReportsThenRewardsOnce) {
  ADSManager::Initialize(&provider, true, 45);
  int rewards = 0;
  // The reward writes into the same list, which fixes its place after the closing report.
  ASSERT_TRUE(ADSManager::ShowRewardedVideo("Coins3X", [&] {
    got.push_back("reward");
    ++rewards;
  }));
  EXPECT_FALSE(provider.closeVideoGiven) << "the facade hands no close callback";
  EXPECT_EQ(ADSManager::s_RewardVideoPlacement, "Coins3X");
  provider.completeVideo();
  // The custom event comes before the ad event here, the opposite of the interstitial's order.
  EXPECT_EQ(got, (std::vector<std::string>{"Custom ADS:ShowRewardedVideo:Coins3X 1", "Ad RewardedVideo Coins3X",
                                           "provider ShowRewardedVideo Coins3X",
                                           "Custom ADS:ClosedRewardedVideo:Coins3X 1", "reward"}));
  EXPECT_EQ(rewards, 1);
  EXPECT_TRUE(ADSManager::s_RewardVideoPlacement.empty());
}

TEST_F(AdsManager, ARewardedVideoWithoutRewardStillReports) {
  ADSManager::Initialize(&provider, true, 45);
  ASSERT_TRUE(ADSManager::ShowRewardedVideo("Coins3X", nullptr));
  // Completion with an empty reward must still send its report and must not call the empty
  // callback, since calling an empty std::function throws.
  provider.completeVideo();
  EXPECT_EQ(got, (std::vector<std::string>{"Custom ADS:ShowRewardedVideo:Coins3X 1", "Ad RewardedVideo Coins3X",
                                           "provider ShowRewardedVideo Coins3X",
                                           "Custom ADS:ClosedRewardedVideo:Coins3X 1"}));
}

TEST_F(AdsManager, AnUnavailableAdSendsNothing) {
  ADSManager::Initialize(&provider, true, 45);
  provider.interstitialReady = false;
  provider.rewardedReady = false;
  EXPECT_FALSE(ADSManager::ShowInterstitial("a"));
  // The reward fails the test if it is called, so a refused video must not pay out.
  EXPECT_FALSE(ADSManager::ShowRewardedVideo("b", [] { FAIL(); }));
  EXPECT_TRUE(got.empty());
}

TEST_F(AdsManager, ASinkErrorStopsTheShowBeforeTheProvider) {
  ADSManager::Initialize(&provider, true, 45);
  // The error from the sink reaches the caller. Reports come before the provider call, so an error
  // there means that no ad opens.
  sink.throwOnAd = true;
  EXPECT_THROW(ADSManager::ShowInterstitial("a"), platform::InvalidOperationException);
  EXPECT_TRUE(got.empty()) << "the provider was not asked";
}

TEST_F(AdsManager, SwitchingTheBannerOffHidesItAndOnDoesNotShowIt) {
  ADSManager::Initialize(&provider, true, 45);
  ADSManager::enableBanner(true);
  EXPECT_TRUE(got.empty()) << "writing the value it has does nothing";
  ADSManager::enableBanner(false);
  // The banner is hidden first and the switch written second.
  EXPECT_EQ(got, (std::vector<std::string>{"provider HideBanner", "provider useBanner off"}));
  got.clear();
  ADSManager::enableBanner(true);
  // The provider gets no DisplayBanner, so a caller who wants the banner back must ask for it.
  EXPECT_EQ(got, (std::vector<std::string>{"provider useBanner on"}));
  EXPECT_TRUE(ADSManager::enableBanner());
  // These switches write through to the provider's fields and read back from there.
  ADSManager::enableInterstitial(false);
  ADSManager::enableRewardedVideo(false);
  EXPECT_FALSE(provider.interstitial);
  EXPECT_FALSE(provider.rewarded);
  EXPECT_FALSE(ADSManager::enableInterstitial());
}

}  // namespace
