/*
 * Builds timed actions as routines: value tweens, delayed calls, repeats, a connection probe and
 * animations of colours and transforms. The public overloads are thin: a builder returns a bare
 * Routine, an Item overload passes a RoutineFactory to Run, which starts it at once, and a
 * ChainItem overload passes one to Chain, which starts it only when `head` is set. Tweens of all
 * kinds end in TweenRoutine, which turns elapsed time into a curve value for a mapping function to
 * apply. Settings are shared by pointer, so the runs of one item read the same object.
 */
#include "game/flow/coroutine_template.h"

#include "platform/core/exceptions.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/http/http.h"

using platform::Color;
using platform::Component;
using platform::Quat;
using platform::Routine;
using platform::Transform;
using platform::Vec2;
using platform::Vec3;

namespace {

using SettingsPtr = CoroutineTemplate::SettingsPtr;
using Action = CoroutineTemplate::Action;
using IndexAction = CoroutineTemplate::IndexAction;
using Axis = CoroutineTemplate::Axis;

// Thrown where a routine first needs the action, not where the factory is built.
[[noreturn]] void MissingAction() { throw platform::NullReferenceException("The action of a timed action is missing."); }

// How far a tween's clock moves after each wait. ignoreTimeScale is tested first and so wins over
// useFixedDelta here, while useFixedDelta alone decides in TweenRoutine whether the wait is for a
// physics step or a frame. Delay and interval do not pass through here; they are waited with
// platform::Seconds.
float StepDelta(const CoroutineTemplate::Settings& s) {
  if (s.ignoreTimeScale) return platform::Time::unscaledDeltaTime();
  if (s.useFixedDelta) return platform::Time::fixedDeltaTime();
  return platform::Time::deltaTime();
}

// Every tween runs on this routine; `action` maps the curve value to the caller's value.
Routine TweenRoutine(float time, std::function<void(float)> action, Action onEnd, SettingsPtr settings) {
  // The parameters are taken by value because a coroutine copies them into its frame, where they
  // outlive the caller; the two lambdas below can then capture them by reference. Null settings
  // become a default object private to this run.
  if (!settings) settings = std::make_shared<CoroutineTemplate::Settings>();
  // The curve is looked up at each call, so one swapped in the settings during a run takes effect
  // at the next step. A null curve is filled with the linear one, which is written back into the
  // shared settings.
  auto curveAt = [&settings](float p) {
    if (!settings->curve) settings->curve = CoroutineTemplate::LinearCurve();
    return settings->curve->Evaluate(p);
  };
  // An empty action is skipped, so a plain progress tween without one still keeps time and calls
  // onEnd. The typed tweens pass a wrapper that is never empty and does its own check.
  auto call = [&action](float v) {
    if (action) action(v);
  };
  // With a delay, the early call puts the target at its start value during the wait instead of
  // leaving it where it was. Without one invokeOnceBeforeDelay has no effect, as the loop below
  // applies the start value at once for a positive time.
  if (settings->delay > 0) {
    if (settings->invokeOnceBeforeDelay) call(curveAt(0));
    co_await platform::Seconds{settings->delay};
  }
  // One pass is one full play. With repeat set, t starts again at 0 in each pass, while the delay
  // stays outside the loop and is waited once.
  do {
    float t = 0;
    // Time 1 with steps of 0.25 applies the curve at 0, 0.25, 0.5 and 0.75; t then reaches 1 and
    // the loop ends without applying it. A time of zero or less skips the loop, which also keeps t
    // / time from dividing by zero.
    while (t < time) {
      call(curveAt(t / time));
      if (settings->useFixedDelta)
        co_await platform::NextPhysicsStep{};
      else
        co_await platform::NextFrame{};
      t += StepDelta(*settings);
    }
    if (!settings->pingPong) {
      // Applied outside the loop so the tween lands on the curve's end value even when the last
      // step overshoots: t going from 0.9 to 1.15 still ends at exactly 1.
      call(curveAt(1));
    } else {
      // The way back starts from `time` and not from the overshot t, so its first call is the
      // curve at 1. With time 1 and steps of 0.25 the positions are 0, 0.25, 0.5, 0.75, 1, 0.75,
      // 0.5, 0.25, 0.
      t = time;
      while (t > 0) {
        call(curveAt(t / time));
        if (settings->useFixedDelta)
          co_await platform::NextPhysicsStep{};
        else
          co_await platform::NextFrame{};
        t -= StepDelta(*settings);
      }
      // The loop stops before applying 0, so the return to the start value is made here. With a
      // time of zero this is the only call of a ping-pong pass.
      call(curveAt(0));
    }
    // Called after every pass, so a repeating tween reports each round, and a ping-pong one
    // reports only after the way back.
    if (onEnd) onEnd();
    // Also without repeat: the routine ends this long (at least a frame) after onEnd.
    co_await platform::Seconds{settings->interval};
  } while (settings->repeat);
}

// Joins a typed action to TweenRoutine: the curve value p becomes lerp(from, to, p). Both
// endpoints are fixed here, so each routine the factory makes plays the same range again and does
// not go on from where an earlier run stopped.
template <class V, class Lerp>
RoutineFactory TypedTween(float time, V from, V to, std::function<void(V)> action, Action onEnd,
                          SettingsPtr settings, Lerp lerp) {
  auto mapped = [from, to, action = std::move(action), lerp](float p) {
    if (!action) MissingAction();
    action(lerp(from, to, p));
  };
  // The lambda only calls TweenRoutine and is no coroutine itself. A coroutine lambda would read
  // its captures from the closure object, which may be gone before the routine ends; here the
  // values are copied into the routine's own frame.
  return [time, mapped, onEnd, settings]() { return TweenRoutine(time, mapped, onEnd, settings); };
}

// Not clamped: a curve value of 1.2 between 10 and 20 gives 10 + 10 * 1.2 = 22, so curves that
// overshoot carry through to the target.
float LerpF(float a, float b, float p) { return a + (b - a) * p; }
Color LerpC(const Color& a, const Color& b, float p) {
  return {LerpF(a.r, b.r, p), LerpF(a.g, b.g, p), LerpF(a.b, b.b, p), LerpF(a.a, b.a, p)};
}
Vec2 LerpV2(const Vec2& a, const Vec2& b, float p) { return a + (b - a) * p; }
Vec3 LerpV3(const Vec3& a, const Vec3& b, float p) { return a + (b - a) * p; }
// Normalized, unclamped, along the shorter way round.
Quat LerpQ(const Quat& a, Quat b, float p) {
  // q and -q describe the same rotation. A negative dot product means the blend would go the long
  // way, and flipping the sign of b makes it take the shorter arc.
  if (glm::dot(a, b) < 0) b = -b;
  Quat q(a.w + (b.w - a.w) * p, a.x + (b.x - a.x) * p, a.y + (b.y - a.y) * p, a.z + (b.z - a.z) * p);
  const float len = glm::length(q);
  // Blending the components changes the length, so the result is scaled back to unit length. The
  // identity rotation stands in when the length is zero and cannot be divided by.
  return len > 0 ? q / len : Quat(1, 0, 0, 0);
}

// Hands the curve value itself to the action, with no range to map it to; with the linear curve
// that is the progress from 0 to 1.
RoutineFactory FloatProgress(float time, std::function<void(float)> action, Action onEnd, SettingsPtr settings) {
  return [time, action, onEnd, settings]() { return TweenRoutine(time, action, onEnd, settings); };
}
RoutineFactory FloatTween(float time, float from, float to, std::function<void(float)> action, Action onEnd,
                          SettingsPtr settings) {
  return TypedTween<float>(time, from, to, std::move(action), std::move(onEnd), std::move(settings), LerpF);
}
RoutineFactory ColorTween(float time, Color from, Color to, std::function<void(Color)> action, Action onEnd,
                          SettingsPtr settings) {
  return TypedTween<Color>(time, from, to, std::move(action), std::move(onEnd), std::move(settings), LerpC);
}
RoutineFactory Vec2Tween(float time, Vec2 from, Vec2 to, std::function<void(Vec2)> action, Action onEnd,
                         SettingsPtr settings) {
  return TypedTween<Vec2>(time, from, to, std::move(action), std::move(onEnd), std::move(settings), LerpV2);
}
RoutineFactory Vec3Tween(float time, Vec3 from, Vec3 to, std::function<void(Vec3)> action, Action onEnd,
                         SettingsPtr settings) {
  return TypedTween<Vec3>(time, from, to, std::move(action), std::move(onEnd), std::move(settings), LerpV3);
}
RoutineFactory QuatTween(float time, Quat from, Quat to, std::function<void(Quat)> action, Action onEnd,
                         SettingsPtr settings) {
  return TypedTween<Quat>(time, from, to, std::move(action), std::move(onEnd), std::move(settings), LerpQ);
}

Routine WaitAndDoRoutine(float time, Action action) {
  co_await platform::Seconds{time};
  if (!action) MissingAction();
  action();
}
// With frames = 3 the action runs after three NextFrame waits; with zero or less it runs with no
// wait at all.
Routine FramesRoutine(Action action, int frames) {
  for (int i = 0; i < frames; ++i) co_await platform::NextFrame{};
  if (!action) MissingAction();
  action();
}
Routine FixedFramesRoutine(Action action, int frames) {
  for (int i = 0; i < frames; ++i) co_await platform::NextPhysicsStep{};
  if (!action) MissingAction();
  action();
}
// Waits before each call: 3 repetitions at 0.5 s call the action with 0, 1 and 2 at about 0.5, 1
// and 1.5 s, and onEnd follows the last call directly. Zero or negative repetitions go straight to
// onEnd.
Routine CountedRepeat(int repetitions, float interval, IndexAction action, Action onEnd) {
  for (int i = 0; i < repetitions; ++i) {
    co_await platform::Seconds{interval};
    if (!action) MissingAction();
    action(i);
  }
  if (onEnd) onEnd();
}
// Acts first and waits afterwards, unlike CountedRepeat: index 0 comes at once, and onEnd only
// after the wait that follows the last call. A new pause between interval.x and interval.y is
// drawn for each round.
Routine CountedRandomRepeat(int repetitions, Vec2 interval, IndexAction action, Action onEnd) {
  for (int i = 0; i < repetitions; ++i) {
    if (!action) MissingAction();
    action(i);
    co_await platform::Seconds{platform::Random::Range(interval.x, interval.y)};
  }
  if (onEnd) onEnd();
}
// The loop has no exit of its own, which is why there is no onEnd; it goes on until it is stopped
// from outside. The first call comes with no wait in front.
Routine EndlessRepeat(float interval, IndexAction action) {
  for (int i = 0;; ++i) {
    if (!action) MissingAction();
    action(i);
    co_await platform::Seconds{interval};
  }
}
Routine EndlessRandomRepeat(Vec2 interval, IndexAction action) {
  for (int i = 0;; ++i) {
    if (!action) MissingAction();
    action(i);
    co_await platform::Seconds{platform::Random::Range(interval.x, interval.y)};
  }
}

// Sends one HEAD request and polls it once per frame, so the game keeps running meanwhile. The
// callback hears true only for a response code of exactly 200 without a connection or protocol
// error; a 204, for instance, counts as false. The server string is taken by value so that it
// lives in the routine's frame across the waits.
Routine ProbeRoutine(std::function<void(bool)> callback, int timeout, std::string echoServer) {
  bool result = true;
  {
    auto request = platform::HttpRequest::Head(echoServer, timeout);
    while (!request->Poll()) co_await platform::NextFrame{};
    result = result && request->outcome() != platform::HttpOutcome::ConnectionError &&
             request->outcome() != platform::HttpOutcome::ProtocolError && request->responseCode() == 200;
  }  // the request is released before the callback runs
  if (!callback) throw platform::NullReferenceException("The callback of the connection probe is missing.");
  callback(result);
}

Transform* RequiredTransform(Transform* t) {
  if (!t) throw platform::ArgumentNullException("transform");
  return t;
}
Transform* OwnTransform(Component* c) {
  if (!c) throw platform::ArgumentNullException("component");
  return c->transform();
}

Vec3 ReadPosition(Transform& t, Space space) { return space == Space::Local ? t.localPosition() : t.position(); }
void WritePosition(Transform& t, Space space, const Vec3& v) {
  if (space == Space::Local)
    t.setLocalPosition(v);
  else
    t.setPosition(v);
}
Vec3 ReadAngles(Transform& t, Space space) { return space == Space::Local ? t.localEulerAngles() : t.eulerAngles(); }
void WriteAngles(Transform& t, Space space, const Vec3& v) {
  if (space == Space::Local)
    t.setLocalEulerAngles(v);
  else
    t.setEulerAngles(v);
}

// The start position is read here, when the factory is built. An item that starts later, such as a
// chain link, or that is started again still moves from this position and not from where the
// transform is by then.
RoutineFactory MoveFactory(Transform* transform, Vec3 target, float time, Axis axis, Space space, Action onEnd,
                           SettingsPtr settings) {
  // Must come before the read below: it throws on null, while the next line dereferences the raw
  // pointer. The step lambda keeps this Ref in place of that pointer.
  platform::Ref<Transform> t(RequiredTransform(transform));
  const Vec3 from = ReadPosition(*transform, space);
  // Each step reads the current position again and replaces only the driven axes. With Axis::X
  // other code may move y and z at the same time, and the target's y and z are ignored.
  return Vec3Tween(
      time, from, target,
      [t, axis, space](Vec3 v) { WritePosition(*t, space, CoroutineTemplate::Mask(axis, v, ReadPosition(*t, space))); },
      std::move(onEnd), std::move(settings));
}

// Works on the local scale alone, so it takes no space. Undriven axes are read again at each step
// as in MoveFactory, and the start scale is likewise fixed when the factory is built.
RoutineFactory ScaleFactory(Transform* transform, Vec3 target, float time, Axis axis, Action onEnd,
                            SettingsPtr settings) {
  platform::Ref<Transform> t(RequiredTransform(transform));
  return Vec3Tween(
      time, transform->localScale(), target,
      [t, axis](Vec3 v) { t->setLocalScale(CoroutineTemplate::Mask(axis, v, t->localScale())); }, std::move(onEnd),
      std::move(settings));
}

// Angles run as plain numbers from the reported 0..360 values; undriven ones hold their start.
RoutineFactory RotateFactory(Transform* transform, Vec3 target, float time, Axis axis, Space space, Action onEnd,
                             SettingsPtr settings) {
  // The numbers are not wrapped: 350 to 10 runs down through 180, a turn of 340 degrees, while a
  // target of 370 makes the 20 degree turn upward. Because undriven angles are written with their
  // start value, two rotations on different axes of one transform overwrite each other while both
  // run.
  platform::Ref<Transform> t(RequiredTransform(transform));
  const Vec3 from = ReadAngles(*transform, space);
  return Vec3Tween(
      time, from, target,
      [t, axis, space, from](Vec3 v) { WriteAngles(*t, space, CoroutineTemplate::Mask(axis, v, from)); },
      std::move(onEnd), std::move(settings));
}

// The start colour is read once, here, and each step writes all four channels, so a colour set by
// other code during the tween lasts only until the next step.
RoutineFactory ColorFactory(float time, platform::Graphic* graphic, Color to, Action onEnd, SettingsPtr settings) {
  if (!graphic) throw platform::ArgumentNullException("graphic");
  platform::Ref<platform::Graphic> g(graphic);
  return ColorTween(time, graphic->color(), to, [g](Color c) { g->setColor(c); }, std::move(onEnd),
                    std::move(settings));
}
RoutineFactory AlphaFactory(float time, platform::Graphic* graphic, float to, Action onEnd, SettingsPtr settings) {
  if (!graphic) throw platform::ArgumentNullException("graphic");
  // Only the alpha differs from the current colour, so red, green and blue blend between equal
  // values and hold still while alpha moves.
  Color target = graphic->color();
  target.a = to;
  return ColorFactory(time, graphic, target, std::move(onEnd), std::move(settings));
}

// Common end of the Item overloads. The factory was built as an argument, so its own checks and
// start values come before the component check here. The returned item can be kept to stop the
// action early or to start it again.
CoroutineTemplate::Item Run(Component* component, RoutineFactory f) {
  if (!component) throw platform::ArgumentNullException("component");
  auto item = std::make_shared<CoroutineItem>(component, std::move(f), false);
  item->Start();
  return item;
}
// Common end of the ChainItem overloads. With `head` false the item is returned idle, ready to be
// passed to Then, which puts its component and routine into a new item linked after the previous
// one. The first item of a chain needs `head` set or a later Start().
CoroutineTemplate::ChainItem Chain(Component* component, bool head, RoutineFactory f) {
  if (!component) throw platform::ArgumentNullException("component");
  auto item = std::make_shared<CoroutineChainItem>(component, std::move(f), false);
  if (head) item->Start();
  return item;
}

}  // namespace

