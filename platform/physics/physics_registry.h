#pragma once
#include "platform/core/math.h"
#include "platform/physics/physics_world.h"

namespace platform {

// What the physics components tell the simulation and ask of it: joining and leaving it,
// changes of their settings, and the simulated motion of bodies. Game code speaks to the
// components, and to PhysicsWorld for rays, overlaps and layers, never to this.
class PhysicsRegistry {
 public:
  // The registry of the component's world, adding the physics module on first use; null for
  // template objects and objects outside a world.
  static PhysicsRegistry* Of(const Component& c);
  // The same, but null when the world has no physics module yet.
  static PhysicsRegistry* Existing(const Component& c);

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

 private:
  friend struct PhysicsWorld::Impl;
  explicit PhysicsRegistry(PhysicsWorld::Impl* impl) : impl_(impl) {}
  PhysicsWorld::Impl* impl_;
};

}  // namespace platform
