/*
 * Keeps the static state of advertising and forwards requests to the one provider given to
 * Initialize. A show request passes the placement check, then the provider gates, and is logged
 * before the provider is called. The placement name is stored until the provider's callback
 * reports the end of the ad, since that callback carries no arguments. Automatic interstitials add
 * a time interval on top of the ordinary path.
 */
#include "game/apps/ads.h"

#include "game/apps/events.h"
#include "game/apps/exceptions.h"
#include "platform/core/time.h"

namespace apps {

bool ADSManager::s_isInited = false;
bool ADSManager::s_AllowAutoInterstitial = false;
float ADSManager::s_LastTimerAds = 0;
float ADSManager::s_ShowInterstitialEvery = 45;
std::string ADSManager::s_InterstitialPlacement;
std::string ADSManager::s_RewardVideoPlacement;
Action ADSManager::s_OnCompletedReward;
IADS* ADSManager::s_ADSMaker = nullptr;

namespace {
float GameTime() { return static_cast<float>(platform::Time::time()); }
}  // namespace

// Forgets the provider without hiding its ads or deleting it.
void ADSManager::ResetState() {
  s_isInited = false;
  s_AllowAutoInterstitial = false;
  s_LastTimerAds = 0;
  s_ShowInterstitialEvery = 45;
  s_InterstitialPlacement.clear();
  s_RewardVideoPlacement.clear();
  s_OnCompletedReward = nullptr;
  s_ADSMaker = nullptr;
}

void ADSManager::Initialize(IADS* adsMaker, bool autoInterstitial, float showInterstitialEvery) {
  if (s_isInited) throw exception::ReinitializedException("The Object is already intialized.");
  if (!adsMaker) throw platform::ArgumentNullException();
  // An interval of zero or less turns automatic interstitials off, whatever the caller asked for.
  s_AllowAutoInterstitial = autoInterstitial && showInterstitialEvery > 0;
  s_isInited = true;
  s_ADSMaker = adsMaker;
  // Counting starts at initialization, so the first automatic ad waits a whole interval:
  // initialized at 10 s with 45, it can come at 55 s at the earliest.
  s_LastTimerAds = GameTime();
  s_ShowInterstitialEvery = showInterstitialEvery;
}

bool ADSManager::isInited() { return s_isInited; }

IADS& ADSManager::Provider() {
  // Writes go through here and throw without a provider, while the readers below test s_isInited
  // first and answer false.
  if (!s_isInited || !s_ADSMaker)
    throw exception::NonInitializedException("The ads manager is not initialized.");
  return *s_ADSMaker;
}

void ADSManager::CheckPlacement(const std::string& placementName) {
  if (placementName.empty()) throw exception::ArgumentEmptryOrNullException("The argument is Emptry Or Null.");
}

bool ADSManager::enableBanner() { return s_isInited && s_ADSMaker->useBanner(); }
void ADSManager::enableBanner(bool value) {
  IADS& p = Provider();
  if (value == p.useBanner()) return;
  // The banner is taken down while its switch is still on. Turning the switch on does not display
  // one; that takes DisplayBanner.
  if (!value) p.HideBanner();
  p.useBanner(value);
}
bool ADSManager::enableInterstitial() { return s_isInited && s_ADSMaker->useInterstitial(); }
void ADSManager::enableInterstitial(bool value) { Provider().useInterstitial(value); }
bool ADSManager::enableRewardedVideo() { return s_isInited && s_ADSMaker->useRewardedVideo(); }
void ADSManager::enableRewardedVideo(bool value) { Provider().useRewardedVideo(value); }

// This gate asks for a loaded ad, whereas the banner and rewarded gates read only the switch.
// ShowRewardedVideo therefore asks the provider about availability itself.
bool ADSManager::AllowShowInterstitial() { return s_isInited && s_ADSMaker->IsInterstitialAvailable(); }
bool ADSManager::AllowShowBanner() { return s_isInited && s_ADSMaker->useBanner(); }
bool ADSManager::AllowShowRewardedVideo() { return s_isInited && s_ADSMaker->useRewardedVideo(); }

bool ADSManager::DisplayBanner() {
  if (!AllowShowBanner()) return false;
  s_ADSMaker->DisplayBanner();
  return true;
}

void ADSManager::HideBanner() {
  // Nothing can be on screen without a provider.
  if (!s_isInited) return;
  s_ADSMaker->HideBanner();
}

bool ADSManager::ShowInterstitial(const std::string& placementName) {
  CheckPlacement(placementName);
  if (!AllowShowInterstitial()) return false;
  // Stored before the provider is called, because InterstitialAdClosed reads it and may run before
  // that call returns.
  s_InterstitialPlacement = placementName;
  EventsLogger::AdEvent(AdType::Interstitial, placementName);
  EventsLogger::CustomEvent("ADS:ShowInterstitial:" + placementName, 1);
  s_ADSMaker->ShowInterstitial(placementName, &ADSManager::InterstitialAdClosed);
  return true;
}

void ADSManager::InterstitialAdClosed() {
  EventsLogger::CustomEvent("ADS:ClonedInterstitial:" + s_InterstitialPlacement, 1);
  s_InterstitialPlacement.clear();
}

bool ADSManager::AutoShowInterstitial(const std::string& placementName) {
  CheckPlacement(placementName);
  if (!s_AllowAutoInterstitial) return false;
  // With the last ad at 100 s and an interval of 45, calls before 145 s are refused.
  if (GameTime() < s_LastTimerAds + s_ShowInterstitialEvery) return false;
  if (!ShowInterstitial(placementName)) return false;
  // The timer moves only after a successful automatic show. A refused one may be retried at once,
  // and a direct ShowInterstitial does not delay the next automatic ad.
  s_LastTimerAds = GameTime();
  return true;
}

bool ADSManager::ShowRewardedVideo(const std::string& placementName, Action onRewarded) {
  CheckPlacement(placementName);
  // Without a provider nothing can be shown; refuse as the other show operations do.
  if (!s_isInited) return false;
  if (!s_ADSMaker->IsRewardedideoAvailable()) return false;
  s_OnCompletedReward = std::move(onRewarded);
  s_RewardVideoPlacement = placementName;
  EventsLogger::CustomEvent("ADS:ShowRewardedVideo:" + placementName, 1);
  EventsLogger::AdEvent(AdType::RewardedVideo, placementName);
  // No close callback is passed, so a video closed early grants no reward and logs no closing
  // event here.
  s_ADSMaker->ShowRewardedVideo(placementName, &ADSManager::OnRewardedVideoAdCompleted, nullptr);
  return true;
}

void ADSManager::OnRewardedVideoAdCompleted() {
  EventsLogger::CustomEvent("ADS:ClosedRewardedVideo:" + s_RewardVideoPlacement, 1);
  // Cleared before the reward runs: if the reward starts another video, clearing afterwards would
  // wipe that video's placement.
  s_RewardVideoPlacement.clear();
  // Copy first: the reward may start the next video, which replaces the field.
  if (Action reward = s_OnCompletedReward) reward();
}

}  // namespace apps
