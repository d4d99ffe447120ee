/*
 * Ends routines, reports their exceptions and records timed waits.
 */
#include "platform/runtime/routine.h"

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/runtime/world.h"

namespace platform {

RoutineState::~RoutineState() {
  // Destroying a coroutine that is not suspended is undefined behaviour, so a running one is left
  // alone.
  if (!running) DestroyFrames();
}

void RoutineState::DestroyFrames() {
  if (top) {
    // Destroying the top frame destroys the nested routines it holds.
    auto t = top;
    // Handles are cleared first, so a destructor in the frame that stops this routine again finds
    // nothing to destroy twice.
    top = {};
    current = {};
    t.destroy();
  }
  done = true;
}

// An expired handle or a finished routine makes this a no-op, so repeated stops are harmless.
void RoutineHandle::Stop() {
  auto s = state_.lock();
  if (!s || s->done) return;
  if (s->running) {
    s->stopRequested = true;  // freed when it next waits
  } else {
    s->DestroyFrames();
  }
}

void Routine::promise_type::unhandled_exception() {
  std::string where = "routine";
  if (state && state->owner && state->ownerLife && state->ownerLife->alive)
    where = state->owner->typeName() + ".routine";
  try {
    // Rethrows the exception in flight to learn its type.
    throw;
  } catch (const std::exception& e) {
    if (auto* w = World::currentOrNull())
      w->ReportException(where, &e);
    else
      Log::Error(where + ": " + e.what());
  } catch (...) {
    Log::Error(where + ": unknown exception");
  }
  if (state) state->stopRequested = true;
  continuation = {};
}

namespace detail {
int64_t CurrentFrame() { return Time::frameCount(); }
int64_t CurrentPhysicsStep() {
  auto* w = World::currentOrNull();
  return w ? w->physicsStepCount() : 0;
}
}  // namespace detail

void Seconds::await_suspend(Routine::Handle h) const noexcept {
  auto* s = h.promise().state;
  s->current = h;
  s->wait = WaitKind::Seconds;
  s->waitFrame = detail::CurrentFrame();
  // The wait is kept as an absolute time: 2 seconds begun at 10 end at 12.
  s->waitUntil = Time::time() + seconds;
}

void RealSeconds::await_suspend(Routine::Handle h) const noexcept {
  auto* s = h.promise().state;
  s->current = h;
  s->wait = WaitKind::RealSeconds;
  s->waitFrame = detail::CurrentFrame();
  // Uses the unscaled clock, so time scaling does not stretch this wait.
  s->waitUntil = Time::unscaledTime() + seconds;
}

}  // namespace platform