// A null curve is replaced by the linear one, so settings built here have a curve from the start.
// TweenRoutine still tests for null, as the field can be cleared later.
CoroutineTemplate::Settings::Settings(bool invokeOnceBeforeDelay_, float delay_, bool pingPong_, bool repeat_,
                                      float interval_, Curve curve_, bool ignoreTimeScale_, bool useFixedDelta_)
    : invokeOnceBeforeDelay(invokeOnceBeforeDelay_),
      delay(delay_),
      pingPong(pingPong_),
      repeat(repeat_),
      interval(interval_),
      ignoreTimeScale(ignoreTimeScale_),
      useFixedDelta(useFixedDelta_),
      curve(curve_ ? std::move(curve_) : LinearCurve()) {}

// Makes a new curve at each call, so changing one holder's curve does not touch another's.
CoroutineTemplate::Curve CoroutineTemplate::LinearCurve() {
  return std::make_shared<platform::Curve>(platform::Curve::Linear(0, 0, 1, 1));
}
CoroutineTemplate::Curve CoroutineTemplate::EaseInOutCurve() {
  return std::make_shared<platform::Curve>(platform::Curve::EaseInOut(0, 0, 1, 1));
}

// Takes the axes named by `axis` from v and the others from o: XZ with v = (1, 2, 3) and o = (7,
// 8, 9) gives (1, 8, 3).
Vec3 CoroutineTemplate::Mask(Axis axis, const Vec3& v, const Vec3& o) {
  switch (axis) {
    case Axis::X: return {v.x, o.y, o.z};
    case Axis::Y: return {o.x, v.y, o.z};
    case Axis::Z: return {o.x, o.y, v.z};
    case Axis::XY: return {v.x, v.y, o.z};
    case Axis::XZ: return {v.x, o.y, v.z};
    case Axis::YZ: return {o.x, v.y, v.z};
    case Axis::ALL: return v;
  }
  return o;
}

