#pragma once
#include <memory>
#include <string>
#include <vector>

#include "game/apps/apps_settings.h"
#include "game/apps/events.h"

namespace apps {

// Starts the social SDK; the activation calls follow once the SDK is up.
class FacebookApp : public IApplication {
 public:
  FacebookApp();
  void CallEvents() { Activate(); }

 private:
  // Holds no state, so the SDK's late completion never needs this object to be alive.
  static void Activate();
};

// The analytics sink: each hub event becomes one analytics-SDK call.
class GameAnalyticsEvents : public IEvent, public IApplication {
 public:
  GameAnalyticsEvents();
  void CustomEvent(const std::string& eventName, float value) override;
  void SessionEvent(const std::string& sessionName, SessionStatue statue) override;
  void ProgressEvent(ProgressionStatus status, const std::string& progression, int32_t score) override;
  void ErrorEvent(ErrorSeverity severity, const std::string& message) override;
  void IAPEvent(const std::string& productIAPID, float price) override;
  void AdEvent(AdType adType, const std::string& placementName) override;

  // The SDK's numbers: members pass unchanged, anything else is 0 (undefined).
  static int ToSdk(ProgressionStatus v);
  static int ToSdk(ErrorSeverity v);
  static int ToSdk(AdType v);

 protected:
  void Initialize();
};

// The integration start-up: reads the settings and switches on what they ask, once per process.
class AppsIntegration {
 public:
  static std::string appSettingsName;

  // The start-up hook: loads the settings and runs the bootstrap when they ask for it.
  static void AutoInitialize();
  // Loads the settings and runs the bootstrap whatever autoInitialize says.
  static void Initialize();
  static void Initialize(AppsSettings* settings);

  static bool isInited() { return _isInited; }
  static const std::vector<std::shared_ptr<IApplication>>& applications() { return _applications; }
  // Back to a process that never started (tests): drops the objects, does not touch the hub.
  static void ResetState();

 private:
  static AppsSettings* LoadSettings();
  static std::vector<std::shared_ptr<IApplication>> _applications;
  static bool _isInited;
};

// Runs AppsIntegration::AutoInitialize once per process, after the first scene has loaded.
// An error is written to the log as one line; the game goes on without the integration.
void RunAppsStartup();
// Lets RunAppsStartup run again (tests).
void ResetAppsStartup();

// Registers the integration's authored types (idempotent).
void RegisterAppsTypes();

}  // namespace apps
