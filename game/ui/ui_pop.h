#pragma once
#include "platform/core/math.h"
#include "platform/runtime/component.h"
#include "platform/ui/ui.h"

namespace game::ui {

// The "pop" of the screens: an element grows past its size and settles back, on the
// unscaled clock so it also plays while the game is paused.
class UIPop {
 public:
  // Pops `rect` (its authored size is kept the first time) on `runner`'s routines.
  void Play(platform::Component& runner, platform::UIRect* rect, float seconds = 0.3f, float peak = 1.3f,
            bool fromZero = false);
  // Puts the element back at its size at once.
  void Settle();
  bool playing() const { return handle_.isRunning(); }

 private:
  platform::Routine Run(float seconds, float peak, bool fromZero);
  platform::Ref<platform::UIRect> rect_;
  platform::Vec2 base_{0, 0};
  bool haveBase_ = false;
  platform::RoutineHandle handle_;
};

}  // namespace game::ui
