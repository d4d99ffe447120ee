#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "game/guards/vision/field_of_view.h"
#include "game/guards/state_machine.h"
#include "game/guards/states.h"
#include "game/guards/weapon.h"
#include "game/heist/animation_controller.h"
#include "game/heist/blowable.h"
#include "platform/assets/registry.h"
#include "platform/fx/particles.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/rope/proxies.h"

namespace game::heist {
class ActionLoadingBar;
class CharacterController;
}  // namespace game::heist

namespace game::guards {

class RagdollHelper;

// The guard's animation parameters, the firing moment of its shot clip and the way to its ragdoll.
class EnemyAnimationController : public heist::AnimationController {
 public:
  static void Reflect(platform::TypeBuilder<EnemyAnimationController>& b);
  EnemyAnimationController();
  EnemyAnimationController(const EnemyAnimationController& o);

  void Awake() override;

  void Aim();
  void StartShot();
  // Called by the shot clip at its firing moment.
  void Shot();
  void StartBlow();
  void Blowing(const platform::Vec3& force, const platform::Vec3& torque, platform::ForceMode mode);
  void BlowOut();
  void BlowingOff(const platform::Vec3& force, const platform::Vec3& position, platform::ForceMode mode);

  RagdollHelper* ragdoll() const;

  int32_t _aimParamID = 0;
  int32_t _shotParamID = 0;
  platform::Event<> OnShot;

 private:
  void RegisterOperations();
};

// The alert sign that pops over a guard's head when it spots the robber.
class AgroSign : public platform::Component {
 public:
  static constexpr const char* colorPropertyName = "_BaseColor";
  static void Reflect(platform::TypeBuilder<AgroSign>& b);

  void Start() override;
  void Show();

  float _showDuration = 1;
  float _fadeTime = 0.1f;
  float _scaleIncrease = 0.2f;
  std::vector<platform::Ref<platform::Renderer>> _renderers;

 private:
  platform::MaterialPropertyBlock _propertyBlock;
  platform::Color _color;
  platform::Vec3 _startScale{1, 1, 1};
  bool started_ = false;
};

// The guard: walks its route on a navigation agent, looks out with its cone, chases, aims and fires
// its stun gun, and is blown away as a ragdoll by the robber's hose.
class EnemyController : public platform::Component, public heist::IBlowable {
 public:
  static constexpr const char* materialColorName = "_BaseColor";
  static void Reflect(platform::TypeBuilder<EnemyController>& b);

  EnemyController();
  EnemyController(const EnemyController& o);
  ~EnemyController() override;

  // ---- what the states ask and tell
  void MoveToNextPoint();
  void Wait();
  bool IsDestinationReached() const;
  bool CheckTarget();
  platform::Transform* GetTarget();
  States::Enemy::ChaseStatus ChaseTarget(platform::Transform* target);
  void SetChaseDelay();
  void StartAim();
  bool Aiming(platform::Transform* target);
  void StartShot(platform::Transform* target, std::function<void()> action);
  void Shot();
  float CurDelayAfterShot() const { return CurDelayAfterShot_; }

  // ---- IBlowable
  heist::BlowState State() const override { return state_; }
  platform::Event<>& OnStartBlow() override { return OnStartBlow_; }
  platform::Event<>& OnBlowOut() override { return OnBlowOut_; }
  platform::Transform* GetAttachPoint() override { return _hoseAttachPoint.get(); }
  void PrepareBlow(float duration, std::function<void()> onComplete) override;
  void CancelPrepare() override;
  void StartBlow() override;
  void BlowOut() override;

  static void SetLayerToChilds(platform::Transform* parent, int layer);
  // A part that falls off (cap, gun) no longer touches the guard's own body parts, so the rising
  // ragdoll does not carry it along.
  void IgnoreCollisionsWith(platform::Collider& part);
  void OnStateSwitched();

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // ---- for tests and tools
  States::StateMachine* stateMachine() const { return _stateMachine.get(); }
  int curPointIndex() const { return _curPointIndex; }
  bool isWaiting() const { return _isWaiting; }
  float curChaseDelay() const { return _curChaseDelay; }
  float aimingTime() const { return _aimingTime; }
  platform::Vec3 startChasingPos() const { return _startChasingPos; }
  const platform::MaterialPropertyBlock& propertyBlock() const { return _propertyBlock; }

  // Asset fields and tuning, in declaration order.
  platform::Ref<platform::NavAgent> _agent;
  platform::Ref<EnemyAnimationController> _animationController;
  platform::Ref<FieldOfView> _fieldOfView;
  platform::Ref<platform::SkinnedMeshRenderer> _renderer;
  platform::Ref<platform::RigidBody> _rigidBody;
  platform::Ref<platform::Collider> _collider;
  platform::Ref<platform::RopeRigidBody> _ropeRigidBody;
  platform::Ref<platform::RopeCollider> _ropeCollider;
  std::vector<platform::Ref<platform::Transform>> _patrolPoints;
  float _patrolingSpeed = 2;
  float _minWaitTime = 1;
  float _maxWaitTime = 3;
  int32_t _curPointIndex = 0;
  bool _isWaiting = false;
  platform::Ref<AgroSign> _agroSign;
  float _chasingSpeed = 8;
  float _scanRadius = 4;
  float _scanAngle = 30;
  float _posCheckFrequency = 0.2f;
  float _chasingMaxDistance = 10;
  float _chaseDelay = 2;
  float _curPosCheckDelay = 0;
  float _curChaseDelay = 0;
  platform::Vec3 _startChasingPos{0, 0, 0};
  platform::Ref<Weapon> _weapon;
  float _aimDistance = 5;
  float _aimingRotationSpeed = 180;
  float _minAimingTime = 0.5f;
  float _maxAimingTime = 1.5f;
  float _aimingTime = 0;
  float _delayAfterShot = 1;
  float CurDelayAfterShot_ = 0;
  platform::Ref<platform::Transform> _hoseAttachPoint;
  platform::Ref<platform::ParticleEffect> _blowingOffParticle;
  platform::Ref<heist::ActionLoadingBar> _blowPrepareLoadingBar;
  float _blowTime = 2;
  float _flyingForce = 1;
  float _flyingTorque = 1;
  float _blowOffTime = 2;
  float _blowOffForce = 5;
  platform::Color _blowOffColor{0.5f, 0.5f, 0.5f, 1};
  int32_t _blowOutMask = 0;
  // The rest of the body, greyed with `_renderer` (the guard's model is made of several parts).
  std::vector<platform::Ref<platform::Renderer>> _bodyRenderers;

 private:
  void SetBodyColor(const platform::Color& c);

  platform::Vec3 _torqueDirection{0, 0, 0};
  std::unique_ptr<States::StateMachine> _stateMachine;
  platform::MaterialPropertyBlock _propertyBlock;
  platform::Ref<platform::Transform> _shotTarget;
  heist::BlowState state_ = heist::BlowState::NotBlow;
  platform::Event<> OnStartBlow_;
  platform::Event<> OnBlowOut_;
  platform::Event<>::Id shotActionId_ = 0;
};

}  // namespace game::guards
