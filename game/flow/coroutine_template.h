/*
 * Declares static functions that run actions after a wait, on repeat or along a tween, and that
 * probe the network. Most operations come in up to three forms: a bare routine, a started item and
 * a chain item. Overload resolution alone tells these apart, so argument types and order carry
 * meaning, and a misplaced bool can pick another overload. Tweens take an optional Settings for
 * their timing and curve, and those on a transform narrow their effect with Axis, which Mask turns
 * into a choice per component. The one piece of static data is defaultEchoServer.
 */
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "game/flow/coroutine_item.h"
#include "platform/core/math.h"
#include "platform/curve/curve.h"
#include "platform/runtime/transform.h"
#include "platform/ui/graphic.h"

// Which coordinates a position or rotation tween drives.
enum class Space : int32_t { World = 0, Local = 1 };

// Timed actions and tweens. Builders return a routine (not started); runners take the
// component first, start at once and return the handle; chain runners return a chain item,
// started when it is the head of a chain, otherwise idle until another item's Then.
class CoroutineTemplate {
 public:
  using Curve = std::shared_ptr<platform::Curve>;
  using Item = std::shared_ptr<CoroutineItem>;
  using ChainItem = std::shared_ptr<CoroutineChainItem>;
  using Action = std::function<void()>;
  using IndexAction = std::function<void(int)>;
  // The callback gets the value by copy, so altering its parameter has no effect on the tween. V
  // follows the from and to types of the overload: Vec3 ends need a callback that accepts a Vec3.
  template <class V>
  using ValueAction = std::function<void(V)>;

  // The values are plain numbers and not bit flags, so they must not be combined with |. On the
  // underlying numbers X | Y is 0 | 1 = 1, which is Y, while XY is 3.
  enum class Axis : int32_t { X = 0, Y = 1, Z = 2, XY = 3, XZ = 4, YZ = 5, ALL = 6 };

  // Options of a tween. Held by pointer, so a caller may change them while the tween runs.
  class Settings {
   public:
    // Note the order: the curve comes before ignoreTimeScale. A null curve becomes linear.
    explicit Settings(bool invokeOnceBeforeDelay = false, float delay = 0, bool pingPong = false, bool repeat = false,
                      float interval = 0, Curve curve = nullptr, bool ignoreTimeScale = false,
                      bool useFixedDelta = false);
    // One Settings passed to two tweens is shared by both, so changing a flag for one changes it
    // for the other; give each its own object when they must differ.
    bool invokeOnceBeforeDelay;
    float delay;
    bool pingPong;
    bool repeat;
    // The constructor is positional, so reaching this option means spelling out the four before
    // it: Settings(false, 0, false, true, 2) turns repeat on and sets an interval of 2.
    float interval;
    // In the constructor this follows the curve, so a linear tween that sets it still has to fill
    // the curve's place: Settings(false, 0, false, false, 0, nullptr, true).
    bool ignoreTimeScale;
    bool useFixedDelta;
    // Declared last although the constructor takes it sixth. Members are initialised in
    // declaration order, so an initialiser for the curve runs after those of the flags above. The
    // pointer is shared, so altering a curve used by several Settings alters it for all of them.
    Curve curve;
  };
  using SettingsPtr = std::shared_ptr<Settings>;

  // A new curve on every read.
  static Curve LinearCurve();
  static Curve EaseInOutCurve();

  // Where the connection probe asks when no address is given.
  static inline std::string defaultEchoServer = "https://www.wikipedia.org/";

