/*
 * Holds the work a world puts off: suspended routines, calls by name and destroys. StartRoutine
 * runs a routine up to its first wait, and ResumeRoutines later continues those whose wait is
 * over. RunInvokes works through due calls in time order, while the destroy queues are filled here
 * and emptied by ProcessDestroys. Entries carry the liveness record of their owner or target,
 * which is checked before the raw pointer is used. Callbacks may add work during a pass, so the
 * passes are bounded by a count or order number taken at the start.
 */
#include "platform/runtime/scheduler.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/runtime/world.h"

namespace platform {

// --- routines ---

RoutineHandle Scheduler::StartRoutine(Component& owner, Routine routine) {
  if (!routine.valid()) return {};
  if (!owner.sceneObject()->activeInHierarchy()) {
    Log::Warning("Routine of " + owner.typeName() + " on " + owner.sceneObject()->name() +
                 " not started: the object is inactive.");
    return {};
  }
  auto s = std::make_shared<RoutineState>();
  s->owner = &owner;
  s->ownerLife = owner.life();
  // The frame now belongs to the state, so the Routine's destructor no longer frees it.
  auto h = routine.release();
  // Must be set before the first resume, because the awaiters write their wait into this state.
  h.promise().state = s.get();
  s->top = h;
  s->current = h;
  routines_.push_back(s);
  auto& mine = owner.routineStates();
  // Forget finished ones now and then so the list stays short.
  if (mine.size() > 16)
    mine.erase(std::remove_if(mine.begin(), mine.end(),
                              [](auto& w) {
                                auto p = w.lock();
                                return !p || p->done;
                              }),
               mine.end());
  mine.push_back(s);
  // Runs the body at once, up to its first wait. The routine may therefore already be finished
  // when the handle is returned.
  Resume(s);
  return RoutineHandle(s);
}

bool Scheduler::Resume(const std::shared_ptr<RoutineState>& s) {
  if (s->done || !s->current) return false;
  // Marks the frames as in use: they must not be freed while the body is executing, so a stop
  // requested from inside is carried out after resume returns.
  s->running = true;
  // Cleared first because the body sets its next wait while it runs; clearing afterwards would
  // erase that wait.
  s->wait = WaitKind::None;
  s->current.resume();
  s->running = false;
  if (s->done || s->stopRequested) s->DestroyFrames();
  return true;
}

void Scheduler::ResumeRoutines(WaitKind kind, int64_t physicsSteps) {
  if (routines_.empty()) return;
  // Routines started during this pass are appended past n and are first looked at in the next
  // pass.
  const size_t n = routines_.size();
  const int64_t frame = Time::frameCount();
  const double now = Time::time();
  const double realNow = Time::unscaledTime();
  bool anyDone = false;
  for (size_t i = 0; i < n; ++i) {
    RoutineState* s = routines_[i].get();
    if (s->done) {
      anyDone = true;
      continue;
    }
    // The owner may be gone, so its liveness is tested without touching the owner pointer.
    if (!s->ownerLife->alive) {
      s->DestroyFrames();
      anyDone = true;
      continue;
    }
    bool ready = false;
    switch (s->wait) {
      // A routine that began waiting in frame 10 is resumed when the count reaches 11, so it
      // cannot run twice in one frame's pass.
      case WaitKind::Frame: ready = kind == WaitKind::Frame && s->waitFrame < frame; break;
      // The tolerance absorbs rounding: with waitUntil 2.0, a time of 1.9999995 already counts as
      // reached.
      case WaitKind::Seconds: ready = kind == WaitKind::Frame && s->waitFrame < frame && now + 1e-6 >= s->waitUntil; break;
      case WaitKind::RealSeconds:
        ready = kind == WaitKind::Frame && s->waitFrame < frame && realNow + 1e-6 >= s->waitUntil;
        break;
      case WaitKind::PhysicsStep: ready = kind == WaitKind::PhysicsStep && s->waitStep < physicsSteps; break;
      case WaitKind::OtherRoutine: {
        auto other = s->waitFor.lock();
        // Reads the other routine's current state. If it ended earlier in this pass the waiter
        // goes on now; if it ends later, the waiter goes on in the next frame pass.
        ready = kind == WaitKind::Frame && (!other || other->done);
        break;
      }
      default: break;
    }
    if (ready) {
      // Resuming may start routines and reallocate routines_, so a reference into the vector could
      // dangle; this copy also keeps the state alive.
      auto keep = routines_[i];
      Resume(keep);
      if (keep->done) anyDone = true;
    }
  }
  // Finished entries are removed after the loop so the indices stay valid while it runs.
  if (anyDone)
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& s) { return s->done; }),
                    routines_.end());
}

