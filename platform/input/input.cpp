#include "platform/input/input.h"

#include <set>

namespace platform {

namespace {
struct State {
  bool down = false, pressed = false, released = false;
  Vec2 position{0, 0};
  std::set<std::string> keys, keysDown;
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

void Input::BeginFrame() {
  S().pressed = false;
  S().released = false;
  S().keysDown.clear();
}

void Input::SetPointer(bool down, const Vec2& position) {
  auto& s = S();
  if (down && !s.down) s.pressed = true;
  if (!down && s.down) s.released = true;
  s.down = down;
  s.position = position;
}

void Input::SetKey(const std::string& key, bool down) {
  auto& s = S();
  if (down && !s.keys.count(key)) s.keysDown.insert(key);
  if (down)
    s.keys.insert(key);
  else
    s.keys.erase(key);
}

void Input::Reset() { S() = State{}; }

}  // namespace platform
