#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace platform {

// Everything the feeders know about the input devices at one frame; recordings store these.
struct InputState {
  bool pointerDown = false;
  Vec2 pointer{0, 0};
  // Held keys by name (see Input::GetKey).
  std::vector<std::string> keys;
  // A gamepad's left stick, each axis -1..1, y up.
  Vec2 gamepadStick{0, 0};
  friend bool operator==(const InputState&, const InputState&) = default;
};

// The primary pointer (mouse button 0 or the first touch) and the keyboard, as seen this frame.
// The window layer or a headless script feeds it; game code only reads.
//
// Key names are lower case: letters and digits ("w", "1"), "space", "return", "escape",
// "tab", "backspace", "up", "down", "left", "right", "left shift", "f1".."f12".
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

  // The left stick of the first gamepad, dead zone applied; zero without one.
  static Vec2 gamepadStick();

  // The system cursor. The window layer applies these; headless runs only keep them.
  static bool cursorVisible();
  static void setCursorVisible(bool visible);
  // A picture (row 0 at the top; each pixel's bytes in memory are R, G, B, A) with its hot
  // spot; an empty picture restores the arrow.
  struct CursorImage {
    int width = 0, height = 0;
    std::vector<uint32_t> rgba;
    int hotX = 0, hotY = 0;
  };
  static void SetCursorImage(CursorImage image);
  static const CursorImage& cursorImage();
  // Bumped on every cursor change so the window layer applies it once.
  static uint64_t cursorVersion();

  // --- feeders ---
  // Starts a new frame: edges of the previous frame are cleared.
  static void BeginFrame();
  static void SetPointer(bool down, const Vec2& position);
  static void SetKey(const std::string& key, bool down);
  static void SetGamepadStick(const Vec2& stick);
  // Applies a whole state: pointer, held keys (others released), stick.
  static void Apply(const InputState& state);
  static InputState Capture();
  // This frame's presses and releases beyond what the held states show: a pointer pressed and
  // released (or released and pressed again) within one frame, keys tapped within one frame.
  // A recording keeps them so that a replay sees every edge the session saw.
  struct Edges {
    bool pointerPressed = false, pointerReleased = false;
    std::vector<std::string> keysPressed;
    friend bool operator==(const Edges&, const Edges&) = default;
  };
  static Edges CaptureEdges();
  // Adds edges to this frame's (after Apply; edges already there stay).
  static void AddEdges(const Edges& edges);
  static void Reset();
};

}  // namespace platform