// ---- builders ----
Routine CoroutineTemplate::Base(float time, ValueAction<float> action, Action onEnd, SettingsPtr settings) {
  return TweenRoutine(time, std::move(action), std::move(onEnd), std::move(settings));
}
Routine CoroutineTemplate::Base(float time, float from, float to, ValueAction<float> action, Action onEnd,
                                SettingsPtr settings) {
  // The factory is a temporary, called and dropped in the same statement. This works because
  // TweenRoutine copies its arguments into the routine's frame, and the other typed Base overloads
  // rely on the same.
  return FloatTween(time, from, to, std::move(action), std::move(onEnd), std::move(settings))();
}
Routine CoroutineTemplate::Base(float time, Color from, Color to, ValueAction<Color> action, Action onEnd,
                                SettingsPtr settings) {
  return ColorTween(time, from, to, std::move(action), std::move(onEnd), std::move(settings))();
}
Routine CoroutineTemplate::Base(float time, Vec2 from, Vec2 to, ValueAction<Vec2> action, Action onEnd,
                                SettingsPtr settings) {
  return Vec2Tween(time, from, to, std::move(action), std::move(onEnd), std::move(settings))();
}
Routine CoroutineTemplate::Base(float time, Vec3 from, Vec3 to, ValueAction<Vec3> action, Action onEnd,
                                SettingsPtr settings) {
  return Vec3Tween(time, from, to, std::move(action), std::move(onEnd), std::move(settings))();
}
Routine CoroutineTemplate::Base(float time, Quat from, Quat to, ValueAction<Quat> action, Action onEnd,
                                SettingsPtr settings) {
  return QuatTween(time, from, to, std::move(action), std::move(onEnd), std::move(settings))();
}
Routine CoroutineTemplate::WaitAndDo(float time, Action action) { return WaitAndDoRoutine(time, std::move(action)); }
Routine CoroutineTemplate::DoAfterNextFrame(Action action, int frames) {
  return FramesRoutine(std::move(action), frames);
}
Routine CoroutineTemplate::DoAfterNextFixedFrame(Action action, int frames) {
  return FixedFramesRoutine(std::move(action), frames);
}
// A fixed interval waits before the first call, while the Vec2 overload below calls first and
// waits afterwards; swapping one for the other shifts the first call and the moment of onEnd.
Routine CoroutineTemplate::Repeat(int repetitions, float interval, IndexAction action, Action onEnd) {
  return CountedRepeat(repetitions, interval, std::move(action), std::move(onEnd));
}
Routine CoroutineTemplate::Repeat(int repetitions, Vec2 interval, IndexAction action, Action onEnd) {
  return CountedRandomRepeat(repetitions, interval, std::move(action), std::move(onEnd));
}
Routine CoroutineTemplate::Repeat(float interval, IndexAction action) {
  return EndlessRepeat(interval, std::move(action));
}
Routine CoroutineTemplate::Repeat(Vec2 interval, IndexAction action) {
  return EndlessRandomRepeat(interval, std::move(action));
}
Routine CoroutineTemplate::CheckInternetConnection(std::function<void(bool)> callback, int timeout,
                                                   std::string echoServer) {
  return ProbeRoutine(std::move(callback), timeout, std::move(echoServer));
}
Routine CoroutineTemplate::ChangeColor(float time, platform::Graphic* graphic, Color to, Action onEnd,
                                       SettingsPtr settings) {
  return ColorFactory(time, graphic, to, std::move(onEnd), std::move(settings))();
}
Routine CoroutineTemplate::MoveTo(Transform* transform, Vec3 target, float time, Axis scaleAxes, Space space,
                                  Action onEnd, SettingsPtr settings) {
  return MoveFactory(transform, target, time, scaleAxes, space, std::move(onEnd), std::move(settings))();
}
Routine CoroutineTemplate::ScaleTo(Transform* transform, Vec3 target, float time, Axis scaleAxes, Action onEnd,
                                   SettingsPtr settings) {
  return ScaleFactory(transform, target, time, scaleAxes, std::move(onEnd), std::move(settings))();
}
// `target` holds absolute angles here. The Rotate overloads that return items add their value to
// the current angles instead; RotateTo is the item form that matches this one.
Routine CoroutineTemplate::Rotate(Transform* transform, Vec3 target, float time, Axis scaleAxes, Space space,
                                  Action onEnd, SettingsPtr settings) {
  return RotateFactory(transform, target, time, scaleAxes, space, std::move(onEnd), std::move(settings))();
}

