#pragma once
#include <functional>

#include "platform/assets/registry.h"
#include "platform/core/math.h"
#include "platform/runtime/component.h"

namespace platform {

// The on-screen joystick: a floating stick that appears where the finger lands. The knob
// stays inside its ring; the direction is knob offset / ring radius, so its length is at
// most 1 (x to the right, y up the screen). WASD, the arrow keys and a gamepad's left
// stick feed the same direction when no finger drags. Disabling it drops the drag.
class Joystick : public Component {
 public:
  static void Reflect(TypeBuilder<Joystick>& b) {
    b.field("_radius", &Joystick::_radius).field("_opacity", &Joystick::_opacity);
  }

  // The scene-wide joystick (the last one created that still lives), or null.
  static Joystick* instance();

  Vec2 direction() const { return direction_; }
  bool isDragging() const { return dragging_; }

  // --- drawing ---
  // True while a finger or the mouse holds the stick (the ring is then drawn).
  bool isTouchDragging() const { return touch_; }
  Vec2 center() const { return center_; }
  Vec2 knob() const { return knob_; }
  // Ring radius in screen pixels: _radius is given at a 1920-pixel-high screen.
  float radiusPixels() const;
  float opacity() const { return _opacity; }

  // Scripted runs steer the stick directly; cleared with ClearScripted.
  void SetScripted(const Vec2& direction, bool dragging);
  void ClearScripted();
  bool isScripted() const { return scripted_; }
  Vec2 scriptedDirection() const { return scriptedDirection_; }
  bool scriptedDragging() const { return scriptedDragging_; }

  // Presses for which this answers true start no drag (the UI layer installs one so a
  // press on a button does not also pull the stick).
  static void SetPressFilter(std::function<bool(const Vec2&)> filter);
  static const std::function<bool(const Vec2&)>& pressFilter();

  void Awake() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

  float _radius = 160;
  float _opacity = 0.5f;

 private:
  void Release();
  Vec2 direction_{0, 0};
  bool dragging_ = false;
  bool touch_ = false;
  Vec2 center_{0, 0}, knob_{0, 0};
  bool scripted_ = false;
  Vec2 scriptedDirection_{0, 0};
  bool scriptedDragging_ = false;
};

}  // namespace platform
