#pragma once
#include <memory>
#include <vector>

#include "platform/physics/physics.h"

namespace platform {

// The simulation of one world. It steps after the per-step callbacks of each fixed step,
// writes the bodies' poses back to their transforms and then raises the contact callbacks.
// This is what game code calls (settings, layers, ignored pairs, rays and overlaps); the
// components join the simulation through PhysicsRegistry instead.
class PhysicsWorld : public WorldModule {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  // The module of `world`, added on first use.
  static PhysicsWorld& Of(World& world);
  // The current world's module, or null when there is no world.
  static PhysicsWorld* Current();

  int order() const override { return -100; }
  void OnPhysicsStep(float dt) override;
  void OnLateUpdate() override;

  // Gravity and the layer matrix from a settings asset.
  void ApplySettings(const PhysicsSettings& settings);
  Vec3 gravity() const;
  void setGravity(const Vec3& g);
  void IgnoreLayerCollision(int a, int b, bool ignore);
  bool GetIgnoreLayerCollision(int a, int b) const;
  void IgnoreCollision(const Collider& a, const Collider& b, bool ignore);
  bool GetIgnoreCollision(const Collider& a, const Collider& b) const;

  bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit* hit, float maxDistance,
               int32_t layerMask, TriggerQuery triggers);
  std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                     int32_t layerMask, TriggerQuery triggers);
  std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, int32_t layerMask,
                                       TriggerQuery triggers);

  // Brings the simulation up to date with the scene (bodies added, moved or changed by code).
  void SyncNow();
  size_t bodyCount() const;
  size_t colliderCount() const;

  struct Impl;

 private:
  friend class PhysicsRegistry;  // the components' side of this module (physics_registry.h)
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
