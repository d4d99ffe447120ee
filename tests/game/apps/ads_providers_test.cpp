/*
 * Checks two ad providers: a simulator that draws pretend ads through the GUI, and a debugger that
 * writes log lines. A simulator test builds the provider for a screen size, shows an ad, steps the
 * world by a frame and compares the recorded draw calls. Button presses are handed to the
 * recording backend first and take effect in the next frame, so callbacks are checked after that
 * step. Showing a video also changes the global time scale, which outlives the provider. The
 * debugger needs no world, just a log capture opened before it is made.
 */
#include <gtest/gtest.h>

#include <optional>

#include "game/apps/ads_providers.h"
#include "game/apps/exceptions.h"
#include "platform/gui/recording_backend.h"
#include "tests/game/apps/apps_fixture.h"

using namespace apps;
using platform::gui::Rect;
using platform::gui::RecordingBackend;
using Kind = platform::gui::RecordingBackend::Kind;

namespace {

class Simulator : public appstest::AppsTest {
 protected:
  void SetUp() override {
    AppsTest::SetUp();
    // The base SetUp resets the GUI facade, so the recording backend has to be installed after it.
    platform::gui::GUI::setBackend(&gui);
  }
  void TearDown() override {
    // The provider goes first, while the world and the backend it uses are still alive; the base
    // then resets the static facades.
    sim.reset();
    AppsTest::TearDown();
  }
  // The screen size is set before the simulator is built. Assigning to sim builds the new
  // simulator before the old one is destroyed, so a test that calls this repeatedly resets sim
  // first; otherwise two sets of ad objects would exist for a moment.
  void Make(bool banner = true, bool interstitial = true, bool video = true, int w = 1080, int h = 1920) {
    gui.setScreenSize(w, h);
    sim = std::make_unique<ADSSimulator>("abcdefgh1234", banner, interstitial, video);
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (auto& l : const_cast<testkit::TestWorld&>(world).log().lines) out.push_back(l.message);
    return out;
  }
  // Also finds inactive roots, which the world's own search skips.
  platform::SceneObject* Root(const std::string& name) {
    for (auto* scene : world->loadedScenes())
      for (auto* r : scene->roots())
        if (r->name() == name) return r;
    return nullptr;
  }
  // One frame, then what its GUI pass drew.
  const std::vector<RecordingBackend::DrawCall>& Frame() {
    // Returns a reference, so a test that steps again while still reading the calls takes a copy
    // with const auto. The list holds the last frame alone: it is empty again once an ad is gone.
    world.Step();
    return gui.calls();
  }
  testkit::TestWorld world;
  RecordingBackend gui;
  // Declared last so that it is destroyed before the backend and the world, even when TearDown has
  // not reset it.
  std::unique_ptr<ADSSimulator> sim;
};

TEST_F(Simulator, StartsWithTheMaskedKeyAndLoadsTheKindsThatAreOn) {
  Make();
  EXPECT_EQ(Messages(), (std::vector<std::string>{"The ADS is intialized with key: ********1234",
                                                  "The Banner ad is Loaded.", "The Interstitial ad is Loaded.",
                                                  "The RewardsVideo ad is Loaded."}));
  for (const char* name : {"Banner", "Interstitial", "RewardsVideo"}) {
    auto* o = Root(name);
    ASSERT_NE(o, nullptr) << name;
    EXPECT_FALSE(o->activeSelf()) << name << " starts hidden";
  }
  EXPECT_TRUE(Frame().empty()) << "nothing is drawn until an ad is shown";
}

TEST_F(Simulator, AKindThatIsOffIsNeverLoadedUntilSwitchedOn) {
  Make(true, false, true);
  // Three lines: the masked key, the banner and the video.
  EXPECT_EQ(Messages().size(), 3u);
  EXPECT_FALSE(sim->IsInterstitialAvailable());
  EXPECT_FALSE(sim->ShowInterstitial("p", nullptr));
  EXPECT_TRUE(Frame().empty());
  // Switching the kind on also loads it, so no separate load call is needed before it is
  // available.
  sim->useInterstitial(true);
  EXPECT_TRUE(sim->IsInterstitialAvailable());
}

TEST_F(Simulator, AnEmptyKeyIsRefused) {
  try {
    ADSSimulator s("", true, true, true);
    FAIL() << "no error";
  } catch (const exception::ArgumentEmptryOrNullException& e) {
    EXPECT_STREQ(e.what(), "The argument is Emptry Or Null.");
  }
  // The key is checked before the banner object is made, so a refused key leaves no banner root in
  // the scene.
  EXPECT_EQ(Root("Banner"), nullptr);
}

TEST_F(Simulator, KeysAreMaskedButForTheirLastFourCharacters) {
  // Twelve characters give eight stars and the last four; five give one star and four. A key of
  // four or fewer is masked whole, so its length shows but none of its characters.
  const std::pair<std::string, std::string> cases[] = {
      {"abcdefgh1234", "********1234"}, {"12345", "*2345"}, {"1234", "****"}, {"k", "*"}};
  for (auto& [key, masked] : cases) EXPECT_EQ(MaskKey(key), masked) << key;
}

// Screen rectangles for the two reference screens.
struct Screen {
  // Both rectangles and font size are expected results for this size, given in pixels with y
  // growing downwards.
  int w, h;
  Rect banner, close, completed;
  int fontSize;
};
// The second screen is half the first, so positions and sizes halve too: the X at 960 moves to
// 480, and 465 becomes 232.5 with its fraction kept. The font size is a whole number, so 35 / 2 =
// 17.5 becomes 17. The banner ends at the bottom edge: 1840 + 80 = 1920 and 920 + 40 = 960.
const Screen kScreens[] = {
    {1080, 1920, {0, 1840, 1080, 80}, {960, 20, 100, 100}, {465, 20, 250, 100}, 35},
    {540, 960, {0, 920, 540, 40}, {480, 10, 50, 50}, {232.5f, 10, 125, 50}, 17},
};

TEST_F(Simulator, TheBannerIsAStripAlongTheBottom) {
  for (const auto& s : kScreens) {
    sim.reset();
    Make(true, true, true, s.w, s.h);
    ASSERT_TRUE(sim->DisplayBanner());
    EXPECT_TRUE(sim->bannerIsDisplaying());
    const auto calls = Frame();
    ASSERT_EQ(calls.size(), 2u) << s.w;
    EXPECT_EQ(calls[0].kind, Kind::Box);
    EXPECT_EQ(calls[0].caption, "Banner");
    EXPECT_EQ(calls[0].rect, s.banner) << s.w;
    EXPECT_EQ(calls[0].style.fontSize, s.fontSize);
    EXPECT_EQ(calls[1].kind, Kind::Label);
    // A rectangle without size at the screen centre, (540, 960) on the large screen; middle-centre
    // alignment spreads the text evenly around that point.
    EXPECT_EQ(calls[1].rect, (Rect{static_cast<float>(s.w / 2), static_cast<float>(s.h / 2), 0, 0}));
    EXPECT_EQ(calls[1].style.alignment, platform::gui::TextAnchor::MiddleCenter);
    EXPECT_EQ(calls[1].style.fontSize, s.fontSize);
    sim->HideBanner();
    EXPECT_TRUE(Frame().empty());
  }
}

TEST_F(Simulator, TheInterstitialCoversTheScreenAndClosesWithX) {
  for (const auto& s : kScreens) {
    sim.reset();
    Make(true, true, true, s.w, s.h);
    int closed = 0;
    ASSERT_TRUE(sim->ShowInterstitial("OnFinished", [&] { ++closed; }));
    EXPECT_FALSE(sim->ShowInterstitial("again", nullptr)) << "not loaded while on screen";
    const auto calls = Frame();
    // The order is fixed because the checks go by index: the covering box first, then the button
    // and the placement name on top of it.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, Kind::Box);
    EXPECT_EQ(calls[0].rect, (Rect{0, 0, static_cast<float>(s.w), static_cast<float>(s.h)}));
    EXPECT_EQ(calls[0].caption, "");
    EXPECT_EQ(calls[1].kind, Kind::Button);
    EXPECT_EQ(calls[1].caption, "X");
    EXPECT_EQ(calls[1].rect, s.close) << s.w;
    EXPECT_EQ(calls[2].kind, Kind::Label);
    EXPECT_EQ(calls[2].caption, "OnFinished");

    gui.Press("X");
    Frame();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(sim->interstitialIsDisplaying());
    EXPECT_TRUE(sim->IsInterstitialAvailable()) << "loaded again at once";
    // A further frame shows that the press was used up: nothing is drawn and the close callback
    // does not run again.
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(closed, 1);
  }
}

TEST_F(Simulator, CompletingTheRewardedVideoRewardsOnceAndLeavesTheGamePaused) {
  for (const auto& s : kScreens) {
    sim.reset();
    // The previous pass ends with the time scale at 0, so it is set back to 1; otherwise the check
    // for 0 below would prove nothing.
    platform::Time::setTimeScale(1);
    Make(true, true, true, s.w, s.h);
    int completed = 0, closed = 0;
    ASSERT_TRUE(sim->ShowRewardedVideo("Coins3X", [&] { ++completed; }, [&] { ++closed; }));
    // Time stops inside the show call, before a frame has been drawn.
    EXPECT_EQ(platform::Time::timeScale(), 0);
    const auto calls = Frame();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[1].caption, "X");
    EXPECT_EQ(calls[1].rect, s.close);
    EXPECT_EQ(calls[2].caption, "Completed");
    EXPECT_EQ(calls[2].rect, s.completed) << s.w;
    EXPECT_EQ(calls[3].caption, "Coins3X");

    gui.Press("Completed");
    Frame();
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(closed, 0);
    // The simulator does not start time again after completion, so code that resumes the game has
    // to do it.
    EXPECT_EQ(platform::Time::timeScale(), 0);
    EXPECT_FALSE(sim->rewardsVideoIsDisplaying());
    EXPECT_TRUE(sim->IsRewardedideoAvailable());
  }
}

