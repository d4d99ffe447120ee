/*
 * Fires bullets from a small reusable pool and lets the gun fall when its guard is blown. Init has
 * to run before Shot can fire: it fills the pool, Shot takes a bullet out, and the bullet's
 * OnReturn event puts it back. While held, the gun is kinematic with its collider off; Detach
 * reverses both.
 */
#include "game/guards/weapon.h"

#include "game/guards/debugger.h"
#include "game/guards/enemy_controller.h"
#include "platform/input/input.h"

namespace game::guards {

using platform::Vec3;

void Weapon::Reflect(platform::TypeBuilder<Weapon>& b) {
  b.field("_bulletPoint", &Weapon::_bulletPoint)
      .field("_bulletTemplate", &Weapon::_bulletTemplate)
      .field("_shotParticle", &Weapon::_shotParticle)
      .field("_shockDuration", &Weapon::_shockDuration)
      .field("_rigidBody", &Weapon::_rigidBody)
      .field("_collider", &Weapon::_collider)
      .field("_controller", &Weapon::_controller);
}

// A copy makes its own pool when its guard starts.
Weapon::Weapon(const Weapon& o)
    : Component(o),
      _bulletPoint(o._bulletPoint),
      _bulletTemplate(o._bulletTemplate),
      _shotParticle(o._shotParticle),
      _shockDuration(o._shockDuration),
      _rigidBody(o._rigidBody),
      _collider(o._collider),
      _controller(o._controller) {}

void Weapon::Init(platform::Collider* ignoredCollider) {
  _bulletPool.clear();
  // Without a template the pool stays empty, and each later shot is skipped.
  if (!_bulletTemplate) return;
  platform::World& world = *this->world();
  for (int i = 0; i < kPoolSize; ++i) {
    platform::SceneObject* copy = world.Instantiate(*_bulletTemplate->sceneObject(), transform()->position(),
                                                    transform()->rotation());
    copy->transform()->SetParent(transform(), true);
    Bullet* bullet = copy->GetComponent<Bullet>();
    bullet->Init(ignoredCollider);
    // Subscribed once at creation; the same handler serves each flight of this bullet.
    bullet->OnReturn.Add(this, &Weapon::ReturnBulletToPool);
    _bulletPool.emplace_back(bullet);
  }
}

void Weapon::Shot(const Vec3& direction) {
  // Drop bullets whose objects are gone, then fire the top one; none left, no shot.
  while (!_bulletPool.empty() && !_bulletPool.back()) _bulletPool.pop_back();
  if (_bulletPool.empty()) return;
  Bullet* bullet = _bulletPool.back().get();
  // Taken out before the launch, so a bullet in flight cannot be fired again: with both away, a
  // third shot does nothing until one returns.
  _bulletPool.pop_back();
  bullet->Launch(_bulletPoint ? _bulletPoint->position() : transform()->position(), direction, _shockDuration);
  if (_shotParticle) _shotParticle->Play();
}

void Weapon::ReturnBulletToPool(Bullet* bullet) {
  bullet->transform()->SetParent(transform(), true);
  // Set after the parent, since the zero is relative to the gun. The bullet then goes on top and
  // is the next one fired.
  bullet->transform()->setLocalPosition(Vec3(0));
  bullet->sceneObject()->SetActive(false);
  _bulletPool.emplace_back(bullet);
}

void Weapon::Detach() {
  // Comes before the collider is enabled, so the gun does not push against its own guard as it
  // drops.
  if (_controller && _collider) _controller->IgnoreCollisionsWith(*_collider);
  transform()->SetParent(nullptr);
  if (_rigidBody) _rigidBody->setIsKinematic(false);
  if (_collider) _collider->setEnabled(true);
}

// Paired with OnDisable, so a disabled gun does not react to the blow.
void Weapon::OnEnable() {
  if (_controller) _controller->OnStartBlow().Add(this, &Weapon::Detach);
}

void Weapon::OnDisable() {
  if (_controller) _controller->OnStartBlow().Remove(this, &Weapon::Detach);
}

void Weapon::Start() {
  if (_rigidBody) _rigidBody->setIsKinematic(true);
  if (_collider) _collider->setEnabled(false);
}

void Weapon::Update() {
#ifndef NDEBUG
  // Development aid: free the gun from the hand and stop in the debugger, if one is attached.
  if (platform::Input::GetKeyDown(kDebugKey)) {
    // Cuts the parent link alone: a held gun stays kinematic and hangs in place instead of
    // falling.
    transform()->SetParent(nullptr);
    BreakIfDebugging();
  }
#endif
}

void Weapon::OnDestroy() {
  for (auto& b : _bulletPool)
    if (b) b->OnReturn.Remove(this, &Weapon::ReturnBulletToPool);
}

}  // namespace game::guards
