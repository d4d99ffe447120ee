/*
 * Keeps the cap inert on the guard until OnStartBlow calls Detach, which makes it a free physics
 * body.
 */
#include "game/guards/hat.h"

#include "game/guards/enemy_controller.h"

namespace game::guards {

void Hat::Reflect(platform::TypeBuilder<Hat>& b) {
  b.field("_controller", &Hat::_controller).field("_rigidBody", &Hat::_rigidBody).field("_collider", &Hat::_collider);
}

void Hat::OnEnable() {
  if (_controller) _controller->OnStartBlow().Add(this, &Hat::Detach);
}

void Hat::OnDisable() {
  if (_controller) _controller->OnStartBlow().Remove(this, &Hat::Detach);
}

void Hat::Start() {
  if (_collider) _collider->setEnabled(false);
  if (_rigidBody) _rigidBody->setIsKinematic(true);
}

void Hat::Detach() {
  // Collisions with the guard are switched off before the cap's collider is enabled, so the two do
  // not push each other apart.
  if (_controller && _collider) _controller->IgnoreCollisionsWith(*_collider);
  transform()->SetParent(nullptr);
  if (_collider) _collider->setEnabled(true);
  if (_rigidBody) _rigidBody->setIsKinematic(false);
}

}  // namespace game::guards
