/*
 * Checks how the apps integration starts from its settings asset and what its analytics sink and
 * social start-up do with their SDKs. Start-up loads the settings, then makes the social part, the
 * ads provider and the event sinks in that order, and logs a closing line; a failure on the way
 * leaves it not initialised, so it can be called again. The bootstrap tests write a settings file
 * into a temporary asset folder and read the result from the facades and the log. Analytics
 * results are read back from the events file, and the social tests step a world because completion
 * arrives with a frame.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "game/apps/ads_providers.h"
#include "game/apps/exceptions.h"
#include "platform/assets/asset_database.h"
#include "tests/game/apps/apps_fixture.h"

using namespace apps;
using nlohmann::json;
using platform::sdk::Analytics;

namespace {

// Reads the whole file afresh on each call, so a test can compare the count before and after an
// event. A file that does not exist yet gives an empty list, and a line that is not valid JSON
// raises an exception.
std::vector<json> AnalyticsLines() {
  std::vector<json> out;
  std::ifstream in(Analytics::eventsFile());
  std::string line;
  while (std::getline(in, line)) out.push_back(json::parse(line));
  return out;
}

// Integration start-up over a settings file of the test's own (or the game's default one).
class Bootstrap : public appstest::AppsTest {
 protected:
  void SetUp() override {
    AppsTest::SetUp();
    // The settings file names its type as text, so the type has to be registered before the asset
    // can be loaded.
    RegisterAppsTypes();
    // The asset database is shared by the whole process. Clearing it and pointing it at an empty
    // folder means that no settings exist until a test writes them or calls UseGameSettings.
    platform::AssetDatabase::get().Clear();
    platform::AssetDatabase::get().setRoot(assets.path());
    platform::Application::setPlatformName("Linux");
  }
  void TearDown() override {
    AppsIntegration::ResetState();  // providers go before the world they draw in
    platform::AssetDatabase::get().Clear();
    // Puts the shared asset folder back for tests that run later in the same process.
    platform::AssetDatabase::get().setRoot(testkit::AssetDir());
    AppsTest::TearDown();
  }
  void UseGameSettings() { platform::AssetDatabase::get().setRoot(testkit::AssetDir()); }
  // The settings file with some fields changed.
  void WriteSettings(const json& fields) {
    // Fields left out of the file keep the defaults of the settings type, so a test names just
    // what it changes.
    assets.Write("resources/AppsSettings.asset.json", json{{"type", "AppsSettings"}, {"fields", fields}}.dump());
  }
  std::vector<std::string> Messages() { return lines(world.log()); }
  // Gives the position of the first equal message, or the number of messages when there is none.
  // So "less than Messages().size()" means present, and "equal to it" means absent.
  size_t IndexOf(const std::string& message) {
    auto m = Messages();
    return static_cast<size_t>(std::find(m.begin(), m.end(), message) - m.begin());
  }
  testkit::TempDir assets;
  testkit::TestWorld world;
};

TEST_F(Bootstrap, TheGameSettingsHoldTheDefaults) {
  UseGameSettings();
  auto* s = platform::AssetDatabase::get().LoadResource<AppsSettings>("AppsSettings");
  // A settings object built in code, to compare the asset's switch with the default of the type.
  const AppsSettings d;
  EXPECT_EQ(s->autoInitialize, d.autoInitialize);
  EXPECT_EQ(s->integrateFacebook, true);
  EXPECT_EQ(s->appLabels, "");
  EXPECT_EQ(s->appFacebookID, "Entry Facebook ID...");
  EXPECT_EQ(s->clientTokens, "");
  EXPECT_EQ(s->integrateADS, false);
  EXPECT_EQ(s->showADSType, ShowADSType::Simulator);
  EXPECT_EQ(s->adsInfo.useBanner, true);
  EXPECT_EQ(s->adsInfo.bannerPosition, BannerPosition::BOTTOM);
  EXPECT_EQ(s->adsInfo.useInterstitial, true);
  EXPECT_EQ(s->adsInfo.showInterstitialEvery, 45);
  EXPECT_EQ(s->adsInfo.useRewardedVideo, true);
  EXPECT_EQ(s->androidKey, "Entry Android Key");
  EXPECT_EQ(s->iosKey, "Entry IOS Key");
  EXPECT_EQ(s->integrateGameAnalytics, true);
  EXPECT_EQ(s->debugMode, true);
}

TEST_F(Bootstrap, DefaultsStartSocialAnalyticsAndConsoleWithTheConsoleServedFirst) {
  UseGameSettings();
  AppsIntegration::AutoInitialize();
  EXPECT_TRUE(AppsIntegration::isInited());
  EXPECT_FALSE(ADSManager::isInited());
  EXPECT_EQ(EventsLogger::totalLoggers(), 2);
  // Three objects but two loggers: the social part is kept with the others, yet it is not an event
  // sink.
  EXPECT_EQ(AppsIntegration::applications().size(), 3u);
  EXPECT_LT(IndexOf("Social: Init"), IndexOf("Events is initialized"));
  EXPECT_LT(IndexOf("Events is initialized"), IndexOf("The apps is initialized..."));
  // The chain needs this last step. A missing message counts as the end of the log, so the
  // comparisons above would accept a missing closing line.
  EXPECT_LT(IndexOf("The apps is initialized..."), Messages().size());

  // When the console writes the start, the analytics file must not have it yet.
  bool analyticsHadItFirst = true;
  // Looks at the analytics file at the very moment the console writes its progress line, which is
  // the one point where the order of the two sinks can be seen. The flag starts as true, so the
  // test also fails if that line is not written at all.
  struct Probe : platform::LogSink {
    bool* flag;
    explicit Probe(bool* f) : flag(f) {}
    void Write(const platform::LogLine& l) override {
      // A search that may match at position 0 alone, used as a test for the prefix.
      if (l.message.rfind("Progress-Event", 0) != 0) return;
      *flag = false;
      for (auto& j : AnalyticsLines())
        if (j["call"] == "ProgressionEvent") *flag = true;
    }
  };
  auto probe = std::make_shared<Probe>(&analyticsHadItFirst);
  platform::Log::AddSink(probe);
  ProgressEvents::OnLevelStarted(1);
  // Removed before the flag it points to goes out of scope.
  platform::Log::RemoveSink(probe);
  EXPECT_FALSE(analyticsHadItFirst);
  EXPECT_LT(IndexOf("Progress-Event, ProgressionStatus: Start, progression: Level_1, score: 1"), Messages().size());
  const auto events = AnalyticsLines();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back()["call"], "ProgressionEvent");
  // The start of a level is sent as status 1; the console wrote the same state by its name.
  EXPECT_EQ(events.back()["args"], (json{{"status", 1}, {"progression", "Level_1"}, {"score", 1}}));
}

TEST_F(Bootstrap, WithAutoInitializeOffNothingStartsUntilAsked) {
  WriteSettings({{"autoInitialize", false}});
  AppsIntegration::AutoInitialize();
  EXPECT_FALSE(AppsIntegration::isInited());
  EXPECT_EQ(EventsLogger::totalLoggers(), 0);
  EXPECT_TRUE(Messages().empty());
  // The switch concerns automatic start alone; a direct call starts the services whatever its
  // value.
  AppsIntegration::Initialize();
  EXPECT_TRUE(AppsIntegration::isInited());
  EXPECT_EQ(EventsLogger::totalLoggers(), 2);
}

TEST_F(Bootstrap, RunsAtMostOncePerProcess) {
  UseGameSettings();
  AppsIntegration::Initialize();
  AppsIntegration::Initialize();
  AppsIntegration::AutoInitialize();
  // The hub accepts duplicates, so a second run would have raised this above 2.
  EXPECT_EQ(EventsLogger::totalLoggers(), 2);
  auto m = Messages();
  EXPECT_EQ(std::count(m.begin(), m.end(), "Events is initialized"), 1);
  EXPECT_EQ(std::count(m.begin(), m.end(), "The apps is initialized..."), 1);
}

TEST_F(Bootstrap, MissingSettingsAreANullReferenceError) {
  // SetUp left the asset folder empty, so there are no settings to find.
  EXPECT_THROW(AppsIntegration::AutoInitialize(), platform::NullReferenceException);
  try {
    AppsIntegration::Initialize(nullptr);
    FAIL() << "no error";
  } catch (const platform::NullReferenceException& e) {
    EXPECT_STREQ(e.what(), "AppsSettings not found in resource folder!");
  }
  EXPECT_FALSE(AppsIntegration::isInited());
  // The settings are needed before the first service is made, so this failure leaves nothing half
  // started.
  EXPECT_TRUE(AppsIntegration::applications().empty());
}

TEST_F(Bootstrap, TheStartupHookRunsOnceAndLogsItsFailure) {
  // The hook catches the exception and logs it as an error, so nothing is raised here, unlike a
  // direct call to AutoInitialize.
  RunAppsStartup();
  ASSERT_EQ(world.log().Count(platform::LogLevel::Error), 1);
  EXPECT_TRUE(world.log().Contains("AppsSettings not found in resource folder!", platform::LogLevel::Error));
  // An empty set of fields is enough to start, since the defaults fill in the rest. The hook still
  // does nothing, because the failed run used up its single chance.
  WriteSettings(json::object());
  RunAppsStartup();
  EXPECT_FALSE(AppsIntegration::isInited()) << "the hook does not run a second time";
  ResetAppsStartup();
  RunAppsStartup();
  EXPECT_TRUE(AppsIntegration::isInited());
}

TEST_F(Bootstrap, AFailureEndsTheBootstrapAndALaterCallStartsAgain) {
  ADSDebugger earlier("k");
  // Occupies the ads manager, which takes one provider until it is reset, so the ads step of the
  // start-up below must fail.
  ADSManager::Initialize(&earlier, false, 0);
  WriteSettings({{"integrateADS", true}, {"showADSType", "Debug"}});
  EXPECT_THROW(AppsIntegration::Initialize(), exception::ReinitializedException);
  EXPECT_FALSE(AppsIntegration::isInited());
  EXPECT_EQ(EventsLogger::totalLoggers(), 0) << "the sinks come after the ads step";
  // The social part was made before the ads step failed and is not removed.
  EXPECT_EQ(AppsIntegration::applications().size(), 1u) << "the social start-up was made";
  EXPECT_EQ(IndexOf("The apps is initialized..."), Messages().size());

  // Frees the manager for the provider that the second attempt brings.
  ADSManager::ResetState();
  AppsIntegration::Initialize();
  EXPECT_TRUE(AppsIntegration::isInited());
  // Two and not more: the failed attempt had registered no sink that would now be doubled.
  EXPECT_EQ(EventsLogger::totalLoggers(), 2);
}

TEST_F(Bootstrap, TheAdsProviderFollowsShowADSType) {
  struct Case {
    const char* type;
    const char* platformName;
    bool inited;
    std::string line;
  };
  // IPhonePlayer takes the iOS key, while Android and Linux take the Android key. The keys have 18
  // and 14 characters, so 14 and 10 stars stand before the last four, "-123" and "-456".
  const Case cases[] = {
      {"Simulator", "Android", true, "The ADS is intialized with key: " + std::string(14, '*') + "-123"},
      {"Simulator", "IPhonePlayer", true, "The ADS is intialized with key: " + std::string(10, '*') + "-456"},
      {"Debug", "Linux", true, "The ADS is intialized with key: " + std::string(14, '*') + "-123"},
      {"Non", "Android", false, "The ADS are switched off (showADSType is Non)."},
  };
  for (const auto& c : cases) {
    AppsIntegration::ResetState();
    ADSManager::ResetState();
    EventsLogger::ClearEvents();
    // Drops the settings cached by the previous case; otherwise the file written below would not
    // be read.
    platform::AssetDatabase::get().Clear();
    // The cases share one log, and an old key line could satisfy the search of a later case.
    world.log().lines.clear();
    platform::Application::setPlatformName(c.platformName);
    WriteSettings({{"integrateADS", true},
                   {"showADSType", c.type},
                   {"androidKey", "android-secret-123"},
                   {"iosKey", "ios-secret-456"},
                   {"adsInfo", {{"useBanner", true}, {"useInterstitial", false}, {"showInterstitialEvery", 30}}}});
    AppsIntegration::Initialize();
    EXPECT_EQ(ADSManager::isInited(), c.inited) << c.type;
    EXPECT_LT(IndexOf(c.line), Messages().size()) << c.type << " " << c.platformName;
    // Both keys contain this word outside their last four characters, so it would show up in a log
    // line that held a whole key.
    for (auto& m : Messages()) EXPECT_EQ(m.find("secret"), std::string::npos) << "a key in clear: " << m;
    if (!c.inited) continue;
    EXPECT_TRUE(ADSManager::s_AllowAutoInterstitial);
    // The interval comes from the settings file; the type's own default would be 45.
    EXPECT_EQ(ADSManager::s_ShowInterstitialEvery, 30);
    if (std::string(c.type) == "Simulator") {
      auto* sim = dynamic_cast<ADSSimulator*>(ADSManager::s_ADSMaker);
      ASSERT_NE(sim, nullptr);
      EXPECT_TRUE(sim->useBanner());
      EXPECT_FALSE(sim->useInterstitial());
      // The file does not mention this field, so the default also holds inside the nested ads
      // block.
      EXPECT_TRUE(sim->useRewardedVideo());
    } else {
      EXPECT_NE(dynamic_cast<ADSDebugger*>(ADSManager::s_ADSMaker), nullptr);
    }
  }
}

TEST_F(Bootstrap, EachSwitchLeavesItsServiceOut) {
  WriteSettings({{"integrateFacebook", false}, {"integrateGameAnalytics", false}, {"debugMode", false}});
  AppsIntegration::Initialize();
  // Having no service to start still counts as a complete start, and the closing line is logged.
  EXPECT_TRUE(AppsIntegration::isInited());
  EXPECT_TRUE(AppsIntegration::applications().empty());
  EXPECT_EQ(EventsLogger::totalLoggers(), 0);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"The apps is initialized..."}));
}

// ---- analytics sink and its stand-in ----

class AnalyticsSink : public appstest::AppsTest {};

TEST_F(AnalyticsSink, EachHubEventBecomesOneCall) {
  GameAnalyticsEvents sink;
  struct Case {
    std::function<void()> send;
    json expected;  // call and args
  };
  // Custom names keep their colons here. A session joins its name and state with a colon and sends
  // no value, and a purchase gets the prefix "IAP:". Enum values are translated to the SDK's
  // numbers, for example Complete to 2 and Critical to 5. Values outside the enum become 0 instead
  // of being passed through, so 7 is sent as status 0. The ad action and network are the same for
  // all ad events.
  const Case cases[] = {
      {[&] { sink.CustomEvent("ADS:ShowInterstitial:OnFinished", 1); },
       {{"call", "DesignEvent"}, {"args", {{"eventId", "ADS:ShowInterstitial:OnFinished"}, {"value", 1.0}}}}},
      {[&] { sink.SessionEvent("Level", SessionStatue::Started); },
       {{"call", "DesignEvent"}, {"args", {{"eventId", "Level:Started"}}}}},
      {[&] { sink.IAPEvent("gold", 2.5f); },
       {{"call", "DesignEvent"}, {"args", {{"eventId", "IAP:gold"}, {"value", 2.5}}}}},
      {[&] { sink.ProgressEvent(ProgressionStatus::Complete, "Level_3", 1); },
       {{"call", "ProgressionEvent"}, {"args", {{"status", 2}, {"progression", "Level_3"}, {"score", 1}}}}},
      {[&] { sink.ProgressEvent(ProgressionStatus::Undefined, "L", 1); },
       {{"call", "ProgressionEvent"}, {"args", {{"status", 0}, {"progression", "L"}, {"score", 1}}}}},
      {[&] { sink.ProgressEvent(static_cast<ProgressionStatus>(7), "L", 1); },
       {{"call", "ProgressionEvent"}, {"args", {{"status", 0}, {"progression", "L"}, {"score", 1}}}}},
      {[&] { sink.ErrorEvent(ErrorSeverity::Critical, "m"); },
       {{"call", "ErrorEvent"}, {"args", {{"severity", 5}, {"message", "m"}}}}},
      {[&] { sink.ErrorEvent(static_cast<ErrorSeverity>(9), "m"); },
       {{"call", "ErrorEvent"}, {"args", {{"severity", 0}, {"message", "m"}}}}},
      {[&] { sink.AdEvent(AdType::Interstitial, "OnFinished"); },
       {{"call", "AdEvent"},
        {"args", {{"action", 2}, {"adType", 4}, {"adNetwork", "IronSource"}, {"placement", "OnFinished"}}}}},
      {[&] { sink.AdEvent(static_cast<AdType>(3), "p"); },
       {{"call", "AdEvent"}, {"args", {{"action", 2}, {"adType", 0}, {"adNetwork", "IronSource"}, {"placement", "p"}}}}},
      {[&] { sink.AdEvent(AdType::Banner, "p"); },
       {{"call", "AdEvent"}, {"args", {{"action", 2}, {"adType", 6}, {"adNetwork", "IronSource"}, {"placement", "p"}}}}},
  };
  EXPECT_TRUE(Analytics::isInitialized());
  // Making the sink initialises the SDK, which is itself recorded as the first line. The cases
  // below therefore count from the current length and not from zero.
  ASSERT_EQ(AnalyticsLines().size(), 1u);
  EXPECT_EQ(AnalyticsLines()[0]["call"], "Initialize");
  for (const auto& c : cases) {
    const size_t before = AnalyticsLines().size();
    c.send();
    const auto all = AnalyticsLines();
    ASSERT_EQ(all.size(), before + 1) << c.expected.dump();
    EXPECT_EQ(all.back()["call"], c.expected["call"]);
    EXPECT_EQ(all.back()["args"], c.expected["args"]);
  }
}

TEST_F(AnalyticsSink, TheStandInKeepsEveryCallWithItsTime) {
  // Set by hand, as no world is stepping here. The number 12.5 has an exact binary form, so it can
  // be compared for equality after the trip through the file.
  platform::Time::s.time = 12.5;
  Analytics::DesignEvent("a");
  Analytics::DesignEvent("b", 3);
  const auto all = AnalyticsLines();
  // No sink was made, so there is no Initialize line; calls are recorded before initialisation
  // too.
  ASSERT_EQ(all.size(), 2u) << "appended, one line per call";
  // A call without a value leaves the field out instead of writing 0, so the two kinds of call can
  // be told apart.
  EXPECT_EQ(all[0]["args"], (json{{"eventId", "a"}}));
  EXPECT_EQ(all[1]["args"], (json{{"eventId", "b"}, {"value", 3.0}}));
  for (auto& j : all) {
    EXPECT_EQ(j["gameTime"], 12.5);
    ASSERT_TRUE(j["time"].is_string());
    // Ten characters of date, a T, twelve of time with milliseconds and a closing Z add up to 24.
    EXPECT_EQ(j["time"].get<std::string>().size(), 24u) << "UTC with milliseconds: " << j["time"];
  }
  EXPECT_EQ(Analytics::eventsFile(), data.path() / "analytics" / "events.jsonl");
}

TEST_F(AnalyticsSink, ValuesJsonCannotHoldAreKeptAsText) {
  // JSON has no number for this value, so it is written as the text "NaN".
  Analytics::DesignEvent("nan", std::numeric_limits<float>::quiet_NaN());
  // The byte 0xff cannot occur in UTF-8. The line must still be written and parse again; the check
  // covers the three letters before it and leaves open what takes the place of the bad byte.
  Analytics::DesignEvent("bad\xff", 1);
  const auto all = AnalyticsLines();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]["args"]["value"], "NaN");
  EXPECT_EQ(all[1]["args"]["eventId"].get<std::string>().substr(0, 3), "bad");
}

TEST_F(AnalyticsSink, WithoutADataFolderTheCallIsReportedNotWrittenElsewhere) {
  platform::ScopedLogCapture capture;
  // Takes away the folder that SetUp provided.
  platform::Application::setPersistentDataPath({});
  Analytics::DesignEvent("a");
  EXPECT_EQ(capture.sink().Count(platform::LogLevel::Warning), 1);
  // An empty data path joined with the file name would give this relative path, which lies under
  // the working directory.
  EXPECT_FALSE(std::filesystem::exists("analytics/events.jsonl"));
}

// ---- social start-up ----

class SocialStartup : public appstest::AppsTest {
 protected:
  testkit::TestWorld world;
};

TEST_F(SocialStartup, ActivatesOnTheFrameAfterInitialisation) {
  FacebookApp app;
  // Construction does no more than ask for initialisation; the remaining lines wait for a frame.
  EXPECT_EQ(lines(world.log()), (std::vector<std::string>{"Social: Init"}));
  world.Step();
  EXPECT_EQ(lines(world.log()),
            (std::vector<std::string>{"Social: Init", "Social: initialised", "Social: ActivateApp",
                                      "Social: LogAppEvent fb_mobile_activate_app",
                                      "Social: SetAdvertiserIdCollection true"}));
  EXPECT_TRUE(platform::sdk::Social::IsInitialized());
  EXPECT_TRUE(platform::sdk::Social::advertiserIdCollection());
  world.Step();
  // Still the five lines from before: a second frame does not deliver the completion again.
  EXPECT_EQ(lines(world.log()).size(), 5u) << "completion arrives once";
}

TEST_F(SocialStartup, AnInitialisedSdkActivatesAtOnce) {
  FacebookApp first;
  world.Step();
  // Clears the lines of the first start-up, so that what remains belongs to the second object.
  world.log().lines.clear();
  FacebookApp second;
  // No Init line, and no frame was stepped: with the SDK ready, activation happens inside the
  // constructor.
  EXPECT_EQ(lines(world.log()),
            (std::vector<std::string>{"Social: ActivateApp", "Social: LogAppEvent fb_mobile_activate_app",
                                      "Social: SetAdvertiserIdCollection true"}));
}

}  // namespace
