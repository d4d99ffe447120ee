#pragma once
#include "platform/assets/registry.h"
#include "platform/core/event.h"
#include "platform/fx/particles.h"
#include "platform/physics/physics.h"
#include "platform/runtime/component.h"

namespace game::guards {

// A stun bullet of a gun's pool: flies from the muzzle, shocks the robber it touches, and goes
// back to its gun on its first collision or when its lifetime runs out.
class Bullet : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<Bullet>& b);
  Bullet();
  Bullet(const Bullet& o);

  // Never collides with `ignoredCollider` (the body of the guard that fires it); waits inactive.
  void Init(platform::Collider* ignoredCollider);
  void Launch(const platform::Vec3& position, const platform::Vec3& direction, float shockDuration);
  void ReturnToPool();
  void ReturnParticle();

  void Start() override;
  void OnCollisionEnter(const platform::Collision& collision) override;

  bool flying() const { return flying_; }
  float shockDuration() const { return _shockDuration; }

  platform::Ref<platform::ParticleEffect> _hitParticle;
  platform::Ref<platform::RigidBody> _rigidBody;
  platform::Ref<platform::Collider> _collider;
  float _speed = 20;
  float _lifeTime = 5;
  float _shockDuration = 0;
  platform::Event<Bullet*> OnReturn;

 private:
  void RegisterOperations();
  // Set from launch to return: a flight ends at its first contact, however many the step reports.
  bool flying_ = false;
};

}  // namespace game::guards
