#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "platform/core/object.h"

namespace platform {

class Component;
class Routine;
struct RoutineState;

enum class WaitKind : uint8_t { None, Frame, PhysicsStep, Seconds, RealSeconds, OtherRoutine, Done };

// One running routine as the world's runner sees it: the top frame it owns,
// the innermost frame to resume, and what it is waiting for.
struct RoutineState {
  Component* owner = nullptr;
  std::shared_ptr<detail::Life> ownerLife;
  std::coroutine_handle<> top;
  std::coroutine_handle<> current;
  WaitKind wait = WaitKind::None;
  int64_t waitFrame = 0;
  int64_t waitStep = 0;
  double waitUntil = 0;
  std::weak_ptr<RoutineState> waitFor;
  bool running = false;
  bool stopRequested = false;
  bool done = false;

  ~RoutineState();
  // Frees the coroutine frames; safe only when not running.
  void DestroyFrames();
};

// Handle to a started routine; empty when the start failed or nothing was started.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
  bool isRunning() const {
    auto s = state_.lock();
    return s && !s->done && !s->stopRequested;
  }
  // Ends the routine; its frame is freed now or as soon as it next waits.
  void Stop();
  bool valid() const { return !state_.expired(); }
  std::shared_ptr<RoutineState> state() const { return state_.lock(); }
  friend bool operator==(const RoutineHandle& a, const RoutineHandle& b) {
    return a.state_.lock() == b.state_.lock();
  }

 private:
  std::weak_ptr<RoutineState> state_;
};

// A routine body: `Routine Work() { co_await NextFrame{}; ... }`.
// It does nothing until started on a component or awaited by another routine.
class Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;
    std::coroutine_handle<> continuation;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        auto& p = h.promise();
        if (p.continuation) {
          if (p.state) p.state->current = p.continuation;
          return p.continuation;
        }
        if (p.state) p.state->done = true;
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  bool valid() const { return static_cast<bool>(handle_); }
  // The runner takes the frame over.
  Handle release() { return std::exchange(handle_, {}); }

  // Awaiting a routine runs it inside the caller until it ends.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept {
    auto& p = handle_.promise();
    p.continuation = parent;
    p.state = parent.promise().state;
    if (p.state) p.state->current = handle_;
    return handle_;
  }
  void await_resume() const noexcept {}

 private:
  Handle handle_;
};

namespace detail {
int64_t CurrentFrame();
int64_t CurrentPhysicsStep();
}  // namespace detail

// Waits until the next frame's routine pass.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    auto* s = h.promise().state;
    s->current = h;
    s->wait = WaitKind::Frame;
    s->waitFrame = detail::CurrentFrame();
  }
  void await_resume() const noexcept {}
};

// Waits until after the next physics step.
struct NextPhysicsStep {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    auto* s = h.promise().state;
    s->current = h;
    s->wait = WaitKind::PhysicsStep;
    s->waitStep = detail::CurrentPhysicsStep();
  }
  void await_resume() const noexcept {}
};

// Waits for seconds of scaled game time; never ends while the time scale is 0.
struct Seconds {
  double seconds;
  explicit Seconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Waits for seconds of real time, whatever the time scale.
struct RealSeconds {
  double seconds;
  explicit RealSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Waits for a routine started elsewhere to end.
struct WaitRoutine {
  RoutineHandle handle;
  explicit WaitRoutine(RoutineHandle h) : handle(std::move(h)) {}
  bool await_ready() const noexcept { return !handle.isRunning(); }
  void await_suspend(Routine::Handle h) const noexcept {
    auto* s = h.promise().state;
    s->current = h;
    s->wait = WaitKind::OtherRoutine;
    s->waitFor = handle.state();
  }
  void await_resume() const noexcept {}
};

}  // namespace platform

namespace platform {
inline WaitRoutine operator co_await(RoutineHandle h) { return WaitRoutine(std::move(h)); }
}  // namespace platform
