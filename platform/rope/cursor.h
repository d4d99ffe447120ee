#pragma once
#include "platform/assets/registry.h"
#include "platform/runtime/component.h"

namespace platform {

class Rope;

// Changes a rope's rest length by growing or shrinking the element at the cursor, adding spare
// particles from the pool or returning them. The rope's end particles never move or change.
class RopeCursor : public Component {
 public:
  // Where along the rope particles come and go, 0 (start) to 1 (end).
  float cursorMu = 0;

  // Sets the rope's rest length; returns the rest length reached (shorter than asked when the pool
  // runs dry, with one warning until the ask can be met again).
  float ChangeLength(float newLength);

  static void Reflect(TypeBuilder<RopeCursor>& b);

 private:
  int CursorElement(const Rope& rope) const;
  bool warnedDry_ = false;
};

}  // namespace platform
