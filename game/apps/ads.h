#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace apps {

// A parameterless callback; empty stands for none.
using Action = std::function<void()>;

enum class BannerPosition : int32_t { TOP = 1, BOTTOM = 2 };

// An ads provider: the object that really shows ads.
class IADS {
 public:
  virtual ~IADS() = default;
  virtual bool useBanner() const = 0;
  virtual void useBanner(bool value) = 0;
  virtual bool useInterstitial() const = 0;
  virtual void useInterstitial(bool value) = 0;
  virtual bool useRewardedVideo() const = 0;
  virtual void useRewardedVideo(bool value) = 0;
  virtual void LoadBanner() = 0;
  virtual void LoadInterstitial() = 0;
  virtual void LoadRewardedVideo() = 0;
  virtual bool IsInterstitialAvailable() = 0;
  virtual bool IsRewardedideoAvailable() = 0;
  virtual bool DisplayBanner() = 0;
  virtual void HideBanner() = 0;
  // Calls onClose once when the player closes the ad.
  virtual bool ShowInterstitial(const std::string& placementName, Action onClose) = 0;
  // Calls onCompleted once when watched to the end; onClose (may be empty) when closed early.
  virtual bool ShowRewardedVideo(const std::string& placementName, Action onCompleted, Action onClose) = 0;
};

// The game's single door to advertising: gates, the interstitial timer on the scaled game
// clock, and an analytics event for every show and close. The provider is referred to, not owned.
class ADSManager {
 public:
  static void Initialize(IADS* adsMaker, bool autoInterstitial, float showInterstitialEvery);
  static bool isInited();

  // Before Initialize there is no provider: the switches read false and writes are refused.
  static bool enableBanner();
  static void enableBanner(bool value);
  static bool enableInterstitial();
  static void enableInterstitial(bool value);
  static bool enableRewardedVideo();
  static void enableRewardedVideo(bool value);

  static bool AllowShowBanner();
  static bool AllowShowInterstitial();
  static bool AllowShowRewardedVideo();

  static bool DisplayBanner();
  static void HideBanner();
  static bool ShowInterstitial(const std::string& placementName);
  static bool AutoShowInterstitial(const std::string& placementName);
  static bool ShowRewardedVideo(const std::string& placementName, Action onRewarded);

  static bool s_AllowAutoInterstitial;
  static float s_LastTimerAds;
  static float s_ShowInterstitialEvery;
  static std::string s_InterstitialPlacement;
  static std::string s_RewardVideoPlacement;
  static Action s_OnCompletedReward;
  static IADS* s_ADSMaker;

  // Back to the uninitialised state of a new process (tests and tools).
  static void ResetState();

 private:
  static void InterstitialAdClosed();
  static void OnRewardedVideoAdCompleted();
  static void CheckPlacement(const std::string& placementName);
  static IADS& Provider();
  static bool s_isInited;
};

}  // namespace apps
