/*
 * Moves the nozzle between being parented to a hand or target and lying free under physics.
 * Attach(Transform*) is the one way onto a parent, whether from Init, a blowable target or a
 * finished pick-up; Detach is the way off, and it finishes a fixed frame later, when _isDetached
 * becomes true. Only in that state do the trigger, the ground marker and the loading bar act, and
 * PickUp leads back to the player's attach point. The hydrant at the end is separate: completion
 * of the level frees its body, and a hit by the van throws it.
 */
#include "game/heist/hose_point.h"

#include "game/flow/coroutine_template.h"
#include "game/flow/manager/game_manager.h"
#include "game/heist/action_loading_bar.h"
#include "game/heist/character_controller.h"
#include "game/heist/leave_area.h"
#include "platform/core/random.h"

namespace game::heist {

namespace {
constexpr float kDroppedMass = 5;
}  // namespace

using platform::Collider;
using platform::Ref;
using platform::Transform;
using platform::Vec3;

// Registers the authored fields only; runtime state such as _isDetached or _target is left out.
void HosePoint::Reflect(platform::TypeBuilder<HosePoint>& b) {
  b.field("_ropeCollider", &HosePoint::_ropeCollider)
      .field("_collider", &HosePoint::_collider)
      .field("_trigger", &HosePoint::_trigger)
      .field("_attachTime", &HosePoint::_attachTime)
      .field("_surfaceMask", &HosePoint::_surfaceMask)
      .field("_particle", &HosePoint::_particle)
      .field("_pickUpLoadingBar", &HosePoint::_pickUpLoadingBar)
      .field("_pickUpParticle", &HosePoint::_pickUpParticle)
      .field("_progressBarOffset", &HosePoint::_progressBarOffset)
      .field("_pickUpDelay", &HosePoint::_pickUpDelay);
}

// A copy keeps the authored values and starts in no situation yet.
HosePoint::HosePoint(const HosePoint& o)
    : platform::Component(o),
      _ropeCollider(o._ropeCollider),
      _collider(o._collider),
      _trigger(o._trigger),
      _attachTime(o._attachTime),
      _surfaceMask(o._surfaceMask),
      _particle(o._particle),
      _pickUpLoadingBar(o._pickUpLoadingBar),
      _pickUpParticle(o._pickUpParticle),
      _progressBarOffset(o._progressBarOffset),
      _pickUpDelay(o._pickUpDelay) {}

// The nozzle's own colliders stay off until Detach turns them on, since it starts out carried.
void HosePoint::Start() {
  if (_pickUpParticle) _pickUpParticle->Stop();
  if (_collider) _collider->setEnabled(false);
  if (_trigger) _trigger->setEnabled(false);
}

void HosePoint::OnEnable() { GameManager::OnCompleted.Add(this, &HosePoint::Disable); }
void HosePoint::OnDisable() { GameManager::OnCompleted.Remove(this, &HosePoint::Disable); }
void HosePoint::Disable() { sceneObject()->SetActive(false); }

// Must mirror the subscriptions made in Init; the cast picks the IBlowable overload of Attach, the
// same one that was added.
void HosePoint::Unsubscribe() {
  if (CharacterController* ch = _playerController.get()) {
    ch->OnAttach.Remove(this, static_cast<void (HosePoint::*)(IBlowable*)>(&HosePoint::Attach));
    ch->OnShocked.Remove(this, &HosePoint::Detach);
  }
}

void HosePoint::OnDestroy() {
  Unsubscribe();
  // The raw interface pointer is touched only while its owning component is alive, as the target
  // may be destroyed before the nozzle.
  if (blowableOwner_ && _blowableOjbect) _blowableOjbect->OnBlowOut().Remove(this, &HosePoint::Detach);
}

void HosePoint::Init(CharacterController* playerController) {
  // Dropping the previous controller first keeps a repeated Init from leaving two subscriptions; a
  // null controller leaves the nozzle unbound.
  Unsubscribe();
  _playerController = Ref<CharacterController>(playerController);
  if (!playerController) return;
  playerController->OnAttach.Add(this, static_cast<void (HosePoint::*)(IBlowable*)>(&HosePoint::Attach));
  playerController->OnShocked.Add(this, &HosePoint::Detach);
  if (_particle) _particle->Play();
  if (_ropeCollider) _ropeCollider->setSourceCollider(_collider.get());
  Attach(playerController->GetAttachPoint(), true);
}

bool HosePoint::Attach(Transform* target, bool instantly) {
  // Detach clears _target, so returning to the same hand after a drop is not refused here.
  if (_target.get() == target) return false;
  // The physics components go at once, in the reverse of the order Detach adds them, so that none
  // drives the transform after it is parented.
  if (_ropeRigidBody) world()->DestroyImmediate(_ropeRigidBody.get());
  if (_rigidBody) world()->DestroyImmediate(_rigidBody.get());
  _ropeRigidBody.reset();
  _rigidBody.reset();
  _charController.reset();
  _isDetached = false;
  if (platform::ParticleEffect* marker = _pickUpParticle.get()) {
    // The marker is taken off the nozzle before the move, so it does not travel along to the new
    // parent.
    marker->transform()->SetParent(nullptr, true);
    marker->Stop();
  }
  _target = Ref<Transform>(target);
  Transform* t = transform();
  t->SetParent(target, true);
  if (target) t->setRotation(target->rotation());
  if (_collider) _collider->setEnabled(false);
  if (_trigger) _trigger->setEnabled(false);
  CoroutineTemplate::DoAfterNextFixedFrameCoroutine(this, [this] {
    if (_ropeCollider) _ropeCollider->setSourceCollider(_collider.get());
  });
  // Runs at the end of either path. In the hand there is no blowable, so only arrival at a target
  // starts the blowing.
  auto arrive = [this] {
    if (IBlowable* b = blowable()) b->StartBlow();
  };
  if (instantly) {
    t->setLocalPosition(Vec3(0));
    arrive();
  } else {
    if (_attachCor) _attachCor->Stop();
    // The start position is read after re-parenting, so it is already in the target's space and
    // the flight ends at local zero even if the target moves meanwhile.
    _attachCor = CoroutineTemplate::LerpCoroutine(
        this, _attachTime, t->localPosition(), Vec3(0), [this](Vec3 p) { transform()->setLocalPosition(p); }, arrive);
  }
  return true;
}

void HosePoint::Attach(IBlowable* blowableObject) {
  if (!blowableObject) return;
  // The target is remembered first, so that the flight's end finds it.
  IBlowable* before = _blowableOjbect;
  Ref<platform::Component> beforeOwner = blowableOwner_;
  _blowableOjbect = blowableObject;
  // The interface pointer cannot tell whether its object still exists, so the component behind it
  // is held too, and blowable() returns null once that is gone.
  blowableOwner_ = Ref<platform::Component>(dynamic_cast<platform::Component*>(blowableObject));
  if (Attach(blowableObject->GetAttachPoint(), false)) {
    // Subscribed only when the nozzle really moved, so attaching to the same target twice does not
    // add Detach twice.
    blowableObject->OnBlowOut().Add(this, &HosePoint::Detach);
    if (_particle) _particle->Stop();
  } else {
    _blowableOjbect = before;
    blowableOwner_ = beforeOwner;
  }
}

void HosePoint::Detach() {
  if (_isDetached) return;
  if (IBlowable* b = blowable()) {
    // A request during blowing, such as the player being shocked, is ignored and the nozzle stays
    // on its target.
    if (b->State() == BlowState::Blowing) return;
    b->OnBlowOut().Remove(this, &HosePoint::Detach);
  }
  _blowableOjbect = nullptr;
  blowableOwner_.reset();
  // A flight still running would keep writing the local position of a nozzle that no longer has a
  // parent.
  if (_attachCor) _attachCor->Stop();
  CoroutineTemplate::DoAfterNextFixedFrameCoroutine(this, [this] {
    // _isDetached stays false until this callback runs, so a second Detach can queue another one;
    // the checks on both bodies keep it from adding duplicates.
    if (!_rigidBody) {
      // Heavy and damped enough that the hose's pull drags it along the ground instead of flinging it.
      auto* body = sceneObject()->AddComponent<platform::RigidBody>();
      body->setMass(kDroppedMass);
      body->setDrag(2);
      body->setAngularDrag(2);
      body->setCollisionDetectionMode(platform::CollisionDetectionMode::Continuous);
      _rigidBody = Ref<platform::RigidBody>(body);
    }
    if (!_ropeRigidBody) _ropeRigidBody = Ref<platform::RopeRigidBody>(sceneObject()->AddComponent<platform::RopeRigidBody>());
    if (_ropeCollider) _ropeCollider->setSourceCollider(_collider.get());
    _isDetached = true;
  });
  _target.reset();
  transform()->SetParent(nullptr, true);
  // Leaving a scaled parent with the world pose kept can change the local scale, so it is set back
  // to one.
  transform()->setLocalScale(Vec3(1));
  if (_collider) _collider->setEnabled(true);
  if (_trigger) _trigger->setEnabled(true);
  if (_particle) _particle->Play();
}

CharacterController* HosePoint::CharacterOf(Collider& other) {
  if (other.isTrigger()) return nullptr;
  CharacterController* ch = other.GetComponentInParent<CharacterController>();
  // Only his body: the bundles on his back sit below him too, and one of them leaving the zone
  // while he stands in it would cancel the pick-up for good.
  if (ch && ch->_collider && ch->_collider.get() != &other) return nullptr;
  return ch;
}

// The bar's completion callback does the actual pick-up; _pickingUp keeps Update from restarting
// the bar every frame.
void HosePoint::StartPickUp() {
  if (_pickUpLoadingBar) _pickUpLoadingBar->StartLoading(_pickUpDelay, [this] { PickUp(); });
  _pickingUp = true;
}

void HosePoint::OnTriggerEnter(Collider& other) {
  if (!_isDetached) return;
  CharacterController* ch = CharacterOf(other);
  if (!ch) return;
  // Remembered even when he is shocked, so Update can start the pick-up once the shock has passed
  // and he is still in the zone.
  _charController = Ref<CharacterController>(ch);
  if (ch->Shocked()) return;
  StartPickUp();
}

void HosePoint::OnTriggerExit(Collider& other) {
  if (!_charController || !CharacterOf(other)) return;
  _charController.reset();
  if (_pickUpLoadingBar) _pickUpLoadingBar->CancelLoading();
  // Clearing this lets the next entry begin a full new delay.
  _pickingUp = false;
}

void HosePoint::Update() {
  if (_charController && !_charController->Shocked() && !_pickingUp && _isDetached) StartPickUp();
  if (!_isDetached) return;
  if (platform::ParticleEffect* marker = _pickUpParticle.get()) {
    // The marker is a child of a nozzle that rolls about, so it is turned upright again each
    // frame.
    marker->transform()->setForward(platform::axis::up);
    if (_pickUpLoadingBar) _pickUpLoadingBar->transform()->setPosition(marker->transform()->position() + _progressBarOffset);
  }
}

void HosePoint::PickUp() {
  if (_playerController) Attach(_playerController->GetAttachPoint(), false);
}

void HosePoint::OnCollisionEnter(const platform::Collision& collision) {
  if (!_isDetached || !collision.sceneObject) return;
  // Tests the layer's bit in the mask: layer 0 gives 1 and layer 8 gives 256, so a mask of 1
  // accepts the first and rejects the second. The default mask of 0 accepts nothing.
  if ((_surfaceMask & (int32_t(1) << collision.sceneObject->layer())) == 0) return;
  platform::ParticleEffect* marker = _pickUpParticle.get();
  // Once the marker plays, further contacts leave it alone until Attach stops it.
  if (!marker || marker->isPlaying()) return;
  marker->transform()->SetParent(transform(), false);
  marker->transform()->setLocalPosition(Vec3(0));
  marker->Play();
}

// ---------------- Hydrant ----------------

void Hydrant::Reflect(platform::TypeBuilder<Hydrant>& b) {
  b.field("_rigidBody", &Hydrant::_rigidBody)
      .field("_waterParticle", &Hydrant::_waterParticle)
      .field("_force", &Hydrant::_force)
      .field("_torque", &Hydrant::_torque);
}

void Hydrant::OnEnable() { GameManager::OnCompleted.Add(this, &Hydrant::Activate); }
void Hydrant::OnDisable() { GameManager::OnCompleted.Remove(this, &Hydrant::Activate); }

void Hydrant::Activate() {
  if (_rigidBody) _rigidBody->setIsKinematic(false);
}

void Hydrant::OnCollisionEnter(const platform::Collision& collision) {
  if (!collision.sceneObject || !collision.sceneObject->GetComponentInParent<Van>(true)) return;
  platform::RigidBody* body = _rigidBody.get();
  if (!body) return;
  body->AddForce(Vec3(0, 1, 0) * _force, platform::ForceMode::Impulse);
  const Vec3 spin(static_cast<float>(platform::Random::Range(-1, 1)), static_cast<float>(platform::Random::Range(-1, 1)),
                  static_cast<float>(platform::Random::Range(-1, 1)));
  body->AddTorque(spin * _torque, platform::ForceMode::Impulse);
  if (platform::ParticleEffect* water = _waterParticle.get()) {
    water->Play();
    // Unparented with its world position kept, so the fountain stays in place while the hydrant
    // flies off.
    water->transform()->SetParent(nullptr, true);
  }
  // The callback holds a checked reference because the body may be destroyed before the next fixed
  // frame.
  Ref<platform::RigidBody> ref(body);
  CoroutineTemplate::DoAfterNextFixedFrameCoroutine(this, [ref] {
    if (ref) ref->setConstraints(platform::kFreezeNone);
  });
}

}  // namespace game::heist
