/*
 * Moves the robber by physics from the joystick and tracks whether he holds the nozzle. Update
 * reads the stick and FixedUpdate turns it into velocity and spin. Touching an untouched blowable
 * with the nozzle in hand starts its preparation; on completion AttachHose gives the nozzle up and
 * reports the target through OnAttach, and GetAttachPoint takes it back. Shock and Leave take
 * control from the player, the first until the get-up animation ends.
 */
#include "game/heist/character_controller.h"

#include <cmath>

#include "game/flow/coroutine_template.h"
#include "game/flow/manager/game_manager.h"
#include "game/heist/animation_controller.h"
#include "game/heist/money.h"
#include "platform/core/time.h"
#include "platform/input/joystick.h"

namespace game::heist {

using platform::Collider;
using platform::Transform;
using platform::Vec3;

void CharacterController::Reflect(platform::TypeBuilder<CharacterController>& b) {
  b.field("_animationController", &CharacterController::_animationController)
      .field("_rigidBody", &CharacterController::_rigidBody)
      .field("_collider", &CharacterController::_collider)
      .field("_maxMoveSpeed", &CharacterController::_maxMoveSpeed)
      .field("_acceleration", &CharacterController::_acceleration)
      .field("_rotateSpeed", &CharacterController::_rotateSpeed)
      .field("_attachPoint", &CharacterController::_attachPoint)
      .field("_attachHosePrepareTime", &CharacterController::_attachHosePrepareTime)
      .field("_moneyHolder", &CharacterController::_moneyHolder)
      .field("_shockParticle", &CharacterController::_shockParticle);
}

// A copy starts fresh: carrying, standing still, no target, not shocked.
CharacterController::CharacterController(const CharacterController& o)
    : platform::Component(o),
      _animationController(o._animationController),
      _rigidBody(o._rigidBody),
      _collider(o._collider),
      _maxMoveSpeed(o._maxMoveSpeed),
      _acceleration(o._acceleration),
      _rotateSpeed(o._rotateSpeed),
      _attachPoint(o._attachPoint),
      _attachHosePrepareTime(o._attachHosePrepareTime),
      _moneyHolder(o._moneyHolder),
      _shockParticle(o._shockParticle) {
  RegisterOperation("StopShockParticle", &CharacterController::StopShockParticle);
}

CharacterController::CharacterController() {
  RegisterOperation("StopShockParticle", &CharacterController::StopShockParticle);
}

game::heist::MoneyHolder* CharacterController::MoneyHolder() const { return _moneyHolder.get(); }

// The raw interface pointer cannot tell whether its object still exists, so the Ref to the same
// component is tested first and a vanished target reads as null.
IBlowable* CharacterController::attachableBlowable() const {
  return attachableOwner_ ? _attachableBlowable : nullptr;
}

// Both members must change together. A null argument clears both, since dynamic_cast of null gives
// null.
void CharacterController::SetAttachable(IBlowable* b) {
  _attachableBlowable = b;
  attachableOwner_ = platform::Ref<platform::Component>(dynamic_cast<platform::Component*>(b));
}

// More than a getter: asking for the hand marks the nozzle as carried again and switches the pose,
// which lets OnTriggerEnter prepare a new target.
Transform* CharacterController::GetAttachPoint() {
  _hoseAttached = true;
  if (_animationController) _animationController->CarryHose(true);
  return _attachPoint.get();
}

void CharacterController::Start() {
  CoroutineTemplate::DoAfterNextFrameCoroutine(this, [this] {
    if (_animationController) _animationController->CarryHose(true);
  });
}

void CharacterController::Update() {
  if (shocked_) {
    // A zero direction sends FixedUpdate down its braking branch, so a shocked robber slows down
    // instead of stopping dead.
    _moveDirection = Vec3(0);
    return;
  }
  platform::Joystick* stick = platform::Joystick::instance();
  const platform::Vec2 d = stick ? stick->direction() : platform::Vec2(0);
  _moveDirection = Vec3(d.x, 0, d.y);
}

void CharacterController::FixedUpdate() {
  if (!GameManager::isPlaying() || leaving_) return;
  platform::RigidBody* body = _rigidBody.get();
  if (!body) return;
  const float dt = platform::Time::fixedDeltaTime();
  const float m = glm::length(_moveDirection);
  const float dv = _acceleration * dt;
  Vec3 heading;
  if (m > 0) {
    // The stick's deflection sets the ceiling: with _maxMoveSpeed 6 and a half-pushed stick (m =
    // 0.5) it is 3, so a speed of 5 drops to 3 in one step, while speeding up is limited to dv.
    _moveSpeed = std::clamp(_moveSpeed + dv, 0.f, m * _maxMoveSpeed);
    heading = _moveDirection;
  } else {
    _moveSpeed = std::clamp(_moveSpeed - dv, 0.f, _maxMoveSpeed);
    // With the stick released there is no wanted direction, so braking follows the body's present
    // motion. At a standstill the length is 0 and the test below avoids dividing by it.
    heading = body->velocity();
  }
  const float hl = glm::length(heading);
  Vec3 velocity = hl > 0 ? heading / hl * _moveSpeed : Vec3(0);
  const float vl = glm::length(velocity);
  if (vl > _maxMoveSpeed) velocity *= _maxMoveSpeed / vl;
  body->setVelocity(velocity);
  if (_animationController && _maxMoveSpeed > 0) _animationController->SetSpeed(_moveSpeed / _maxMoveSpeed);

  // The turn goes through the body's spin: writing the transform would put the body back to
  // its interpolated (lagging) pose every step.
  platform::Joystick* stick = platform::Joystick::instance();
  const bool dragging = stick && stick->isDragging();
  // Stays 0 when the player is not turning him, which also clears spin picked up from collisions.
  float yawRate = 0;
  if (dragging && glm::length(body->velocity()) > 0 && m > 0 && dt > 0) {
    const platform::Quat current = body->rotation();
    const platform::Quat target = platform::LookRotation(_moveDirection, platform::axis::up);
    const platform::Quat next = platform::RotateTowards(current, target, _rotateSpeed * dt);
    const Vec3 f0 = current * platform::axis::forward, f1 = next * platform::axis::forward;
    // Signed yaw of this step. Turning from +z (0, 0, 1) to +x (1, 0, 0) gives atan2(1, 0), or 90
    // degrees. Dividing by dt makes it a rate: 2 degrees in a step of 0.02 s is 100 degrees per
    // second.
    const float yaw = glm::degrees(std::atan2(f0.z * f1.x - f0.x * f1.z, f0.x * f1.x + f0.z * f1.z));
    yawRate = yaw / dt;
  }
  body->setAngularVelocity(Vec3(0, yawRate, 0));
}

// Climbs from the collider to the root and takes the nearest blowable not marked destroyed. The
// owner is written on success alone, so callers start it at null.
IBlowable* CharacterController::FindBlowable(Collider& other, platform::Component** owner) {
  for (Transform* t = other.transform(); t; t = t->parent())
    for (auto& c : t->sceneObject()->components())
      if (auto* b = dynamic_cast<IBlowable*>(c.get()); b && !c->lifecycle().destroyed) {
        *owner = c.get();
        return b;
      }
  return nullptr;
}

void CharacterController::OnTriggerEnter(Collider& other) {
  // Only this character's sensors count: a trigger of someone else that the body walks into is not one.
  if (other.isTrigger()) return;
  platform::Component* owner = nullptr;
  IBlowable* blowable = FindBlowable(other, &owner);
  if (!blowable) return;
  if (!_hoseAttached || blowable->State() != BlowState::NotBlow) return;
  // Moving on to another target drops the old one's bar first. Entering the same target again,
  // perhaps through a second collider, skips this because PrepareBlow is called on it anyway.
  if (IBlowable* current = attachableBlowable(); current && current != blowable) current->CancelPrepare();
  SetAttachable(blowable);
  blowable->PrepareBlow(_attachHosePrepareTime, [this] { AttachHose(); });
}

void CharacterController::OnTriggerExit(Collider& other) {
  if (other.isTrigger()) return;
  platform::Component* owner = nullptr;
  if (!FindBlowable(other, &owner)) return;
  if (!_hoseAttached) return;
  if (IBlowable* current = attachableBlowable()) {
    current->CancelPrepare();
    SetAttachable(nullptr);
  }
}

void CharacterController::AttachHose() {
  // Lowered before the event, so a listener that calls GetAttachPoint and puts the nozzle back in
  // the hand is not overruled afterwards.
  _hoseAttached = false;
  if (_animationController) _animationController->CarryHose(false);
  OnAttach.Invoke(attachableBlowable());
  // Cleared after the event, whose argument is read from it.
  SetAttachable(nullptr);
}

void CharacterController::Shock(float duration, const Vec3& direction) {
  if (_animationController) _animationController->Shock(duration);
  _hoseAttached = false;
  shocked_ = true;
  if (_animationController) {
    _animationController->CarryHose(false);
    // The shock outlasts the duration: after that time the get-up trigger fires, and control
    // returns when the clip's end raises OnGotUp.
    _animationController->OnGotUp.Add(this, &CharacterController::ShockEnd);
  }
  if (_shockParticle) _shockParticle->Play();
  if (_moneyHolder) _moneyHolder->ScatterMoney(direction);
  Invoke("StopShockParticle", duration);
  OnShocked.Invoke();
}

void CharacterController::StopShockParticle() {
  if (_shockParticle) _shockParticle->Stop();
}

void CharacterController::ShockEnd() {
  shocked_ = false;
  // Removed here because Shock subscribes again on the next hit.
  if (_animationController) _animationController->OnGotUp.Remove(this, &CharacterController::ShockEnd);
}

void CharacterController::Leave(Transform* leaveTarget) {
  if (!leaveTarget) throw platform::ArgumentNullException("leaveTarget");
  leaving_ = true;
  if (platform::Joystick* stick = platform::Joystick::instance()) stick->setEnabled(false);
  if (_collider) _collider->setEnabled(false);
  if (platform::RigidBody* body = _rigidBody.get()) {
    // The walk below writes the transform directly; a kinematic body is not moved by forces or
    // gravity against it.
    body->setIsKinematic(true);
    body->setInterpolation(platform::BodyInterpolation::None);
  }
  Transform* t = transform();
  t->SetParent(leaveTarget, true);
  const Vec3 start = t->position();
  Vec3 dir = leaveTarget->position() - start;
  if (glm::length(dir) > 0) dir = glm::normalize(dir);
  // Flattened so that he turns without tilting. If the target is straight above or below, nothing
  // is left of the direction and he keeps his rotation.
  dir.y = 0;
  const platform::Quat targetRotation =
      glm::length(dir) > 0 ? platform::LookRotation(dir, platform::axis::up) : t->rotation();
  constexpr float kWalkTime = 0.5f;
  // Held as a Ref because the target may disappear during the walk; the position step is then
  // skipped.
  platform::Ref<Transform> target(leaveTarget);
  leaveCor_ = CoroutineTemplate::LerpCoroutine(
      this, kWalkTime, 0.f, 1.f,
      [this, start, target, targetRotation](float a) {
        Transform* me = transform();
        // Reads the target's position anew, so he still arrives if it moves. At a = 0 he is at the
        // start and at a = 1 on the target.
        if (target) me->setPosition(start + (target->position() - start) * std::clamp(a, 0.f, 1.f));
        // 360 / 0.5 allows 720 degrees per second, so a half turn is done in 0.25 s, well within
        // the walk.
        me->setRotation(platform::RotateTowards(me->rotation(), targetRotation,
                                                platform::Time::deltaTime() * 360.f / kWalkTime));
        if (_animationController) _animationController->SetSpeed(_maxMoveSpeed);
      },
      [this] {
        transform()->setRotation(platform::Quat(1, 0, 0, 0));
        OnReachedLeaveTarget.Invoke();
      });
}

}  // namespace game::heist
