#pragma once

namespace core {
class CoreManager;
}

// Global time scale control. Every change keeps physics at 50 steps per second of game time.
class TimeManager {
 public:
  static float defaultScale() { return defaultScale_; }

  static void PauseGame();
  static void PauseSlow();
  static void SetTimeScale(float scale);
  static void ContinueGame();

 private:
  friend class core::CoreManager;
  // Run by the core manager at every load of the main scene.
  static void Initialize();
  static inline float defaultScale_ = 0;
};