// ---- value tweens ----
CoroutineTemplate::Item CoroutineTemplate::LerpCoroutine(Component* c, float time, ValueAction<float> action,
                                                         Action onEnd, SettingsPtr settings) {
  // An empty action is accepted in this form and simply not called, whereas the ranged forms below
  // throw on their first step without one.
  return Run(c, FloatProgress(time, std::move(action), std::move(onEnd), std::move(settings)));
}
CoroutineTemplate::Item CoroutineTemplate::LerpCoroutine(Component* c, float time, float from, float to,
                                                         ValueAction<float> action, Action onEnd,
                                                         SettingsPtr settings) {
  return Run(c, FloatTween(time, from, to, std::move(action), std::move(onEnd), std::move(settings)));
}
CoroutineTemplate::Item CoroutineTemplate::LerpCoroutine(Component* c, float time, Color from, Color to,
                                                         ValueAction<Color> action, Action onEnd,
                                                         SettingsPtr settings) {
  return Run(c, ColorTween(time, from, to, std::move(action), std::move(onEnd), std::move(settings)));
}
CoroutineTemplate::Item CoroutineTemplate::LerpCoroutine(Component* c, float time, Vec2 from, Vec2 to,
                                                         ValueAction<Vec2> action, Action onEnd,
                                                         SettingsPtr settings) {
  return Run(c, Vec2Tween(time, from, to, std::move(action), std::move(onEnd), std::move(settings)));
}
CoroutineTemplate::Item CoroutineTemplate::LerpCoroutine(Component* c, float time, Vec3 from, Vec3 to,
                                                         ValueAction<Vec3> action, Action onEnd,
                                                         SettingsPtr settings) {
  return Run(c, Vec3Tween(time, from, to, std::move(action), std::move(onEnd), std::move(settings)));
}
// The blend takes the shorter way round, so a turn of more than 180 degrees between `from` and
// `to` cannot be expressed; the RotateTo forms work on plain angles and can do it.
CoroutineTemplate::Item CoroutineTemplate::LerpCoroutine(Component* c, float time, Quat from, Quat to,
                                                         ValueAction<Quat> action, Action onEnd,
                                                         SettingsPtr settings) {
  return Run(c, QuatTween(time, from, to, std::move(action), std::move(onEnd), std::move(settings)));
}
CoroutineTemplate::ChainItem CoroutineTemplate::LerpCoroutine(Component* c, bool head, float time,
                                                              ValueAction<float> action, Action onEnd,
                                                              SettingsPtr settings) {
  return Chain(c, head, FloatProgress(time, std::move(action), std::move(onEnd), std::move(settings)));
}
// The range is fixed when the link is made. For a link to go on from the one before, pass that
// one's end as `from`: 0 to 5, then 5 to 8.
CoroutineTemplate::ChainItem CoroutineTemplate::LerpCoroutine(Component* c, bool head, float time, float from,
                                                              float to, ValueAction<float> action, Action onEnd,
                                                              SettingsPtr settings) {
  return Chain(c, head, FloatTween(time, from, to, std::move(action), std::move(onEnd), std::move(settings)));
}
CoroutineTemplate::ChainItem CoroutineTemplate::LerpCoroutine(Component* c, bool head, float time, Color from,
                                                              Color to, ValueAction<Color> action, Action onEnd,
                                                              SettingsPtr settings) {
  return Chain(c, head, ColorTween(time, from, to, std::move(action), std::move(onEnd), std::move(settings)));
}
CoroutineTemplate::ChainItem CoroutineTemplate::LerpCoroutine(Component* c, bool head, float time, Vec2 from,
                                                              Vec2 to, ValueAction<Vec2> action, Action onEnd,
                                                              SettingsPtr settings) {
  return Chain(c, head, Vec2Tween(time, from, to, std::move(action), std::move(onEnd), std::move(settings)));
}
CoroutineTemplate::ChainItem CoroutineTemplate::LerpCoroutine(Component* c, bool head, float time, Vec3 from,
                                                              Vec3 to, ValueAction<Vec3> action, Action onEnd,
                                                              SettingsPtr settings) {
  return Chain(c, head, Vec3Tween(time, from, to, std::move(action), std::move(onEnd), std::move(settings)));
}
CoroutineTemplate::ChainItem CoroutineTemplate::LerpCoroutine(Component* c, bool head, float time, Quat from,
                                                              Quat to, ValueAction<Quat> action, Action onEnd,
                                                              SettingsPtr settings) {
  return Chain(c, head, QuatTween(time, from, to, std::move(action), std::move(onEnd), std::move(settings)));
}

