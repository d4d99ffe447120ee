#include "game/apps/ads_providers.h"

#include "game/apps/exceptions.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace apps {

using adsview::GUIBox;
using adsview::GUIButton;
using adsview::GUIContent;
using adsview::Window;
using platform::Log;
using platform::gui::GUI;
using platform::gui::Rect;

// For example, "abcdefgh" becomes "****efgh" and "abcd" becomes "****", so the length stays
// visible.
std::string MaskKey(const std::string& key) {
  // A key too short to keep four characters of is hidden whole.
  if (key.size() <= 4) return std::string(key.size(), '*');
  return std::string(key.size() - 4, '*') + key.substr(key.size() - 4);
}

// ---- simulator ----

float ADSSimulator::widthScaling = 0;
float ADSSimulator::heightScaling = 0;

ADSSimulator::ADSSimulator(const std::string& key, bool useBanner, bool useInterstitial, bool useRewardsVideo)
    : _useBanner(useBanner), _useInterstitial(useInterstitial), _useRewardsVideo(useRewardsVideo) {
  // Checked before Intialize, so an empty key throws before any window object exists.
  if (key.empty()) throw exception::ArgumentEmptryOrNullException("The argument is Emptry Or Null.");
  Intialize(key);
}

ADSSimulator::~ADSSimulator() {
  // The windows outlive scenes; take them down with their provider so no button calls back into it.
  for (auto* w : {_bannerWindow.get(), _interstitialWindow.get(), _rewardsVideoWindow.get()}) {
    // A window is absent if it was never built, and its scene object may already be gone; both
    // cases are passed over.
    if (!w) continue;
    platform::SceneObject* o = w->windowObject();
    if (!o) continue;
    // The click handlers hold a plain pointer to this simulator, so they are emptied before the
    // object is given up for destruction.
    for (auto* b : o->GetComponents<GUIButton>()) b->ClearOnClick();
    if (platform::World* world = o->world()) {
      if (world->inFrame())
        world->Destroy(o);
      else
        world->DestroyImmediate(o);
    }
  }
}

void ADSSimulator::Intialize(const std::string& key) {
  // The layout is measured against 1080 by 1920: a 540 by 960 screen gives 0.5 for both scales.
  // They are static, so making another simulator overwrites them for every instance.
  widthScaling = static_cast<float>(GUI::screenWidth()) / 1080.f;
  heightScaling = static_cast<float>(GUI::screenHeight()) / 1920.f;
  adsview::GUIView::ComputeScaling();
  Log::Info("The ADS is intialized with key: " + MaskKey(key));
  if (!_bannerWindow) CreateBannerWindow();
  if (!_interstitialWindow) CreateInterstitialWindow();
  if (!_rewardsVideoWindow) CreateRewardsVideoWindow();
  // Loading comes last, and each call does nothing when its switch is off.
  LoadBanner();
  LoadInterstitial();
  LoadRewardedVideo();
}

void ADSSimulator::CreateBannerWindow() {
  const float W = static_cast<float>(GUI::screenWidth()), H = static_cast<float>(GUI::screenHeight());
  const float hs = heightScaling;
  platform::SceneObject* o = platform::World::current().CreateObject("Banner");
  // The strip sits on the bottom edge: on a 1920 high screen it starts at 1840 and is 80 high.
  o->AddComponent<GUIBox>()->Initialize(GUIContent{"Banner"}, Rect{0, H - 80 * hs, W, 80 * hs});
  _bannerWindow = std::make_unique<Window>(o);
}

void ADSSimulator::CreateInterstitialWindow() {
  const float W = static_cast<float>(GUI::screenWidth()), H = static_cast<float>(GUI::screenHeight());
  const float ws = widthScaling, hs = heightScaling;
  platform::SceneObject* o = platform::World::current().CreateObject("Interstitial");
  o->AddComponent<GUIBox>()->Initialize(GUIContent{""}, Rect{0, 0, W, H});
  // On a 1080 wide screen the button spans 960 to 1060, leaving 20 to the right edge.
  o->AddComponent<GUIButton>()->Initialize(GUIContent{"X"}, Rect{W - 120 * ws, 20 * hs, 100 * ws, 100 * hs},
                                           [this] { OnClickInterstitialClose(); });
  _interstitialWindow = std::make_unique<Window>(o);
}

void ADSSimulator::CreateRewardsVideoWindow() {
  const int screenW = GUI::screenWidth();
  const float W = static_cast<float>(screenW), H = static_cast<float>(GUI::screenHeight());
  const float ws = widthScaling, hs = heightScaling;
  platform::SceneObject* o = platform::World::current().CreateObject("RewardsVideo");
  o->AddComponent<GUIBox>()->Initialize(GUIContent{""}, Rect{0, 0, W, H});
  o->AddComponent<GUIButton>()->Initialize(GUIContent{"X"}, Rect{W - 120 * ws, 20 * hs, 100 * ws, 100 * hs},
                                           [this] { OnClickClosedRewardsVideo(); });
  // The half width is an integer division. At 1080 wide the button starts at 540 - 75 = 465 and
  // ends at 715.
  o->AddComponent<GUIButton>()->Initialize(
      GUIContent{"Completed"}, Rect{static_cast<float>(screenW / 2) - 75 * ws, 20 * hs, 250 * ws, 100 * hs},
      [this] { OnCompletedRewardsVideo(); });
  _rewardsVideoWindow = std::make_unique<Window>(o);
}

