#pragma once
#include <string>
#include <vector>

#include "game/ui/ui_pop.h"
#include "platform/assets/registry.h"
#include "platform/runtime/component.h"
#include "platform/ui/ui.h"

namespace game::ui {

// Binds the button on its object to an operation by name: a click calls the first
// component of `_target` that has that operation (the screens register theirs by name).
class ButtonCall : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<ButtonCall>& b) {
    b.field("_target", &ButtonCall::_target).field("_operation", &ButtonCall::_operation);
  }
  void Start() override;
  void OnDestroy() override;
  // Calls the operation now; false when no component of the target has it.
  bool Call();

  platform::Ref<platform::SceneObject> _target;
  std::string _operation;

 private:
  void Clicked() { Call(); }
  platform::Ref<platform::Button> button_;
};

// How a button answers a finger: while held it shrinks to `_pressedScale` (its colour
// darkens through the button's own tint), and a click plays the tap sound.
class PressFeedback : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<PressFeedback>& b) {
    b.field("_pressedScale", &PressFeedback::_pressedScale).field("_sound", &PressFeedback::_sound);
  }
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnDisable() override;
  void LateUpdate() override;

  float _pressedScale = 0.95f;
  std::string _sound = "tap";

 private:
  void Clicked();
  platform::Ref<platform::Button> button_;
  platform::Ref<platform::UIRect> rect_;
  platform::Vec2 base_{0, 0};
  bool shrunk_ = false;
};

// Keys for a button: a press of one of `_keys` clicks it, as a tap would, but only while a
// tap could reach it (nothing drawn over its centre, such as an open window).
class ButtonKeys : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<ButtonKeys>& b) { b.field("_keys", &ButtonKeys::_keys); }
  void Update() override;
  // True when a tap at the button's centre would land on it.
  bool Reachable() const;

  std::vector<std::string> _keys;
};

}  // namespace game::ui