// ---- waits and repeats ----
CoroutineTemplate::Item CoroutineTemplate::WaitAndDoCoroutine(Component* c, float time, Action action) {
  // The lambda holds copies of the arguments and passes the action on by copy, so each Start() of
  // the item gets a complete routine again. Moving the action out would leave a second run without
  // one. The [=] lambdas below follow the same rule.
  return Run(c, [=] { return WaitAndDoRoutine(time, action); });
}
CoroutineTemplate::ChainItem CoroutineTemplate::WaitAndDoCoroutine(Component* c, float time, Action action,
                                                                   bool head) {
  return Chain(c, head, [=] { return WaitAndDoRoutine(time, action); });
}
CoroutineTemplate::Item CoroutineTemplate::DoAfterNextFrameCoroutine(Component* c, Action action) {
  return DoAfterFewFramesCoroutine(c, std::move(action), 1);
}
CoroutineTemplate::ChainItem CoroutineTemplate::DoAfterNextFrameCoroutine(Component* c, Action action, bool head) {
  return DoAfterFewFramesCoroutine(c, std::move(action), 1, head);
}
CoroutineTemplate::Item CoroutineTemplate::DoAfterFewFramesCoroutine(Component* c, Action action, int frames) {
  return Run(c, [=] { return FramesRoutine(action, frames); });
}
CoroutineTemplate::ChainItem CoroutineTemplate::DoAfterFewFramesCoroutine(Component* c, Action action, int frames,
                                                                          bool head) {
  return Chain(c, head, [=] { return FramesRoutine(action, frames); });
}
CoroutineTemplate::Item CoroutineTemplate::DoAfterNextFixedFrameCoroutine(Component* c, Action action) {
  return DoAfterFewFixedFramesCoroutine(c, std::move(action), 1);
}
CoroutineTemplate::ChainItem CoroutineTemplate::DoAfterNextFixedFrameCoroutine(Component* c, Action action,
                                                                               bool head) {
  return DoAfterFewFixedFramesCoroutine(c, std::move(action), 1, head);
}
CoroutineTemplate::Item CoroutineTemplate::DoAfterFewFixedFramesCoroutine(Component* c, Action action, int frames) {
  return Run(c, [=] { return FixedFramesRoutine(action, frames); });
}
CoroutineTemplate::ChainItem CoroutineTemplate::DoAfterFewFixedFramesCoroutine(Component* c, Action action,
                                                                               int frames, bool head) {
  return Chain(c, head, [=] { return FixedFramesRoutine(action, frames); });
}
CoroutineTemplate::Item CoroutineTemplate::RepeatCoroutine(Component* c, int repetitions, float interval,
                                                           IndexAction action, Action onEnd) {
  return Run(c, [=] { return CountedRepeat(repetitions, interval, action, onEnd); });
}
CoroutineTemplate::Item CoroutineTemplate::RepeatCoroutine(Component* c, int repetitions, Vec2 interval,
                                                           IndexAction action, Action onEnd) {
  return Run(c, [=] { return CountedRandomRepeat(repetitions, interval, action, onEnd); });
}
CoroutineTemplate::Item CoroutineTemplate::RepeatCoroutine(Component* c, float interval, IndexAction action) {
  return Run(c, [=] { return EndlessRepeat(interval, action); });
}
CoroutineTemplate::Item CoroutineTemplate::RepeatCoroutine(Component* c, Vec2 interval, IndexAction action) {
  return Run(c, [=] { return EndlessRandomRepeat(interval, action); });
}
CoroutineTemplate::ChainItem CoroutineTemplate::RepeatCoroutine(Component* c, bool head, int repetitions,
                                                                float interval, IndexAction action, Action onEnd) {
  return Chain(c, head, [=] { return CountedRepeat(repetitions, interval, action, onEnd); });
}
CoroutineTemplate::ChainItem CoroutineTemplate::RepeatCoroutine(Component* c, bool head, int repetitions,
                                                                Vec2 interval, IndexAction action, Action onEnd) {
  return Chain(c, head, [=] { return CountedRandomRepeat(repetitions, interval, action, onEnd); });
}
// A link placed after an endless repeat is not reached, because ChainRoutine starts the successor
// only when the item's own routine has ended.
CoroutineTemplate::ChainItem CoroutineTemplate::RepeatCoroutine(Component* c, bool head, float interval,
                                                                IndexAction action) {
  return Chain(c, head, [=] { return EndlessRepeat(interval, action); });
}
CoroutineTemplate::ChainItem CoroutineTemplate::RepeatCoroutine(Component* c, bool head, Vec2 interval,
                                                                IndexAction action) {
  return Chain(c, head, [=] { return EndlessRandomRepeat(interval, action); });
}

