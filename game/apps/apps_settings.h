/*
 * Plain data with defaults that decides which services the bootstrap starts and with what values.
 * Reflect ties the members to registered names, and the tables at the end do the same for
 * enumerators, so a new member or enumerator needs an entry there as well.
 */
#pragma once
#include <cstdint>
#include <string>

#include "game/apps/ads.h"
#include "platform/assets/registry.h"

namespace apps {

// Simulator and Debug each lead to a provider object; Non, like a number that is no member, leads
// to none, and the ads stay off.
enum class ShowADSType : int32_t { Simulator = 0, Debug = 1, Non = 2 };

// The ads part of the integration settings.
struct ADSInfo {
  bool useBanner = true;
  BannerPosition bannerPosition = BannerPosition::BOTTOM;
  bool useInterstitial = true;
  // Handed unchanged to ADSManager::Initialize together with the provider.
  float showInterstitialEvery = 45;
  bool useRewardedVideo = true;

  // The strings are independent of the C++ names: renaming a member alone leaves its registered
  // name as it was.
  static void Reflect(platform::TypeBuilder<ADSInfo>& b) {
    b.field("useBanner", &ADSInfo::useBanner)
        .field("bannerPosition", &ADSInfo::bannerPosition)
        .field("useInterstitial", &ADSInfo::useInterstitial)
        .field("showInterstitialEvery", &ADSInfo::showInterstitialEvery)
        .field("useRewardedVideo", &ADSInfo::useRewardedVideo);
  }
};

// Which outside services start with the game; read from resources/AppsSettings.
class AppsSettings : public platform::Asset {
 public:
  bool autoInitialize = true;
  bool integrateFacebook = true;
  std::string appLabels;
  std::string appFacebookID = "Entry Facebook ID...";
  std::string clientTokens;
  bool integrateADS = false;
  // Consulted only when integrateADS is true, so the Simulator default starts no ads by itself.
  ShowADSType showADSType = ShowADSType::Simulator;
  ADSInfo adsInfo;
  // Just one of the two keys reaches the provider: iosKey when the platform name is
  // "IPhonePlayer", androidKey otherwise.
  std::string androidKey = "Entry Android Key";
  std::string iosKey = "Entry IOS Key";
  bool integrateGameAnalytics = true;
  bool debugMode = true;

  // Where the authoring tools keep the asset; nothing reads it at run time.
  static std::string globalDirectoryPath;

  static void Reflect(platform::TypeBuilder<AppsSettings>& b) {
    b.field("autoInitialize", &AppsSettings::autoInitialize)
        .field("integrateFacebook", &AppsSettings::integrateFacebook)
        .field("appLabels", &AppsSettings::appLabels)
        .field("appFacebookID", &AppsSettings::appFacebookID)
        .field("clientTokens", &AppsSettings::clientTokens)
        .field("integrateADS", &AppsSettings::integrateADS)
        .field("showADSType", &AppsSettings::showADSType)
        .field("adsInfo", &AppsSettings::adsInfo)
        .field("androidKey", &AppsSettings::androidKey)
        .field("iosKey", &AppsSettings::iosKey)
        .field("integrateGameAnalytics", &AppsSettings::integrateGameAnalytics)
        .field("debugMode", &AppsSettings::debugMode);
  }
};

}  // namespace apps

PLATFORM_ENUM_NAMES(apps::ShowADSType, {"Simulator", apps::ShowADSType::Simulator},
                    {"Debug", apps::ShowADSType::Debug}, {"Non", apps::ShowADSType::Non})
PLATFORM_ENUM_NAMES(apps::BannerPosition, {"TOP", apps::BannerPosition::TOP},
                    {"BOTTOM", apps::BannerPosition::BOTTOM})
