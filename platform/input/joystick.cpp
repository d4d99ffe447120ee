/*
 * Turns pointer, keys and gamepad into one direction of length at most 1. Each Update takes the
 * first source that applies: scripted values, then a pointer drag, then keys, then the gamepad
 * stick. Awake makes the newest joystick the shared instance.
 */
#include "platform/input/joystick.h"

#include "platform/input/input.h"
#include "platform/core/screen.h"

namespace platform {

namespace {
Ref<Joystick> g_instance;
std::function<bool(const Vec2&)>& Filter() {
  static std::function<bool(const Vec2&)> f;
  return f;
}
Vec2 ClampLength(Vec2 v) {
  const float l = glm::length(v);
  return l > 1.f ? v / l : v;
}
Vec2 KeyDirection() {
  Vec2 d{0, 0};
  if (Input::GetKey("d") || Input::GetKey("right")) d.x += 1;
  if (Input::GetKey("a") || Input::GetKey("left")) d.x -= 1;
  if (Input::GetKey("w") || Input::GetKey("up")) d.y += 1;
  if (Input::GetKey("s") || Input::GetKey("down")) d.y -= 1;
  // Opposite keys cancel out; right and up together give (1, 1), shortened to about (0.71, 0.71).
  return ClampLength(d);
}
}  // namespace

Joystick* Joystick::instance() { return g_instance.get(); }
void Joystick::SetPressFilter(std::function<bool(const Vec2&)> f) { Filter() = std::move(f); }
const std::function<bool(const Vec2&)>& Joystick::pressFilter() { return Filter(); }

float Joystick::radiusPixels() const {
  // A _radius of 160 gives 80 pixels on a 960-pixel-high screen. The floor of 1 keeps Update from
  // dividing by zero.
  const float r = _radius * static_cast<float>(Screen::height()) / 1920.f;
  return r > 1.f ? r : 1.f;
}

void Joystick::SetScripted(const Vec2& direction, bool dragging) {
  scripted_ = true;
  scriptedDirection_ = ClampLength(direction);
  scriptedDragging_ = dragging;
}
void Joystick::ClearScripted() {
  scripted_ = false;
  Release();
}

void Joystick::Awake() { g_instance = Ref<Joystick>(this); }
void Joystick::OnDestroy() {
  // A newer joystick may have taken the slot, and it must stay registered.
  if (g_instance.raw() == this) g_instance.reset();
}
void Joystick::OnDisable() { Release(); }

void Joystick::Release() {
  touch_ = false;
  dragging_ = false;
  direction_ = Vec2(0);
}

void Joystick::Update() {
  if (scripted_) {
    direction_ = scriptedDirection_;
    dragging_ = scriptedDragging_;
    // A finger still down when the script ends does not resume its drag; that takes a new press.
    touch_ = false;
    return;
  }
  const Vec2 p = Input::pointerPosition();
  // The filter is tested for being set first, as calling an empty std::function throws.
  if (Input::GetPointerDown() && !(Filter() && Filter()(p))) {
    touch_ = true;
    center_ = knob_ = p;
  }
  if (touch_ && (!Input::GetPointer() || Input::GetPointerUp())) touch_ = false;
  if (touch_) {
    const float r = radiusPixels();
    Vec2 off = p - center_;
    const float len = glm::length(off);
    // With a radius of 80, a pull of 100 pixels is cut to 80 and gives length 1; a pull of 40
    // gives 0.5.
    if (len > r) off *= r / len;
    knob_ = center_ + off;
    direction_ = ClampLength(off / r);
    dragging_ = true;
    return;
  }
  Vec2 d = KeyDirection();
  if (d == Vec2(0)) d = ClampLength(Input::gamepadStick());
  direction_ = d;
  dragging_ = d != Vec2(0);
}

}  // namespace platform