void ADSSimulator::useBanner(bool value) {
  // Switching on marks an ad as loaded at once, without LoadBanner and its log line. Switching off
  // leaves the loaded flag as it was; the other two setters follow the same rule.
  if (value) _bannerIsLoaded = true;
  _useBanner = value;
}
void ADSSimulator::useInterstitial(bool value) {
  if (value) _interstitialIsLoaded = true;
  _useInterstitial = value;
}
void ADSSimulator::useRewardedVideo(bool value) {
  if (value) _rewardsVideoIsLoaded = true;
  _useRewardsVideo = value;
}

void ADSSimulator::LoadBanner() {
  if (!_useBanner) return;
  _bannerIsLoaded = true;
  Log::Info("The Banner ad is Loaded.");
}
void ADSSimulator::LoadInterstitial() {
  if (!_useInterstitial) return;
  _interstitialIsLoaded = true;
  Log::Info("The Interstitial ad is Loaded.");
}
void ADSSimulator::LoadRewardedVideo() {
  if (!_useRewardsVideo) return;
  _rewardsVideoIsLoaded = true;
  Log::Info("The RewardsVideo ad is Loaded.");
}

bool ADSSimulator::DisplayBanner() {
  // Only the loaded flag counts here; ADSManager checks the switch before it calls. Showing a
  // banner does not use it up, so it can be hidden and displayed again without loading.
  if (!_bannerIsLoaded) return false;
  _bannerWindow->ShowWindow("");
  return true;
}

void ADSSimulator::HideBanner() { _bannerWindow->HideWindow(); }

// Both conditions matter: a switch turned off blocks an ad that is still marked as loaded.
bool ADSSimulator::IsInterstitialAvailable() { return _useInterstitial && _interstitialIsLoaded; }
bool ADSSimulator::IsRewardedideoAvailable() { return _useRewardsVideo && _rewardsVideoIsLoaded; }

bool ADSSimulator::ShowInterstitial(const std::string& placementName, Action onClosed) {
  if (!IsInterstitialAvailable()) return false;
  // The callback is in place before the window and its close button become active.
  _onClosedInterstitial = std::move(onClosed);
  _interstitialWindow->ShowWindow(placementName);
  // Showing uses the ad up. Further requests are refused until the flag is set again, normally by
  // the reload after closing.
  _interstitialIsLoaded = false;
  return true;
}

bool ADSSimulator::ShowRewardedVideo(const std::string& placementName, Action onCompleted, Action onClosed) {
  if (!IsRewardedideoAvailable()) return false;
  _onCompletedRewardsVideo = std::move(onCompleted);
  _onClosedRewardsVideo = std::move(onClosed);
  // A time scale of zero stops the scaled game clock behind the video, and the interstitial
  // interval in ADSManager with it.
  platform::Time::setTimeScale(0);
  _rewardsVideoWindow->ShowWindow(placementName);
  _rewardsVideoIsLoaded = false;
  return true;
}

void ADSSimulator::OnClickInterstitialClose() {
  _interstitialWindow->HideWindow();
  // Called through a copy, because the callback may store a new one in the member while it is
  // running.
  if (Action a = _onClosedInterstitial) a();
  LoadInterstitial();
}

void ADSSimulator::OnCompletedRewardsVideo() {
  _rewardsVideoWindow->HideWindow();
  // The next video is loaded only after this callback, so a reward that asks for another video
  // straight away normally finds none available.
  if (Action a = _onCompletedRewardsVideo) a();
  LoadRewardedVideo();
}

void ADSSimulator::OnClickClosedRewardsVideo() {
  _rewardsVideoWindow->HideWindow();
  // The callback may be empty, as it is when ADSManager starts the video; then the window is just
  // hidden and the next video loaded.
  if (Action a = _onClosedRewardsVideo) a();
  LoadRewardedVideo();
}

// ---- debugger ----

ADSDebugger::ADSDebugger(const std::string& key) { Intialize(key); }

void ADSDebugger::Intialize(const std::string& key) {
  Log::Info("The ADS is intialized with key: " + MaskKey(key));
}

// The debugger keeps no loaded state, and its log lines appear whatever the use switches say.
void ADSDebugger::LoadBanner() { Log::Info("The Banner ad is Loaded."); }
bool ADSDebugger::DisplayBanner() {
  Log::Info("The Banner ad is Displayed.");
  return true;
}
void ADSDebugger::HideBanner() { Log::Info("The Banner ads is Hided."); }
void ADSDebugger::LoadInterstitial() { Log::Info("The Interstitial ad is Loaded."); }
bool ADSDebugger::ShowInterstitial(const std::string&, Action) {
  Log::Info("Show Interstitial ad.");
  return true;
}
void ADSDebugger::LoadRewardedVideo() { Log::Info("The RewardsVideo ad is Loaded."); }
bool ADSDebugger::ShowRewardedVideo(const std::string&, Action, Action) {
  Log::Info("Show RewardsVideo ad.");
  Log::Info("RewardsVideo ad is completed.");
  return true;
}

}  // namespace apps