  // ---- builders ----
  static platform::Routine Base(float time, ValueAction<float> action, Action onEnd = nullptr,
                                SettingsPtr settings = nullptr);
  // Giving two ends after the time picks this form: Base(2.f, action) hands the callback a float
  // with no ends named, whereas Base(2.f, 10.f, 20.f, action) names the ends 10 and 20.
  static platform::Routine Base(float time, float from, float to, ValueAction<float> action, Action onEnd = nullptr,
                                SettingsPtr settings = nullptr);
  static platform::Routine Base(float time, platform::Color from, platform::Color to,
                                ValueAction<platform::Color> action, Action onEnd = nullptr,
                                SettingsPtr settings = nullptr);
  static platform::Routine Base(float time, platform::Vec2 from, platform::Vec2 to, ValueAction<platform::Vec2> action,
                                Action onEnd = nullptr, SettingsPtr settings = nullptr);
  static platform::Routine Base(float time, platform::Vec3 from, platform::Vec3 to, ValueAction<platform::Vec3> action,
                                Action onEnd = nullptr, SettingsPtr settings = nullptr);
  static platform::Routine Base(float time, platform::Quat from, platform::Quat to, ValueAction<platform::Quat> action,
                                Action onEnd = nullptr, SettingsPtr settings = nullptr);
  static platform::Routine WaitAndDo(float time, Action action);
  static platform::Routine DoAfterNextFrame(Action action, int frames = 1);
  static platform::Routine DoAfterNextFixedFrame(Action action, int frames = 1);
  static platform::Routine Repeat(int repetitions, float interval, IndexAction action, Action onEnd = nullptr);
  static platform::Routine Repeat(int repetitions, platform::Vec2 interval, IndexAction action, Action onEnd = nullptr);
  // There is no count here and therefore no onEnd. The number of arguments decides the meaning:
  // Repeat(3, action) lands here with an interval of 3, not three repetitions; a counted repeat
  // needs Repeat(3, 0.5f, action).
  static platform::Routine Repeat(float interval, IndexAction action);
  static platform::Routine Repeat(platform::Vec2 interval, IndexAction action);
  // The default address is read at each call that omits it, so assigning defaultEchoServer affects
  // later calls, while a routine already built has the string it was passed by value. The callback
  // carries the result as a bool, and there is no separate onEnd.
  static platform::Routine CheckInternetConnection(std::function<void(bool)> callback, int timeout = 5,
                                                   std::string echoServer = defaultEchoServer);
  // The graphic takes the place of the from colour and value callback of the colour Base. It is a
  // raw pointer, which keeps nothing alive, so the caller must mind its lifetime while the routine
  // runs.
  static platform::Routine ChangeColor(float time, platform::Graphic* graphic, platform::Color to,
                                       Action onEnd = nullptr, SettingsPtr settings = nullptr);
  // The parameter scaleAxes selects the axes to move, the same role that axis has in the runners.
  // A target of (5, 9, 2) with Axis::XZ drives x towards 5 and z towards 2, and the 9 is not used.
  static platform::Routine MoveTo(platform::Transform* transform, platform::Vec3 target, float time,
                                  Axis scaleAxes = Axis::ALL, Space space = Space::World, Action onEnd = nullptr,
                                  SettingsPtr settings = nullptr);
  static platform::Routine ScaleTo(platform::Transform* transform, platform::Vec3 target, float time,
                                   Axis scaleAxes = Axis::ALL, Action onEnd = nullptr, SettingsPtr settings = nullptr);
  // Absolute target angles.
  static platform::Routine Rotate(platform::Transform* transform, platform::Vec3 target, float time,
                                  Axis scaleAxes = Axis::ALL, Space space = Space::World, Action onEnd = nullptr,
                                  SettingsPtr settings = nullptr);