TEST_F(Simulator, ClosingTheRewardedVideoEarlyCallsOnlyTheCloseCallback) {
  Make();
  int completed = 0, closed = 0;
  ASSERT_TRUE(sim->ShowRewardedVideo("Coins3X", [&] { ++completed; }, [&] { ++closed; }));
  // The press may come before the button has been drawn; the single frame that follows both draws
  // it and answers the press.
  gui.Press("X");
  Frame();
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(closed, 1);
}

TEST_F(Simulator, ServesTheAdsManagerAndItsCloseReachesTheHub) {
  Make();
  std::vector<std::string> got;
  appstest::RecordingSink sink{"", &got};
  EventsLogger::AddEvent(&sink);
  ADSManager::Initialize(sim.get(), true, 45);
  ASSERT_TRUE(ADSManager::ShowInterstitial("OnFinished"));
  gui.Press("X");
  Frame();
  ASSERT_TRUE(ADSManager::ShowRewardedVideo("Coins3X", nullptr));
  gui.Press("X");
  Frame();
  // For an interstitial the ad event comes before the custom one, and for a video after it. The
  // ClonedInterstitial line comes from the manager's own close callback, run by the press on X.
  // The second press adds no line.
  EXPECT_EQ(got, (std::vector<std::string>{"Ad Interstitial OnFinished", "Custom ADS:ShowInterstitial:OnFinished 1",
                                           "Custom ADS:ClonedInterstitial:OnFinished 1",
                                           "Custom ADS:ShowRewardedVideo:Coins3X 1", "Ad RewardedVideo Coins3X"}))
      << "an early close of a video reaches no callback of the manager";
  EXPECT_EQ(ADSManager::s_RewardVideoPlacement, "Coins3X");
}

