/*
 * Keeps all input in one static State that feeders write and game code reads. BeginFrame must run
 * before a frame's feeding: it clears the press and release edges but leaves held keys and the
 * pointer alone. The setters then find new edges by comparing the incoming value with the held
 * one.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <set>

#include "platform/core/exceptions.h"
#include "platform/core/screen.h"

namespace platform {

namespace {
struct State {
  bool down = false, pressed = false, released = false;
  Vec2 position{0, 0};
  std::set<std::string> keys, keysDown;
  Vec2 stick{0, 0};
  bool cursorVisible = true;
  Input::CursorImage cursor;
  uint64_t cursorVersion = 0;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

bool Input::GetPointerDown() { return S().pressed; }
bool Input::GetPointer() { return S().down; }
bool Input::GetPointerUp() { return S().released; }
Vec2 Input::pointerPosition() { return S().position; }
bool Input::GetKeyDown(const std::string& key) { return S().keysDown.count(key) != 0; }
bool Input::GetKey(const std::string& key) { return S().keys.count(key) != 0; }
Vec2 Input::gamepadStick() { return S().stick; }

bool Input::cursorVisible() { return S().cursorVisible; }
void Input::setCursorVisible(bool v) {
  if (S().cursorVisible == v) return;
  S().cursorVisible = v;
  ++S().cursorVersion;
}
void Input::SetCursorImage(CursorImage image) {
  // Negative sizes are refused first because the cast to size_t would turn them into huge numbers.
  // A 32 x 32 picture needs 1024 entries; 0 x 0 with no pixels passes.
  if (image.width < 0 || image.height < 0 ||
      image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
    throw ArgumentException("The cursor picture must hold width x height pixels.");
  S().cursor = std::move(image);
  ++S().cursorVersion;
}
const Input::CursorImage& Input::cursorImage() { return S().cursor; }
uint64_t Input::cursorVersion() { return S().cursorVersion; }

void Input::BeginFrame() {
  S().pressed = false;
  S().released = false;
  S().keysDown.clear();
}

void Input::SetPointer(bool down, const Vec2& position) {
  auto& s = S();
  // Edges are found before the held state is overwritten. A press and release within one frame
  // leave both flags set while down ends false.
  if (down && !s.down) s.pressed = true;
  if (!down && s.down) s.released = true;
  s.down = down;
  s.position = position;
}

void Input::SetKey(const std::string& key, bool down) {
  auto& s = S();
  // Only a key not yet held counts as pressed, so repeated down events give no second edge.
  if (down && !s.keys.count(key)) s.keysDown.insert(key);
  if (down)
    s.keys.insert(key);
  else
    s.keys.erase(key);
}

void Input::SetGamepadStick(const Vec2& stick) {
  Vec2 v = glm::clamp(stick, Vec2(-1), Vec2(1));
  // Worn sticks rest a little off centre.
  if (glm::length(v) < 0.15f) v = Vec2(0);
  S().stick = v;
}

void Input::Apply(const InputState& st) {
  SetPointer(st.pointerDown, st.pointer);
  std::set<std::string> want(st.keys.begin(), st.keys.end());
  // Iterates over a copy, since SetKey erases from the held set during the loop.
  for (auto held : std::set<std::string>(S().keys))
    if (!want.count(held)) SetKey(held, false);
  for (auto& k : want) SetKey(k, true);
  SetGamepadStick(st.gamepadStick);
}

InputState Input::Capture() {
  InputState st;
  st.pointerDown = S().down;
  st.pointer = S().position;
  st.keys.assign(S().keys.begin(), S().keys.end());
  st.gamepadStick = S().stick;
  return st;
}

Input::Edges Input::CaptureEdges() {
  Edges e;
  e.pointerPressed = S().pressed;
  e.pointerReleased = S().released;
  e.keysPressed.assign(S().keysDown.begin(), S().keysDown.end());
  return e;
}

void Input::AddEdges(const Edges& e) {
  auto& s = S();
  s.pressed = s.pressed || e.pointerPressed;
  s.released = s.released || e.pointerReleased;
  s.keysDown.insert(e.keysPressed.begin(), e.keysPressed.end());
}

void Input::Reset() {
  // Saved before the state is replaced so the count never runs backwards: 4 becomes 5, not 1.
  const uint64_t version = S().cursorVersion;
  S() = State{};
  // A reset cursor is still news to the window layer.
  S().cursorVersion = version + 1;
}

}  // namespace platform
