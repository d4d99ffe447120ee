#pragma once
#include <cstdint>
#include <memory>

#include "game/flow/coroutine_item.h"
#include "game/heist/blowable.h"
#include "platform/assets/registry.h"
#include "platform/core/event.h"
#include "platform/fx/particles.h"
#include "platform/physics/physics.h"
#include "platform/runtime/runtime.h"

namespace game::heist {

class PlayerAnimationController;
class MoneyHolder;

// The robber: runs where the joystick points, carries the nozzle, prepares the attach on a
// blowable target he walks up to, can be shocked, and at the end walks into the van.
class CharacterController : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<CharacterController>& b);
  CharacterController();
  CharacterController(const CharacterController& o);

  game::heist::MoneyHolder* MoneyHolder() const;
  bool Shocked() const { return shocked_; }
  // The hand; the nozzle calls it whenever it comes back to the character, who carries it again.
  platform::Transform* GetAttachPoint();
  // A stun bullet hit: `direction` is the unit vector from the bullet toward the character.
  void Shock(float duration, const platform::Vec3& direction);
  // Walks into the van by itself; joystick, collider and physics movement are off for good.
  void Leave(platform::Transform* leaveTarget);

  // What the other gameplay parts and the tests read.
  bool hoseAttached() const { return _hoseAttached; }
  float moveSpeed() const { return _moveSpeed; }
  platform::Vec3 moveDirection() const { return _moveDirection; }
  IBlowable* attachableBlowable() const;
  bool isLeaving() const { return leaving_; }

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnTriggerEnter(platform::Collider& other) override;
  void OnTriggerExit(platform::Collider& other) override;

  // The preparation on a target completed.
  platform::Event<IBlowable*> OnAttach;
  platform::Event<> OnShocked;
  platform::Event<> OnReachedLeaveTarget;

  // Authored fields.
  platform::Ref<PlayerAnimationController> _animationController;
  platform::Ref<platform::RigidBody> _rigidBody;
  platform::Ref<platform::Collider> _collider;
  float _maxMoveSpeed = 6;
  float _acceleration = 0.1f;
  float _rotateSpeed = 1;
  platform::Ref<platform::Transform> _attachPoint;
  float _attachHosePrepareTime = 0.5f;
  platform::Ref<game::heist::MoneyHolder> _moneyHolder;
  platform::Ref<platform::ParticleEffect> _shockParticle;

 private:
  void AttachHose();
  void StopShockParticle();
  void ShockEnd();
  void SetAttachable(IBlowable* b);
  // The blowable on the collider's object or one of its parents.
  static IBlowable* FindBlowable(platform::Collider& other, platform::Component** owner);

  IBlowable* _attachableBlowable = nullptr;
  platform::Ref<platform::Component> attachableOwner_;
  bool _hoseAttached = true;
  float _moveSpeed = 0;
  platform::Vec3 _moveDirection{0, 0, 0};
  bool shocked_ = false;
  bool leaving_ = false;
  std::shared_ptr<CoroutineItem> leaveCor_;
};

}  // namespace game::heist