// ---- probe ----
CoroutineTemplate::Item CoroutineTemplate::CheckInternetConnection(Component* c, std::function<void(bool)> callback,
                                                                   int timeout, std::string echoServer) {
  return Run(c, [=] { return ProbeRoutine(callback, timeout, echoServer); });
}
// The next link starts after the callback has returned, whether the result was true or false; only
// the callback learns the outcome.
CoroutineTemplate::ChainItem CoroutineTemplate::CheckInternetConnection(Component* c, bool head,
                                                                        std::function<void(bool)> callback,
                                                                        int timeout, std::string echoServer) {
  return Chain(c, head, [=] { return ProbeRoutine(callback, timeout, echoServer); });
}

// ---- colour ----
CoroutineTemplate::Item CoroutineTemplate::ChangeColor(Component* c, float time, platform::Graphic* graphic, Color to,
                                                       Action onEnd, SettingsPtr settings) {
  return Run(c, ColorFactory(time, graphic, to, std::move(onEnd), std::move(settings)));
}
CoroutineTemplate::ChainItem CoroutineTemplate::ChangeColor(Component* c, bool head, float time,
                                                            platform::Graphic* graphic, Color to, Action onEnd,
                                                            SettingsPtr settings) {
  return Chain(c, head, ColorFactory(time, graphic, to, std::move(onEnd), std::move(settings)));
}
CoroutineTemplate::Item CoroutineTemplate::ChangeAlpha(Component* c, float time, platform::Graphic* graphic, float to,
                                                       Action onEnd, SettingsPtr settings) {
  return Run(c, AlphaFactory(time, graphic, to, std::move(onEnd), std::move(settings)));
}
CoroutineTemplate::ChainItem CoroutineTemplate::ChangeAlpha(Component* c, bool head, float time,
                                                            platform::Graphic* graphic, float to, Action onEnd,
                                                            SettingsPtr settings) {
  return Chain(c, head, AlphaFactory(time, graphic, to, std::move(onEnd), std::move(settings)));
}

