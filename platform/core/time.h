#pragma once
#include <cstdint>

namespace platform {

// Engine time. The frame loop advances it; game code reads it and sets the scale.
class Time {
 public:
  // Inside a physics step this reads as the fixed step, as per-step code expects.
  static float deltaTime() { return s.inFixedStep ? s.fixedDeltaTime : s.deltaTime; }
  static float unscaledDeltaTime() { return s.unscaledDeltaTime; }
  static float fixedDeltaTime() { return s.fixedDeltaTime; }
  static void setFixedDeltaTime(float v) { s.fixedDeltaTime = v < 0 ? 0 : v; }
  static float fixedUnscaledDeltaTime() { return s.timeScale > 0 ? s.fixedDeltaTime / s.timeScale : 0.f; }
  static float timeScale() { return s.timeScale; }
  static void setTimeScale(float v) { s.timeScale = v < 0 ? 0 : v; }
  // The scaled game clock, in seconds since start.
  static double time() { return s.time; }
  static double unscaledTime() { return s.unscaledTime; }
  static double fixedTime() { return s.fixedTime; }
  static int64_t frameCount() { return s.frameCount; }
  // True while the loop runs per-step callbacks, so deltaTime reads as the fixed step there.
  static bool inFixedStep() { return s.inFixedStep; }
  // Longest game time one frame may advance physics by, so a stall does not spiral.
  static float maximumDeltaTime() { return s.maximumDeltaTime; }
  static void setMaximumDeltaTime(float v) { s.maximumDeltaTime = v; }

  // Stored here; the window layer applies them.
  static int targetFrameRate() { return s.targetFrameRate; }
  static void setTargetFrameRate(int v) { s.targetFrameRate = v; }
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;
  static int sleepTimeout() { return s.sleepTimeout; }
  static void setSleepTimeout(int v) { s.sleepTimeout = v; }

  static constexpr float DefaultFixedStep = 0.02f;
  // Back to the start-of-process values (tests and new worlds).
  static void Reset();

  struct State {
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = DefaultFixedStep;
    float timeScale = 1;
    float maximumDeltaTime = 1.f / 3.f;
    double time = 0;
    double unscaledTime = 0;
    double fixedTime = 0;
    int64_t frameCount = 0;
    bool inFixedStep = false;
    int targetFrameRate = -1;
    int sleepTimeout = SystemSetting;
    // Scaled time queued for physics steps.
    double fixedAccumulator = 0;
  };
  // The frame loop writes this; nothing else should.
  static State s;
};

}  // namespace platform
