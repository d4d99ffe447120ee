#pragma once
#include <memory>
#include <vector>

#include "platform/physics/physics.h"

namespace platform {

// The simulation of one world. It steps after the per-step callbacks of each fixed step,
// writes the bodies' poses back to their transforms and then raises the contact callbacks.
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

  // --- used by the components ---
  void Add(Collider& c);
  void Remove(Collider& c);
  void Add(RigidBody& b);
  void Remove(RigidBody& b);
  void Add(ConeTwistJoint& j);
  void Remove(ConeTwistJoint& j);
  void ShapeChanged(Collider& c);
  void BodyChanged(RigidBody& b);
  void JointChanged(ConeTwistJoint& j);
  bool Holds(const Collider& c) const;
  bool Holds(const RigidBody& b) const;
  bool Holds(const ConeTwistJoint& j) const;
  void GetBounds(const Collider& c, Vec3& min, Vec3& max) const;

  Vec3 Velocity(const RigidBody& b) const;
  void SetVelocity(RigidBody& b, const Vec3& v);
  Vec3 AngularVelocity(const RigidBody& b) const;
  void SetAngularVelocity(RigidBody& b, const Vec3& radians);
  bool BodyPose(const RigidBody& b, Vec3& p, Quat& q) const;
  void AddForce(RigidBody& b, const Vec3& f, ForceMode mode);
  void AddTorque(RigidBody& b, const Vec3& t, ForceMode mode);
  void AddForceAtPosition(RigidBody& b, const Vec3& f, const Vec3& at, ForceMode mode);
  void MoveKinematic(RigidBody& b, const Vec3* p, const Quat* q);
  bool IsSleeping(const RigidBody& b) const;
  void SetSleeping(RigidBody& b, bool sleep);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
