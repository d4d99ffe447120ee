/*
 * Animates an element's size up to a peak and back with a per-frame routine, working from one
 * remembered base size so that repeated pops do not add up.
 */
#include "game/ui/ui_pop.h"

#include <algorithm>
#include <cmath>

#include "platform/core/time.h"

namespace game::ui {

void UIPop::Play(platform::Component& runner, platform::UIRect* rect, float seconds, float peak, bool fromZero) {
  if (!rect) return;
  // Has to run before rect_ changes: it stops the old routine and restores the old element, which
  // would otherwise stay at a half-grown size.
  Settle();
  if (rect_.get() != rect || !haveBase_) {
    rect_ = platform::Ref<platform::UIRect>(rect);
    base_ = rect->_size;
    haveBase_ = true;
  }
  handle_ = runner.StartRoutine(Run(std::max(seconds, 0.01f), peak, fromZero));
}

void UIPop::Settle() {
  handle_.Stop();
  if (auto* r = rect_.get(); r && haveBase_) r->_size = base_;
}

platform::Routine UIPop::Run(float seconds, float peak, bool fromZero) {
  float t = 0;
  const float start = fromZero ? 0.f : 1.f;
  while (t < seconds) {
    // With start 1 and peak 1.3, k = 0.2 gives s = 1.15, and k = 0.7 gives 1.3 - 0.3 * 0.75 =
    // 1.075.
    const float k = t / seconds;
    // Up to the peak in the first 40 %, then back down to 1 with a small ease.
    const float s = k < 0.4f ? start + (peak - start) * (k / 0.4f)
                             : peak + (1 - peak) * (1 - std::pow(1 - (k - 0.4f) / 0.6f, 2.f));
    if (auto* r = rect_.get()) r->_size = base_ * s;
    co_await platform::NextFrame{};
    t += platform::Time::unscaledDeltaTime();
  }
  if (auto* r = rect_.get()) r->_size = base_;
}

}  // namespace game::ui
