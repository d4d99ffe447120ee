/*
 * Flies a pooled bullet, shocks the player it hits and plays an impact effect. Launch starts the
 * lifetime timer and the flight; a collision or the timer ends it through ReturnToPool, which
 * raises OnReturn with the bullet. The flag flying_ marks the time between the two, and the effect
 * is detached on impact and fetched back later by ReturnParticle.
 */
#include "game/guards/bullet.h"

#include "game/heist/character_controller.h"
#include "platform/runtime/transform.h"

namespace game::guards {

using platform::Vec3;

void Bullet::Reflect(platform::TypeBuilder<Bullet>& b) {
  b.field("_hitParticle", &Bullet::_hitParticle)
      .field("_rigidBody", &Bullet::_rigidBody)
      .field("_collider", &Bullet::_collider)
      .field("_speed", &Bullet::_speed)
      .field("_lifeTime", &Bullet::_lifeTime)
      .field("_shockDuration", &Bullet::_shockDuration);
}

Bullet::Bullet() { RegisterOperations(); }

Bullet::Bullet(const Bullet& o)
    : Component(o),
      _hitParticle(o._hitParticle),
      _rigidBody(o._rigidBody),
      _collider(o._collider),
      _speed(o._speed),
      _lifeTime(o._lifeTime),
      _shockDuration(o._shockDuration) {
  RegisterOperations();
}

void Bullet::RegisterOperations() {
  RegisterOperation("ReturnToPool", &Bullet::ReturnToPool);
  RegisterOperation("ReturnParticle", &Bullet::ReturnParticle);
}

void Bullet::Init(platform::Collider* ignoredCollider) {
  if (_collider && ignoredCollider) platform::Physics::IgnoreCollision(*_collider, *ignoredCollider);
  sceneObject()->SetActive(false);
}

void Bullet::Launch(const Vec3& position, const Vec3& direction, float shockDuration) {
  Invoke("ReturnToPool", _lifeTime);
  _shockDuration = shockDuration;
  flying_ = true;
  sceneObject()->SetActive(true);
  transform()->SetParent(nullptr);
  transform()->setPosition(position);
  // The direction must be of unit length: the rotation from up requires it, and it also scales
  // _speed in the velocity below.
  transform()->setRotation(glm::rotation(platform::axis::up, direction));
  if (_rigidBody) _rigidBody->setVelocity(direction * _speed);
}

void Bullet::ReturnToPool() {
  // Drops the lifetime call still pending after a hit, which could otherwise end the bullet's next
  // flight early.
  CancelInvoke("ReturnToPool");
  flying_ = false;
  OnReturn.Invoke(this);
}

void Bullet::ReturnParticle() {
  if (!_hitParticle) return;
  _hitParticle->transform()->SetParent(transform());
  _hitParticle->transform()->setLocalPosition(Vec3(0));
}

void Bullet::Start() {
  if (_hitParticle) _hitParticle->Stop();
}

void Bullet::OnCollisionEnter(const platform::Collision& collision) {
  // Contacts that arrive after the flight has ended are ignored, so one hit cannot return the
  // bullet twice.
  if (!flying_) return;
  heist::CharacterController* player =
      collision.sceneObject ? collision.sceneObject->GetComponent<heist::CharacterController>() : nullptr;
  if (player) {
    const Vec3 toPlayer = player->transform()->position() - transform()->position();
    const float len = glm::length(toPlayer);
    // At zero distance there is no direction to give, so a zero vector is passed instead of
    // dividing by zero.
    player->Shock(_shockDuration, len > 0 ? toPlayer / len : Vec3(0));
  }
  if (_hitParticle && !collision.contacts.empty()) {
    const platform::ContactPoint& contact = collision.contacts.front();
    platform::Transform* fx = _hitParticle->transform();
    fx->setPosition(contact.point);
    fx->SetParent(nullptr);
    // The up hint must not run parallel to the normal; for a floor normal of (0, 1, 0) forward is
    // used instead.
    fx->setRotation(platform::LookRotation(contact.normal, std::abs(contact.normal.y) > 0.99f ? platform::axis::forward
                                                                                              : platform::axis::up));
    _hitParticle->Play();
    Invoke("ReturnParticle", _hitParticle->duration());
  }
  ReturnToPool();
}

}  // namespace game::guards
