#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace apps {

enum class ProgressionStatus : int32_t { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };
enum class SessionStatue : int32_t { Started = 0, Completed = 1 };
enum class ErrorSeverity : int32_t { Undefined = 0, Debug = 1, Info = 2, Warning = 3, Error = 4, Critical = 5 };
enum class AdType : int32_t { Undefined = 0, RewardedVideo = 2, Interstitial = 4, OfferWall = 5, Banner = 6 };

// Member name, or the decimal number for a value that is no member.
std::string ToString(ProgressionStatus v);
std::string ToString(SessionStatue v);
std::string ToString(ErrorSeverity v);
std::string ToString(AdType v);

// Marks every integration object, so the start-up can keep them all in one list.
class IApplication {
 public:
  virtual ~IApplication() = default;
};

// An analytics sink: receives every event the hub fans out.
class IEvent {
 public:
  virtual ~IEvent() = default;
  virtual void CustomEvent(const std::string& eventName, float value) = 0;
  virtual void SessionEvent(const std::string& sessionName, SessionStatue statue) = 0;
  virtual void ProgressEvent(ProgressionStatus status, const std::string& progression, int32_t score) = 0;
  virtual void ErrorEvent(ErrorSeverity severity, const std::string& message) = 0;
  virtual void IAPEvent(const std::string& productIAPID, float price) = 0;
  virtual void AdEvent(AdType adType, const std::string& placementName) = 0;
};

// The one hub every analytics event goes through. Sinks are referred to, not owned;
// the newest registration is served first.
class EventsLogger {
 public:
  static bool isHasLoggers();
  static int32_t totalLoggers();

  static void AddEvent(IEvent* eventLogger);
  // Pushes in array order; stops with an error at the first null element, keeping those before it.
  static void AddEvents(const std::vector<IEvent*>* eventLoggers);
  static void AddEvents(const std::vector<IEvent*>& eventLoggers) { AddEvents(&eventLoggers); }
  static void ClearEvents();

  static void CustomEvent(const std::string& eventName, float value);
  static void SessionEvent(const std::string& sessionName, SessionStatue statue);
  static void ProgressEvent(ProgressionStatus status, const std::string& progression, int32_t score);
  static void ErrorEvent(ErrorSeverity severity, const std::string& message);
  static void IAPEvent(const std::string& productIAPID, float value);
  static void AdEvent(AdType adType, const std::string& placementName);

 private:
  static std::vector<IEvent*>& m_EventLoggers();
};

// The level-progress reports of the game manager.
class ProgressEvents {
 public:
  static void OnLevelStarted(int32_t playerLevel);
  static void OnLevelFieled(int32_t playerLevel);
  static void OnLevelCompleted(int32_t playerLevel);
};

// The console sink: one debug-log line per event.
class EventsDebug : public IEvent, public IApplication {
 public:
  EventsDebug();
  void CustomEvent(const std::string& eventName, float value) override;
  void SessionEvent(const std::string& sessionName, SessionStatue statue) override;
  void ProgressEvent(ProgressionStatus status, const std::string& progression, int32_t score) override;
  void ErrorEvent(ErrorSeverity severity, const std::string& message) override;
  void IAPEvent(const std::string& productIAPID, float price) override;
  void AdEvent(AdType adType, const std::string& placementName) override;

 protected:
  void Initialize();
};

// Floats as the console writes them: shortest form that reads back the same (1 is "1").
std::string FormatGeneral(float value);

}  // namespace apps