TEST_F(Simulator, WindowsSurviveASceneChange) {
  Make();
  sim->DisplayBanner();
  world->CreateScene("Next");
  // The box and the label of the banner are still drawn, so its object was not lost with the
  // change.
  EXPECT_EQ(Frame().size(), 2u);
}

TEST(AdsWindow, NeedsItsSceneObject) {
  EXPECT_THROW(adsview::Window(nullptr), platform::ArgumentNullException);
}

class Debugger : public appstest::AppsTest {};

TEST_F(Debugger, WritesALinePerCallAndNeverCallsBack) {
  // Opened before the debugger is made, because its constructor already writes the key line.
  platform::ScopedLogCapture capture;
  ADSDebugger d("secret-key-9876");
  // The debugger reports the three kinds as off, yet the load and show calls below still succeed.
  EXPECT_FALSE(d.useBanner());
  EXPECT_FALSE(d.useInterstitial());
  EXPECT_FALSE(d.useRewardedVideo());
  bool called = false;
  struct Case {
    std::function<std::optional<bool>()> call;  // nullopt for calls without a result
    std::vector<std::string> lines;
  };
  // A typed empty value, so lambdas for void calls return the same type as those with a result.
  const std::optional<bool> none;
  const Case cases[] = {
      {[&] { d.LoadBanner(); return none; }, {"The Banner ad is Loaded."}},
      {[&] { return std::optional(d.DisplayBanner()); }, {"The Banner ad is Displayed."}},
      {[&] { d.HideBanner(); return none; }, {"The Banner ads is Hided."}},
      {[&] { d.LoadInterstitial(); return none; }, {"The Interstitial ad is Loaded."}},
      {[&] { return std::optional(d.IsInterstitialAvailable()); }, {}},
      {[&] { return std::optional(d.ShowInterstitial("p", [&] { called = true; })); }, {"Show Interstitial ad."}},
      {[&] { d.LoadRewardedVideo(); return none; }, {"The RewardsVideo ad is Loaded."}},
      {[&] { return std::optional(d.IsRewardedideoAvailable()); }, {}},
      {[&] { return std::optional(d.ShowRewardedVideo("p", [&] { called = true; }, [&] { called = true; })); },
       {"Show RewardsVideo ad.", "RewardsVideo ad is completed."}},
  };
  ASSERT_EQ(capture.lines().size(), 1u);
  // The key has 15 characters, so 11 stars stand before the last four.
  EXPECT_EQ(capture.lines()[0].message, "The ADS is intialized with key: ***********9876");
  for (const auto& c : cases) {
    // Marks the end of the log, so the comparison covers just what this call wrote; the two
    // availability checks must write nothing.
    const size_t before = capture.lines().size();
    const std::optional<bool> result = c.call();
    std::vector<std::string> written;
    for (size_t i = before; i < capture.lines().size(); ++i) written.push_back(capture.lines()[i].message);
    EXPECT_EQ(written, c.lines);
    if (result) {
      EXPECT_TRUE(*result) << (c.lines.empty() ? "availability" : c.lines[0]);
    }
  }
  EXPECT_TRUE(d.IsInterstitialAvailable());
  // The log reports the video as completed, but none of the callbacks passed in was run.
  EXPECT_FALSE(called);
}

}  // namespace
