/*
 * Turns the loaded settings into running services. The start-up hook runs AutoInitialize, which
 * loads the settings asset and, if the asset asks for it, passes it to Initialize. Initialize
 * builds an object for each enabled service and keeps it in a static list, while the ad manager
 * and the event hub get raw pointers to those same objects, so the list is what keeps them alive.
 * Two separate flags guard against repeats: one for the start-up hook, one for the bootstrap
 * itself.
 */
#include "game/apps/apps_integration.h"

#include "game/apps/ads_providers.h"
#include "platform/assets/asset_database.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/sdk/analytics.h"
#include "platform/sdk/social.h"

namespace apps {

using platform::Log;
using platform::sdk::Analytics;
using platform::sdk::Social;

std::string AppsSettings::globalDirectoryPath = "assets/resources/";

// ---- social start-up ----

FacebookApp::FacebookApp() {
  // An SDK that is already up is activated at once; otherwise Init receives Activate as its
  // callback and the activation calls wait for it.
  if (Social::IsInitialized()) {
    CallEvents();
    return;
  }
  Social::Init(&FacebookApp::Activate);
}

void FacebookApp::Activate() {
  Social::ActivateApp();
  Social::LogAppEvent("fb_mobile_activate_app");
  Social::SetAdvertiserIdCollection(true);
}

// ---- analytics sink ----

GameAnalyticsEvents::GameAnalyticsEvents() { Initialize(); }

void GameAnalyticsEvents::Initialize() { Analytics::Initialize(); }

// The test is on the raw number, so a value cast from outside the enum also maps to 0: 3 (Fail)
// stays 3, 4 becomes 0.
int GameAnalyticsEvents::ToSdk(ProgressionStatus v) {
  const int n = static_cast<int>(v);
  return n >= 1 && n <= 3 ? n : 0;
}
int GameAnalyticsEvents::ToSdk(ErrorSeverity v) {
  const int n = static_cast<int>(v);
  return n >= 1 && n <= 5 ? n : 0;
}
// The members are not contiguous, so each is tested by itself: 4 (Interstitial) passes, while 3,
// which lies between two members, gives 0.
int GameAnalyticsEvents::ToSdk(AdType v) {
  const int n = static_cast<int>(v);
  return n == 2 || n == 4 || n == 5 || n == 6 ? n : 0;
}

void GameAnalyticsEvents::CustomEvent(const std::string& eventName, float value) {
  Analytics::DesignEvent(eventName, value);
}
// The state becomes the last part of the event name: session "Boss" with Completed is sent as
// "Boss:Completed", without a value.
void GameAnalyticsEvents::SessionEvent(const std::string& sessionName, SessionStatue statue) {
  Analytics::DesignEvent(sessionName + ":" + ToString(statue));
}
void GameAnalyticsEvents::ProgressEvent(ProgressionStatus status, const std::string& progression, int32_t score) {
  Analytics::ProgressionEvent(ToSdk(status), progression, score);
}
void GameAnalyticsEvents::ErrorEvent(ErrorSeverity severity, const std::string& message) {
  Analytics::ErrorEvent(ToSdk(severity), message);
}
void GameAnalyticsEvents::IAPEvent(const std::string& productIAPID, float price) {
  Analytics::DesignEvent("IAP:" + productIAPID, price);
}
void GameAnalyticsEvents::AdEvent(AdType adType, const std::string& placementName) {
  Analytics::AdEvent(static_cast<int>(platform::sdk::AdAction::Show), ToSdk(adType), "IronSource", placementName);
}

// ---- bootstrap ----

std::string AppsIntegration::appSettingsName = "AppsSettings";
std::vector<std::shared_ptr<IApplication>> AppsIntegration::_applications;
bool AppsIntegration::_isInited = false;

AppsSettings* AppsIntegration::LoadSettings() {
  auto& db = platform::AssetDatabase::get();
  // The existence check needs the folder in the path, while the load takes the bare name. A
  // missing asset gives null, which both callers end up turning into an exception.
  if (!db.Exists("resources/" + appSettingsName)) return nullptr;
  return db.LoadResource<AppsSettings>(appSettingsName);
}

void AppsIntegration::AutoInitialize() {
  AppsSettings* settings = LoadSettings();
  if (!settings) throw platform::NullReferenceException("AppsSettings not found in resource folder!");
  if (settings->autoInitialize) Initialize(settings);
}

void AppsIntegration::Initialize() { Initialize(LoadSettings()); }

namespace {
// The key of the platform the game runs on; desktop builds use the Android one.
const std::string& PlatformKey(const AppsSettings& s) {
  const std::string& p = platform::Application::platformName();
  return p == "IPhonePlayer" ? s.iosKey : s.androidKey;
}

std::shared_ptr<IADS> MakeProvider(const AppsSettings& s) {
  switch (s.showADSType) {
    case ShowADSType::Simulator:
      return std::make_shared<ADSSimulator>(PlatformKey(s), s.adsInfo.useBanner, s.adsInfo.useInterstitial,
                                            s.adsInfo.useRewardedVideo);
    case ShowADSType::Debug:
      return std::make_shared<ADSDebugger>(PlatformKey(s));
    default:
      return nullptr;
  }
}
}  // namespace

void AppsIntegration::Initialize(AppsSettings* settings) {
  if (_isInited) return;
  if (!settings) throw platform::NullReferenceException("AppsSettings not found in resource folder!");
  if (settings->integrateFacebook) _applications.push_back(std::make_shared<FacebookApp>());
  if (settings->integrateADS) {
    std::shared_ptr<IADS> provider = MakeProvider(*settings);
    if (!provider) {
      Log::Info("The ADS are switched off (showADSType is Non).");
    } else {
      // The manager gets a raw pointer; the cast below shares ownership with the provider, so the
      // list keeps it alive after this function returns.
      ADSManager::Initialize(provider.get(), true, settings->adsInfo.showInterstitialEvery);
      _applications.push_back(std::dynamic_pointer_cast<IApplication>(provider));
    }
  }
  if (settings->integrateGameAnalytics) {
    auto sink = std::make_shared<GameAnalyticsEvents>();
    EventsLogger::AddEvent(sink.get());
    _applications.push_back(sink);
  }
  // Registered after the analytics sink, so with both switched on the console sink is served
  // first.
  if (settings->debugMode) {
    auto sink = std::make_shared<EventsDebug>();
    EventsLogger::AddEvent(sink.get());
    _applications.push_back(sink);
  }
  Log::Info("The apps is initialized...");
  // Set last, so a call that throws on null settings leaves the bootstrap open to another try.
  _isInited = true;
}

void AppsIntegration::ResetState() {
  _applications.clear();
  _isInited = false;
}

namespace {
bool g_startupRan = false;
}

void RunAppsStartup() {
  if (g_startupRan) return;
  // Set before the attempt, so a failed start-up is not retried by a later call.
  g_startupRan = true;
  try {
    AppsIntegration::AutoInitialize();
  } catch (const std::exception& e) {
    Log::Error(std::string("The apps start-up failed: ") + e.what());
  }
}

void ResetAppsStartup() { g_startupRan = false; }

void RegisterAppsTypes() {
  auto& r = platform::TypeRegistry::get();
  r.Struct<ADSInfo>("ADSInfo");
  r.Asset<AppsSettings>("AppsSettings");
}

}  // namespace apps
