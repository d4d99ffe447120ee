#pragma once
#include "platform/core/math.h"
#include "platform/runtime/component.h"

namespace platform {

// Anything on a canvas with a colour: images, texts. Tweens and buttons tint through this.
class Graphic : public Component {
 public:
  const Color& color() const { return color_; }
  virtual void setColor(const Color& c) { color_ = c; }
  // Whether pointer raycasts may hit this graphic.
  bool raycastTarget() const { return raycastTarget_; }
  void setRaycastTarget(bool v) { raycastTarget_ = v; }
  // A button's state colour, multiplied into color() when drawn; color() itself stays.
  const Color& tint() const { return tint_; }
  void setTint(const Color& c) { tint_ = c; }

 protected:
  Color color_ = Color::white();
  bool raycastTarget_ = true;
  Color tint_ = Color::white();
};

}  // namespace platform
