#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace platform::sdk {

// Stand-in for the outside social-network SDK: the calls the game makes, written to the
// debug log. Initialisation completes on the next frame, as the real service answers later.
class Social {
 public:
  static bool IsInitialized();
  // Completion arrives through `onInitComplete` on the next frame of the current world
  // (at once when no world runs).
  static void Init(std::function<void()> onInitComplete);
  static void ActivateApp();
  static void LogAppEvent(const std::string& eventName, std::optional<float> valueToSum = std::nullopt,
                          const std::map<std::string, std::string>& parameters = {});
  static void SetAdvertiserIdCollection(bool enabled);
  static bool advertiserIdCollection();

  // Runs the completions queued before the current frame; the pump component calls it.
  static void PumpFrame();
  // Back to not initialised, nothing pending (tests).
  static void Reset();
};

}  // namespace platform::sdk