  // ---- value tweens ----
  static Item LerpCoroutine(platform::Component* component, float time, ValueAction<float> action,
                            Action onEnd = nullptr, SettingsPtr settings = nullptr);
  // The arguments after the component match those of the Base overload with the same ends. This
  // call starts the tween, so anything the callback uses must be ready beforehand.
  static Item LerpCoroutine(platform::Component* component, float time, float from, float to,
                            ValueAction<float> action, Action onEnd = nullptr, SettingsPtr settings = nullptr);
  static Item LerpCoroutine(platform::Component* component, float time, platform::Color from, platform::Color to,
                            ValueAction<platform::Color> action, Action onEnd = nullptr,
                            SettingsPtr settings = nullptr);
  static Item LerpCoroutine(platform::Component* component, float time, platform::Vec2 from, platform::Vec2 to,
                            ValueAction<platform::Vec2> action, Action onEnd = nullptr,
                            SettingsPtr settings = nullptr);
  static Item LerpCoroutine(platform::Component* component, float time, platform::Vec3 from, platform::Vec3 to,
                            ValueAction<platform::Vec3> action, Action onEnd = nullptr,
                            SettingsPtr settings = nullptr);
  static Item LerpCoroutine(platform::Component* component, float time, platform::Quat from, platform::Quat to,
                            ValueAction<platform::Quat> action, Action onEnd = nullptr,
                            SettingsPtr settings = nullptr);
  // The flag sits directly after the component, and its presence is what selects the chain form.
  // Pass true just for the first link and false for the later ones, which then wait for Then.
  static ChainItem LerpCoroutine(platform::Component* component, bool chainHead, float time,
                                 ValueAction<float> action, Action onEnd = nullptr, SettingsPtr settings = nullptr);
  static ChainItem LerpCoroutine(platform::Component* component, bool chainHead, float time, float from, float to,
                                 ValueAction<float> action, Action onEnd = nullptr, SettingsPtr settings = nullptr);
  static ChainItem LerpCoroutine(platform::Component* component, bool chainHead, float time, platform::Color from,
                                 platform::Color to, ValueAction<platform::Color> action, Action onEnd = nullptr,
                                 SettingsPtr settings = nullptr);
  static ChainItem LerpCoroutine(platform::Component* component, bool chainHead, float time, platform::Vec2 from,
                                 platform::Vec2 to, ValueAction<platform::Vec2> action, Action onEnd = nullptr,
                                 SettingsPtr settings = nullptr);
  static ChainItem LerpCoroutine(platform::Component* component, bool chainHead, float time, platform::Vec3 from,
                                 platform::Vec3 to, ValueAction<platform::Vec3> action, Action onEnd = nullptr,
                                 SettingsPtr settings = nullptr);
  static ChainItem LerpCoroutine(platform::Component* component, bool chainHead, float time, platform::Quat from,
                                 platform::Quat to, ValueAction<platform::Quat> action, Action onEnd = nullptr,
                                 SettingsPtr settings = nullptr);

  // ---- waits and repeats ----
  static Item WaitAndDoCoroutine(platform::Component* component, float time, Action action);
  // In the wait runners the chain flag is the last argument and is spelled chianHead, whereas the
  // tween runners have it second. Giving either value, even false, selects this overload and
  // returns a chain item.
  static ChainItem WaitAndDoCoroutine(platform::Component* component, float time, Action action, bool chianHead);
  static Item DoAfterNextFrameCoroutine(platform::Component* component, Action action);
  // The third argument is a flag and not a frame count: an int such as 3 converts silently to true
  // and makes a chain head. Use DoAfterFewFramesCoroutine to wait for 3 frames.
  static ChainItem DoAfterNextFrameCoroutine(platform::Component* component, Action action, bool chianHead);
  static Item DoAfterFewFramesCoroutine(platform::Component* component, Action action, int frames);
  // The count comes first, then the flag. Swapped arguments still compile, since int and bool
  // convert into each other: passing false, 4 would mean 0 frames and a chain head.
  static ChainItem DoAfterFewFramesCoroutine(platform::Component* component, Action action, int frames,
                                             bool chianHead);
  static Item DoAfterNextFixedFrameCoroutine(platform::Component* component, Action action);
  static ChainItem DoAfterNextFixedFrameCoroutine(platform::Component* component, Action action, bool chianHead);
  static Item DoAfterFewFixedFramesCoroutine(platform::Component* component, Action action, int frames);
  static ChainItem DoAfterFewFixedFramesCoroutine(platform::Component* component, Action action, int frames,
                                                  bool chianHead);
  static Item RepeatCoroutine(platform::Component* component, int repetitions, float interval, IndexAction action,
                              Action onEnd = nullptr);
  static Item RepeatCoroutine(platform::Component* component, int repetitions, platform::Vec2 interval,
                              IndexAction action, Action onEnd = nullptr);
  static Item RepeatCoroutine(platform::Component* component, float interval, IndexAction action);
  static Item RepeatCoroutine(platform::Component* component, platform::Vec2 interval, IndexAction action);
  static ChainItem RepeatCoroutine(platform::Component* component, bool chainHead, int repetitions, float interval,
                                   IndexAction action, Action onEnd = nullptr);
  static ChainItem RepeatCoroutine(platform::Component* component, bool chainHead, int repetitions,
                                   platform::Vec2 interval, IndexAction action, Action onEnd = nullptr);
  // Here true and 1 are not interchangeable. RepeatCoroutine(component, true, 0.5f, action)
  // matches this overload exactly and makes a chain head with no count; RepeatCoroutine(component,
  // 1, 0.5f, action) matches the counted one and makes an ordinary item with one repetition.
  static ChainItem RepeatCoroutine(platform::Component* component, bool chainHead, float interval,
                                   IndexAction action);
  static ChainItem RepeatCoroutine(platform::Component* component, bool chainHead, platform::Vec2 interval,
                                   IndexAction action);