// ---- transforms ----
CoroutineTemplate::Item CoroutineTemplate::MoveTo(Component* c, Vec3 target, float time, Axis axis, Space space,
                                                  Action onEnd, SettingsPtr settings) {
  return Run(c, MoveFactory(OwnTransform(c), target, time, axis, space, std::move(onEnd), std::move(settings)));
}
CoroutineTemplate::Item CoroutineTemplate::MoveTo(Component* c, Transform* transform, Vec3 target, float time,
                                                  Axis axis, Space space, Action onEnd, SettingsPtr settings) {
  return Run(c, MoveFactory(transform, target, time, axis, space, std::move(onEnd), std::move(settings)));
}
CoroutineTemplate::Item CoroutineTemplate::MoveTo(Component* c, float time, float x, float y, float z, Axis axis,
                                                  Space space, Action onEnd, SettingsPtr settings) {
  // The three numbers are an offset from the current position, measured in `space`. At (2, 0, 0)
  // an offset of (3, 1, 0) gives the target (5, 1, 0), and with Axis::X only x travels, from 2 to
  // 5.
  Transform* t = OwnTransform(c);
  return Run(c, MoveFactory(t, ReadPosition(*t, space) + Vec3(x, y, z), time, axis, space, std::move(onEnd),
                            std::move(settings)));
}
CoroutineTemplate::Item CoroutineTemplate::MoveTo(Component* c, float time, Transform* transform, float x, float y,
                                                  float z, Axis axis, Space space, Action onEnd,
                                                  SettingsPtr settings) {
  Transform* t = RequiredTransform(transform);
  return Run(c, MoveFactory(t, ReadPosition(*t, space) + Vec3(x, y, z), time, axis, space, std::move(onEnd),
                            std::move(settings)));
}
CoroutineTemplate::ChainItem CoroutineTemplate::MoveTo(Component* c, bool head, Vec3 target, float time, Axis axis,
                                                       Space space, Action onEnd, SettingsPtr settings) {
  return Chain(c, head,
               MoveFactory(OwnTransform(c), target, time, axis, space, std::move(onEnd), std::move(settings)));
}
CoroutineTemplate::ChainItem CoroutineTemplate::MoveTo(Component* c, bool head, Transform* transform, Vec3 target,
                                                       float time, Axis axis, Space space, Action onEnd,
                                                       SettingsPtr settings) {
  return Chain(c, head, MoveFactory(transform, target, time, axis, space, std::move(onEnd), std::move(settings)));
}
CoroutineTemplate::ChainItem CoroutineTemplate::MoveTo(Component* c, bool head, float time, float x, float y,
                                                       float z, Axis axis, Space space, Action onEnd,
                                                       SettingsPtr settings) {
  // The offset counts from the position at build time, before earlier links have moved the
  // transform. Two links of +3 in x, both built at x = 0, each run from 0 to 3.
  Transform* t = OwnTransform(c);
  return Chain(c, head,
               MoveFactory(t, ReadPosition(*t, space) + Vec3(x, y, z), time, axis, space, std::move(onEnd),
                           std::move(settings)));
}
CoroutineTemplate::ChainItem CoroutineTemplate::MoveTo(Component* c, bool head, float time, Transform* transform,
                                                       float x, float y, float z, Axis axis, Space space,
                                                       Action onEnd, SettingsPtr settings) {
  Transform* t = RequiredTransform(transform);
  return Chain(c, head,
               MoveFactory(t, ReadPosition(*t, space) + Vec3(x, y, z), time, axis, space, std::move(onEnd),
                           std::move(settings)));
}

