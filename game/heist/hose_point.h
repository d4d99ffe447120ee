#pragma once
#include <memory>

#include "game/flow/coroutine_item.h"
#include "game/heist/blowable.h"
#include "platform/assets/registry.h"
#include "platform/fx/particles.h"
#include "platform/physics/physics.h"
#include "platform/rope/proxies.h"
#include "platform/runtime/runtime.h"

namespace game::heist {

class ActionLoadingBar;
class CharacterController;

// The nozzle at the hose's free end: carried in the hand, flying to and sitting on a target
// while it is blown, or lying free as a physics object until the robber picks it up again.
class HosePoint : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<HosePoint>& b);
  HosePoint() = default;
  HosePoint(const HosePoint& o);

  void Init(CharacterController* playerController);
  // Re-parents the nozzle to `target`, at once or in a short flight; false when it already is the parent.
  bool Attach(platform::Transform* target, bool instantly);
  void Attach(IBlowable* blowableObject);
  void Detach();
  void PickUp();
  void Disable();

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  void OnTriggerEnter(platform::Collider& other) override;
  void OnTriggerExit(platform::Collider& other) override;
  void OnCollisionEnter(const platform::Collision& collision) override;

  bool isDetached() const { return _isDetached; }
  bool isPickingUp() const { return _pickingUp; }
  platform::Transform* target() const { return _target.get(); }
  IBlowable* blowable() const { return blowableOwner_ ? _blowableOjbect : nullptr; }

  // Authored fields.
  platform::Ref<platform::RopeCollider> _ropeCollider;
  platform::Ref<platform::Collider> _collider;
  platform::Ref<platform::Collider> _trigger;
  float _attachTime = 0.25f;
  int32_t _surfaceMask = 0;
  platform::Ref<platform::ParticleEffect> _particle;
  platform::Ref<ActionLoadingBar> _pickUpLoadingBar;
  platform::Ref<platform::ParticleEffect> _pickUpParticle;
  platform::Vec3 _progressBarOffset{1, 2.5f, 0};
  float _pickUpDelay = 1;

 private:
  void StartPickUp();
  void Unsubscribe();
  static CharacterController* CharacterOf(platform::Collider& other);

  platform::Ref<CharacterController> _playerController;
  platform::Ref<platform::RigidBody> _rigidBody;
  platform::Ref<platform::RopeRigidBody> _ropeRigidBody;
  IBlowable* _blowableOjbect = nullptr;
  platform::Ref<platform::Component> blowableOwner_;
  platform::Ref<platform::Transform> _target;
  bool _isDetached = false;
  bool _pickingUp = false;
  platform::Ref<CharacterController> _charController;
  std::shared_ptr<CoroutineItem> _attachCor;
};

// The street hydrant: inert while playing, a physics object once the level is completed, and
// knocked off with a fountain left behind when the van hits it.
class Hydrant : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<Hydrant>& b);
  void OnEnable() override;
  void OnDisable() override;
  void Activate();
  void OnCollisionEnter(const platform::Collision& collision) override;

  platform::Ref<platform::RigidBody> _rigidBody;
  platform::Ref<platform::ParticleEffect> _waterParticle;
  float _force = 10;
  float _torque = 2;
};

}  // namespace game::heist
