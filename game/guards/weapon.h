#pragma once
#include <vector>

#include "game/guards/bullet.h"
#include "platform/assets/registry.h"
#include "platform/fx/particles.h"
#include "platform/physics/physics.h"
#include "platform/runtime/component.h"

namespace game::guards {

class EnemyController;

// The guard's stun gun with its pool of two bullets; drops from the hand when the guard is blown.
class Weapon : public platform::Component {
 public:
  static constexpr int kPoolSize = 2;
  // The development aid's key: no steering key (WASD and the arrows steer).
  static constexpr const char* kDebugKey = "f9";

  static void Reflect(platform::TypeBuilder<Weapon>& b);
  Weapon() = default;
  Weapon(const Weapon& o);

  void Init(platform::Collider* ignoredCollider);
  // Fires the top bullet of the pool along `direction` (a unit vector); with the pool empty the shot
  // is skipped.
  void Shot(const platform::Vec3& direction);
  void ReturnBulletToPool(Bullet* bullet);
  void Detach();

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Top of the stack last.
  const std::vector<platform::Ref<Bullet>>& pool() const { return _bulletPool; }

  platform::Ref<platform::Transform> _bulletPoint;
  platform::Ref<Bullet> _bulletTemplate;
  platform::Ref<platform::ParticleEffect> _shotParticle;
  float _shockDuration = 3;
  platform::Ref<platform::RigidBody> _rigidBody;
  platform::Ref<platform::Collider> _collider;
  platform::Ref<EnemyController> _controller;

 private:
  std::vector<platform::Ref<Bullet>> _bulletPool;
};

}  // namespace game::guards