  // ---- connection probe ----
  static Item CheckInternetConnection(platform::Component* component, std::function<void(bool)> callback,
                                      int timeout = 5, std::string echoServer = defaultEchoServer);
  static ChainItem CheckInternetConnection(platform::Component* component, bool chainHead,
                                           std::function<void(bool)> callback, int timeout = 5,
                                           std::string echoServer = defaultEchoServer);

  // ---- colour tweens ----
  static Item ChangeColor(platform::Component* component, float time, platform::Graphic* graphic, platform::Color to,
                          Action onEnd = nullptr, SettingsPtr settings = nullptr);
  static ChainItem ChangeColor(platform::Component* component, bool chainHead, float time,
                               platform::Graphic* graphic, platform::Color to, Action onEnd = nullptr,
                               SettingsPtr settings = nullptr);
  // The target is a single float in place of a colour. This operation has no builder form, so it
  // can only be had as an item or a chain item.
  static Item ChangeAlpha(platform::Component* component, float time, platform::Graphic* graphic, float to,
                          Action onEnd = nullptr, SettingsPtr settings = nullptr);
  static ChainItem ChangeAlpha(platform::Component* component, bool chainHead, float time,
                               platform::Graphic* graphic, float to, Action onEnd = nullptr,
                               SettingsPtr settings = nullptr);

  // ---- transform tweens ----
  static Item MoveTo(platform::Component* component, platform::Vec3 target, float time, Axis axis = Axis::ALL,
                     Space space = Space::World, Action onEnd = nullptr, SettingsPtr settings = nullptr);
  // With a transform given, the component runs the tween and the transform is what moves, so the
  // two can sit on different objects.
  static Item MoveTo(platform::Component* component, platform::Transform* transform, platform::Vec3 target,
                     float time, Axis axis = Axis::ALL, Space space = Space::World, Action onEnd = nullptr,
                     SettingsPtr settings = nullptr);
  // By an offset from the current position.
  static Item MoveTo(platform::Component* component, float time, float x = 0, float y = 0, float z = 0,
                     Axis axis = Axis::ALL, Space space = Space::World, Action onEnd = nullptr,
                     SettingsPtr settings = nullptr);
  // Time before transform marks the offset form; transform before time marks the absolute one.
  // Starting at x = 1, an x of 2 ends at 3 here, where a target with x = 2 ends at 2.
  static Item MoveTo(platform::Component* component, float time, platform::Transform* transform, float x = 0,
                     float y = 0, float z = 0, Axis axis = Axis::ALL, Space space = Space::World,
                     Action onEnd = nullptr, SettingsPtr settings = nullptr);
  static ChainItem MoveTo(platform::Component* component, bool chainHead, platform::Vec3 target, float time,
                          Axis axis = Axis::ALL, Space space = Space::World, Action onEnd = nullptr,
                          SettingsPtr settings = nullptr);
  static ChainItem MoveTo(platform::Component* component, bool chainHead, platform::Transform* transform,
                          platform::Vec3 target, float time, Axis axis = Axis::ALL, Space space = Space::World,
                          Action onEnd = nullptr, SettingsPtr settings = nullptr);
  // Pass a real bool and real floats, because the offset form without a flag also starts with
  // numbers. MoveTo(component, 1.f, 0.f, 2.f) is that one, with time 1 and a y offset of 2, while
  // MoveTo(component, true, 1.f, 2.f) is a chain head with time 1 and an x offset of 2.
  static ChainItem MoveTo(platform::Component* component, bool chainHead, float time, float x = 0, float y = 0,
                          float z = 0, Axis axis = Axis::ALL, Space space = Space::World, Action onEnd = nullptr,
                          SettingsPtr settings = nullptr);
  static ChainItem MoveTo(platform::Component* component, bool chainHead, float time, platform::Transform* transform,
                          float x = 0, float y = 0, float z = 0, Axis axis = Axis::ALL, Space space = Space::World,
                          Action onEnd = nullptr, SettingsPtr settings = nullptr);

