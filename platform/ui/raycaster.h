#pragma once
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform {

class SceneObject;

// One UI element under a screen point.
struct UIRaycastResult {
  SceneObject* object = nullptr;
  // Larger is nearer the viewer.
  int depth = 0;
};

// Lists the UI elements under a screen point, top-most first. The UI layer installs one;
// until then nothing is ever under the pointer.
class UIRaycaster {
 public:
  virtual ~UIRaycaster() = default;
  virtual void Raycast(const Vec2& screenPoint, std::vector<UIRaycastResult>& out) = 0;

  // The raycaster of the running UI, or null when there is none.
  static UIRaycaster* current();
  static void setCurrent(UIRaycaster* r);
};

}  // namespace platform
