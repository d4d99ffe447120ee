#pragma once
#include <filesystem>
#include <string>

namespace platform::sdk {

// What happened to an ad, in the analytics service's numbering.
enum class AdAction : int { Undefined = 0, Clicked = 1, Show = 2, FailedShow = 3, RewardReceived = 4 };

// Stand-in for the outside analytics SDK. Every call is appended as one JSON line
// {"call", "args", "time", "gameTime"} to analytics/events.jsonl under the persistent data
// folder, opened and closed per call so a crash loses nothing and an uploader can send it later.
class Analytics {
 public:
  static void Initialize();
  static bool isInitialized();

  static void DesignEvent(const std::string& eventId);
  static void DesignEvent(const std::string& eventId, float value);
  // status and severity are the service's numbers (0 means undefined).
  static void ProgressionEvent(int status, const std::string& progression, int score);
  static void ErrorEvent(int severity, const std::string& message);
  static void AdEvent(int action, int adType, const std::string& adNetwork, const std::string& placement);

  // analytics/events.jsonl under the current persistent data folder.
  static std::filesystem::path eventsFile();
  // Forgets the initialised state (tests).
  static void Reset();
};

}  // namespace platform::sdk
