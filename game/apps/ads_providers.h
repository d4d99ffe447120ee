#pragma once
#include <memory>
#include <string>

#include "game/apps/adsview.h"
#include "game/apps/events.h"

namespace apps {

// The key as it may appear in logs: all but its last four characters replaced by '*'.
std::string MaskKey(const std::string& key);

// Fake ads drawn on top of the game: a banner strip, a full-screen interstitial with a close
// button, a full-screen rewarded video with close and "Completed" buttons.
class ADSSimulator : public IADS, public IApplication {
 public:
  ADSSimulator(const std::string& key, bool useBanner, bool useInterstitial, bool useRewardsVideo);
  ~ADSSimulator() override;
  ADSSimulator(const ADSSimulator&) = delete;
  ADSSimulator& operator=(const ADSSimulator&) = delete;

  bool useBanner() const override { return _useBanner; }
  void useBanner(bool value) override;
  bool useInterstitial() const override { return _useInterstitial; }
  void useInterstitial(bool value) override;
  bool useRewardedVideo() const override { return _useRewardsVideo; }
  void useRewardedVideo(bool value) override;
  void LoadBanner() override;
  void LoadInterstitial() override;
  void LoadRewardedVideo() override;
  bool IsInterstitialAvailable() override;
  bool IsRewardedideoAvailable() override;
  bool DisplayBanner() override;
  void HideBanner() override;
  bool ShowInterstitial(const std::string& placementName, Action onClosed) override;
  bool ShowRewardedVideo(const std::string& placementName, Action onCompleted, Action onClosed) override;

  bool bannerIsLoaded() const { return _bannerIsLoaded; }
  bool interstitialIsLoaded() const { return _interstitialIsLoaded; }
  bool rewardsVideoIsLoaded() const { return _rewardsVideoIsLoaded; }
  bool bannerIsDisplaying() const { return _bannerWindow && _bannerWindow->isEnable(); }
  bool interstitialIsDisplaying() const { return _interstitialWindow && _interstitialWindow->isEnable(); }
  bool rewardsVideoIsDisplaying() const { return _rewardsVideoWindow && _rewardsVideoWindow->isEnable(); }

  // Width / 1080 and height / 1920 of the screen, taken when a simulator is made.
  static float widthScaling;
  static float heightScaling;

 private:
  void Intialize(const std::string& key);
  void CreateBannerWindow();
  void CreateInterstitialWindow();
  void CreateRewardsVideoWindow();
  void OnClickInterstitialClose();
  void OnCompletedRewardsVideo();
  void OnClickClosedRewardsVideo();

  bool _useBanner, _useInterstitial, _useRewardsVideo;
  bool _bannerIsLoaded = false, _interstitialIsLoaded = false, _rewardsVideoIsLoaded = false;
  std::unique_ptr<adsview::Window> _bannerWindow, _interstitialWindow, _rewardsVideoWindow;
  Action _onClosedInterstitial, _onCompletedRewardsVideo, _onClosedRewardsVideo;
};

// A provider that only writes what it would do to the debug log.
class ADSDebugger : public IADS, public IApplication {
 public:
  explicit ADSDebugger(const std::string& key);

  bool useBanner() const override { return _useBanner; }
  void useBanner(bool value) override { _useBanner = value; }
  bool useInterstitial() const override { return _useInterstitial; }
  void useInterstitial(bool value) override { _useInterstitial = value; }
  bool useRewardedVideo() const override { return _useRewardedVideo; }
  void useRewardedVideo(bool value) override { _useRewardedVideo = value; }
  void LoadBanner() override;
  void LoadInterstitial() override;
  void LoadRewardedVideo() override;
  bool IsInterstitialAvailable() override { return true; }
  bool IsRewardedideoAvailable() override { return true; }
  bool DisplayBanner() override;
  void HideBanner() override;
  bool ShowInterstitial(const std::string& placementName, Action onClose) override;
  bool ShowRewardedVideo(const std::string& placementName, Action onCompleted, Action onClose) override;

 private:
  void Intialize(const std::string& key);
  bool _useBanner = false, _useInterstitial = false, _useRewardedVideo = false;
};

}  // namespace apps
