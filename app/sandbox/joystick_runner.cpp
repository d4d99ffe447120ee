/*
 * Moves an object by the joystick's direction each frame and does nothing while there is no
 * joystick.
 */
#include "app/sandbox/joystick_runner.h"

#include "platform/core/time.h"
#include "platform/input/joystick.h"
#include "platform/runtime/scene_object.h"

namespace sandbox {

using namespace platform;

void JoystickRunner::Update() {
  Joystick* j = Joystick::instance();
  if (!j) return;
  const Vec2 d = j->direction();
  const Vec3 move(d.x, 0, d.y);
  // A near-zero stick gives no direction to face, so the object keeps its heading.
  if (glm::length(move) < 1e-4f) return;
  Transform* t = transform();
  // The direction is not normalised, so a half push moves at half speed.
  t->setPosition(t->position() + move * (_speed * Time::deltaTime()));
  t->setRotation(RotateTowards(t->rotation(), LookRotation(move), _turnSpeed * Time::deltaTime()));
}

}  // namespace sandbox
