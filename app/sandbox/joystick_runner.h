#pragma once
#include "platform/assets/registry.h"
#include "platform/runtime/component.h"

namespace sandbox {

// Runs its object over the ground along the joystick (x right, y away from the viewer),
// turning it to face where it goes. The render sandbox scene uses it for its capsule.
class JoystickRunner : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<JoystickRunner>& b) {
    b.field("_speed", &JoystickRunner::_speed).field("_turnSpeed", &JoystickRunner::_turnSpeed);
  }
  void Update() override;
  float _speed = 5;
  float _turnSpeed = 720;
};

}  // namespace sandbox