  // The target precedes the time, as in the absolute MoveTo and unlike RotateTo, where the time
  // comes first.
  static Item ScaleTo(platform::Component* component, platform::Vec3 target, float time, Axis axis = Axis::ALL,
                      Action onEnd = nullptr, SettingsPtr settings = nullptr);
  static Item ScaleTo(platform::Component* component, platform::Transform* transform, platform::Vec3 target,
                      float time, Axis axis = Axis::ALL, Action onEnd = nullptr, SettingsPtr settings = nullptr);
  static ChainItem ScaleTo(platform::Component* component, bool chainHead, platform::Vec3 target, float time,
                           Axis axis = Axis::ALL, Action onEnd = nullptr, SettingsPtr settings = nullptr);
  static ChainItem ScaleTo(platform::Component* component, bool chainHead, platform::Transform* transform,
                           platform::Vec3 target, float time, Axis axis = Axis::ALL, Action onEnd = nullptr,
                           SettingsPtr settings = nullptr);

  // This is the runner that matches the Rotate builder: both take the angles to end at. Starting
  // from y = 30, a y of 90 ends at 90 here, but the Rotate runner below adds it and ends at 120.
  static Item RotateTo(platform::Component* component, float time, platform::Vec3 target, Axis axis = Axis::ALL,
                       Space space = Space::World, Action onEnd = nullptr, SettingsPtr settings = nullptr);
  static Item RotateTo(platform::Component* component, float time, platform::Transform* transform,
                       platform::Vec3 target, Axis axis = Axis::ALL, Space space = Space::World,
                       Action onEnd = nullptr, SettingsPtr settings = nullptr);
  static ChainItem RotateTo(platform::Component* component, bool chainHead, float time, platform::Vec3 target,
                            Axis axis = Axis::ALL, Space space = Space::World, Action onEnd = nullptr,
                            SettingsPtr settings = nullptr);
  static ChainItem RotateTo(platform::Component* component, bool chainHead, float time,
                            platform::Transform* transform, platform::Vec3 target, Axis axis = Axis::ALL,
                            Space space = Space::World, Action onEnd = nullptr, SettingsPtr settings = nullptr);

  // Turns by `value` from the current angles.
  static Item Rotate(platform::Component* component, float time, platform::Vec3 value, Axis axis = Axis::ALL,
                     Space space = Space::World, Action onEnd = nullptr, SettingsPtr settings = nullptr);
  static Item Rotate(platform::Component* component, float time, platform::Transform* transform,
                     platform::Vec3 value, Axis axis = Axis::ALL, Space space = Space::World, Action onEnd = nullptr,
                     SettingsPtr settings = nullptr);
  // The three angles have no defaults, unlike the offsets of MoveTo, so a turn in y alone is
  // written 0, 90, 0.
  static Item Rotate(platform::Component* component, float time, float x, float y, float z, Axis axis = Axis::ALL,
                     Space space = Space::World, Action onEnd = nullptr, SettingsPtr settings = nullptr);
  static Item Rotate(platform::Component* component, float time, platform::Transform* transform, float x, float y,
                     float z, Axis axis = Axis::ALL, Space space = Space::World, Action onEnd = nullptr,
                     SettingsPtr settings = nullptr);
  static ChainItem Rotate(platform::Component* component, bool chainHead, float time, platform::Vec3 value,
                          Axis axis = Axis::ALL, Space space = Space::World, Action onEnd = nullptr,
                          SettingsPtr settings = nullptr);
  static ChainItem Rotate(platform::Component* component, bool chainHead, float time, platform::Transform* transform,
                          platform::Vec3 value, Axis axis = Axis::ALL, Space space = Space::World,
                          Action onEnd = nullptr, SettingsPtr settings = nullptr);
  static ChainItem Rotate(platform::Component* component, bool chainHead, float time, float x, float y, float z,
                          Axis axis = Axis::ALL, Space space = Space::World, Action onEnd = nullptr,
                          SettingsPtr settings = nullptr);
  static ChainItem Rotate(platform::Component* component, bool chainHead, float time,
                          platform::Transform* transform, float x, float y, float z, Axis axis = Axis::ALL,
                          Space space = Space::World, Action onEnd = nullptr, SettingsPtr settings = nullptr);

  // Which components `axis` drives (x, y, z); none for a value outside the enumeration.
  static platform::Vec3 Mask(Axis axis, const platform::Vec3& tweened, const platform::Vec3& other);
};