// `target` is the final local scale and not a factor: (2, 2, 2) on an object already at that scale
// changes nothing.
CoroutineTemplate::Item CoroutineTemplate::ScaleTo(Component* c, Vec3 target, float time, Axis axis, Action onEnd,
                                                   SettingsPtr settings) {
  return Run(c, ScaleFactory(OwnTransform(c), target, time, axis, std::move(onEnd), std::move(settings)));
}
CoroutineTemplate::Item CoroutineTemplate::ScaleTo(Component* c, Transform* transform, Vec3 target, float time,
                                                   Axis axis, Action onEnd, SettingsPtr settings) {
  return Run(c, ScaleFactory(transform, target, time, axis, std::move(onEnd), std::move(settings)));
}
CoroutineTemplate::ChainItem CoroutineTemplate::ScaleTo(Component* c, bool head, Vec3 target, float time, Axis axis,
                                                        Action onEnd, SettingsPtr settings) {
  return Chain(c, head, ScaleFactory(OwnTransform(c), target, time, axis, std::move(onEnd), std::move(settings)));
}
CoroutineTemplate::ChainItem CoroutineTemplate::ScaleTo(Component* c, bool head, Transform* transform, Vec3 target,
                                                        float time, Axis axis, Action onEnd, SettingsPtr settings) {
  return Chain(c, head, ScaleFactory(transform, target, time, axis, std::move(onEnd), std::move(settings)));
}

// The target angles are absolute; to turn by an amount use Rotate. With a reported angle of 90, a
// target of 450 makes one full turn upward, as the difference of 360 is kept.
CoroutineTemplate::Item CoroutineTemplate::RotateTo(Component* c, float time, Vec3 target, Axis axis, Space space,
                                                    Action onEnd, SettingsPtr settings) {
  return Run(c, RotateFactory(OwnTransform(c), target, time, axis, space, std::move(onEnd), std::move(settings)));
}
CoroutineTemplate::Item CoroutineTemplate::RotateTo(Component* c, float time, Transform* transform, Vec3 target,
                                                    Axis axis, Space space, Action onEnd, SettingsPtr settings) {
  return Run(c, RotateFactory(transform, target, time, axis, space, std::move(onEnd), std::move(settings)));
}
CoroutineTemplate::ChainItem CoroutineTemplate::RotateTo(Component* c, bool head, float time, Vec3 target,
                                                         Axis axis, Space space, Action onEnd,
                                                         SettingsPtr settings) {
  return Chain(c, head,
               RotateFactory(OwnTransform(c), target, time, axis, space, std::move(onEnd), std::move(settings)));
}
CoroutineTemplate::ChainItem CoroutineTemplate::RotateTo(Component* c, bool head, float time, Transform* transform,
                                                         Vec3 target, Axis axis, Space space, Action onEnd,
                                                         SettingsPtr settings) {
  return Chain(c, head, RotateFactory(transform, target, time, axis, space, std::move(onEnd), std::move(settings)));
}

CoroutineTemplate::Item CoroutineTemplate::Rotate(Component* c, float time, Vec3 value, Axis axis, Space space,
                                                  Action onEnd, SettingsPtr settings) {
  return Rotate(c, time, OwnTransform(c), value, axis, space, std::move(onEnd), std::move(settings));
}
CoroutineTemplate::Item CoroutineTemplate::Rotate(Component* c, float time, Transform* transform, Vec3 value,
                                                  Axis axis, Space space, Action onEnd, SettingsPtr settings) {
  Transform* t = RequiredTransform(transform);
  // The sum is not wrapped: at 300 a value of 120 gives a target of 420, so the turn goes 120
  // degrees upward. Wrapped to 60, the same blend would turn 240 degrees back.
  return Run(c, RotateFactory(t, ReadAngles(*t, space) + value, time, axis, space, std::move(onEnd),
                              std::move(settings)));
}
CoroutineTemplate::Item CoroutineTemplate::Rotate(Component* c, float time, float x, float y, float z, Axis axis,
                                                  Space space, Action onEnd, SettingsPtr settings) {
  return Rotate(c, time, OwnTransform(c), Vec3(x, y, z), axis, space, std::move(onEnd), std::move(settings));
}
CoroutineTemplate::Item CoroutineTemplate::Rotate(Component* c, float time, Transform* transform, float x, float y,
                                                  float z, Axis axis, Space space, Action onEnd,
                                                  SettingsPtr settings) {
  return Rotate(c, time, transform, Vec3(x, y, z), axis, space, std::move(onEnd), std::move(settings));
}
CoroutineTemplate::ChainItem CoroutineTemplate::Rotate(Component* c, bool head, float time, Vec3 value, Axis axis,
                                                       Space space, Action onEnd, SettingsPtr settings) {
  return Rotate(c, head, time, OwnTransform(c), value, axis, space, std::move(onEnd), std::move(settings));
}
CoroutineTemplate::ChainItem CoroutineTemplate::Rotate(Component* c, bool head, float time, Transform* transform,
                                                       Vec3 value, Axis axis, Space space, Action onEnd,
                                                       SettingsPtr settings) {
  // The target is worked out from the angles at build time, so two links of +90 built together at
  // 0 both aim at 90.
  Transform* t = RequiredTransform(transform);
  return Chain(c, head,
               RotateFactory(t, ReadAngles(*t, space) + value, time, axis, space, std::move(onEnd),
                             std::move(settings)));
}
CoroutineTemplate::ChainItem CoroutineTemplate::Rotate(Component* c, bool head, float time, float x, float y,
                                                       float z, Axis axis, Space space, Action onEnd,
                                                       SettingsPtr settings) {
  return Rotate(c, head, time, OwnTransform(c), Vec3(x, y, z), axis, space, std::move(onEnd), std::move(settings));
}
CoroutineTemplate::ChainItem CoroutineTemplate::Rotate(Component* c, bool head, float time, Transform* transform,
                                                       float x, float y, float z, Axis axis, Space space,
                                                       Action onEnd, SettingsPtr settings) {
  return Rotate(c, head, time, transform, Vec3(x, y, z), axis, space, std::move(onEnd), std::move(settings));
}
