#pragma once
#include <string>

#include "platform/core/math.h"

namespace platform {

// The primary pointer (mouse button 0 or the first touch) and the keyboard, as seen this frame.
// The window layer or a headless script feeds it; game code only reads.
class Input {
 public:
  // Pressed in this frame / held / released in this frame.
  static bool GetPointerDown();
  static bool GetPointer();
  static bool GetPointerUp();
  // Screen pixels, origin at the bottom-left corner.
  static Vec2 pointerPosition();

  static bool GetKeyDown(const std::string& key);
  static bool GetKey(const std::string& key);

  // --- feeders ---
  // Starts a new frame: edges of the previous frame are cleared.
  static void BeginFrame();
  static void SetPointer(bool down, const Vec2& position);
  static void SetKey(const std::string& key, bool down);
  static void Reset();
};

}  // namespace platform