// --- delayed calls ---

void Scheduler::ScheduleInvoke(Component& owner, const std::string& name, float delay, float rate) {
  if (!owner.HasOperation(name)) {
    Log::Warning("Trying to invoke " + owner.typeName() + "." + name + ": no such operation.");
    return;
  }
  // A negative delay counts as 0. A rate above 0 makes the call repeat; otherwise it runs once.
  invokes_.push_back({&owner, owner.life(), name, Time::time() + std::max(0.f, delay), rate, ++invokeOrder_});
}

// A null name cancels all of the owner's calls.
void Scheduler::CancelInvokes(const Component& owner, const std::string* name) {
  invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                [&](const Invocation& i) { return i.owner == &owner && (!name || i.name == *name); }),
                 invokes_.end());
}

bool Scheduler::HasInvoke(const Component& owner, const std::string* name) const {
  return std::any_of(invokes_.begin(), invokes_.end(), [&](const Invocation& i) {
    return i.owner == &owner && i.life->alive && (!name || i.name == *name);
  });
}

// With a rate of 0.5, a call due at 1.0 and a time of 2.1, one call runs now and the due time
// becomes 1.5. The backlog is worked off one call per pass, because the new order number lies
// above limit.
void Scheduler::RunInvokes() {
  if (invokes_.empty()) return;
  const double now = Time::time();
  const uint64_t limit = invokeOrder_;
  for (;;) {
    // Earliest due call scheduled before this pass; calls may add or cancel others.
    int best = -1;
    for (size_t i = 0; i < invokes_.size(); ++i) {
      const auto& v = invokes_[i];
      // The tolerance keeps sums of float frame times from missing an exact due time.
      if (v.due > now + 1e-6 || v.order > limit) continue;
      // Equal due times run in the order they were scheduled.
      if (best < 0 || v.due < invokes_[best].due ||
          (v.due == invokes_[best].due && v.order < invokes_[best].order))
        best = static_cast<int>(i);
    }
    if (best < 0) break;
    // Copied because the call may change invokes_. The entry is moved on or erased before the
    // call, so a cancel made inside it also removes the next repeat.
    Invocation call = invokes_[best];
    if (call.rate > 0) {
      invokes_[best].due += call.rate;
      // A repeat due again in this same pass waits for the next frame.
      invokes_[best].order = ++invokeOrder_;
    } else {
      invokes_.erase(invokes_.begin() + best);
    }
    if (!call.life->alive) continue;
    try {
      call.owner->CallOperation(call.name);
    } catch (const std::exception& e) {
      // A failing call is reported and the pass carries on with the next one.
      World::ReportException(call.owner->typeName() + "." + call.name, &e);
    }
  }
  invokes_.erase(
      std::remove_if(invokes_.begin(), invokes_.end(), [](const Invocation& i) { return !i.life->alive; }),
      invokes_.end());
}

// --- deferred destroys ---

void Scheduler::QueueDestroy(SceneObject* o) {
  if (o->destroyQueued) return;
  o->destroyQueued = true;
  destroyObjects_.emplace_back(o, o->life());
}

void Scheduler::QueueDestroy(Component* c) {
  if (c->lifecycle().destroyQueued) return;
  c->lifecycle().destroyQueued = true;
  destroyComponents_.emplace_back(c, c->life());
}

// Moves due entries to the destroy queues, puts later ones back and drops those whose target is
// already gone.
void Scheduler::QueueDueDestroys() {
  const double now = Time::time();
  auto list = delayed_;
  delayed_.clear();
  for (auto& d : list) {
    if (!d.life->alive) continue;
    if (d.due > now) {
      delayed_.push_back(d);
      continue;
    }
    if (d.isObject)
      destroyObjects_.emplace_back(static_cast<SceneObject*>(d.target), d.life);
    else
      destroyComponents_.emplace_back(static_cast<Component*>(d.target), d.life);
  }
}

}  // namespace platform
