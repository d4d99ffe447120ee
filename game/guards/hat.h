#pragma once
#include "platform/assets/registry.h"
#include "platform/physics/physics.h"
#include "platform/runtime/component.h"

namespace game::guards {

class EnemyController;

// The guard's cap: rides on the head and falls off on its own when the guard is blown.
class Hat : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<Hat>& b);

  void Detach();

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

  platform::Ref<EnemyController> _controller;
  platform::Ref<platform::RigidBody> _rigidBody;
  platform::Ref<platform::Collider> _collider;
};

}  // namespace game::guards
