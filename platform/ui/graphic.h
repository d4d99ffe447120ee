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

 protected:
  Color color_ = Color::white();
  bool raycastTarget_ = true;
};

}  // namespace platform
