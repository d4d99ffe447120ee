#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/assets/registry.h"
#include "platform/core/math.h"
#include "platform/runtime/runtime.h"

// Rigid bodies, colliders, contacts and queries. The simulation itself lives in the
// PhysicsWorld module; nothing here exposes the library underneath.
namespace platform {

class RigidBody;
class PhysicsWorld;

// How a force or torque given to a body changes its motion over one physics step.
// Torques count in radians (N·m, rad/s², N·m·s, rad/s); angular velocities read in degrees.
enum class ForceMode {
  Force,           // mass-dependent, spread over the step (N)
  Acceleration,    // mass-independent, spread over the step (m/s²)
  Impulse,         // mass-dependent, at once (N·s)
  VelocityChange,  // mass-independent, at once (m/s)
};

enum class CollisionDetectionMode { Discrete, Continuous };
enum class BodyInterpolation { None, Interpolate };

// Axes a body may not move along or turn about.
enum BodyConstraints : int32_t {
  kFreezeNone = 0,
  kFreezePositionX = 1 << 0,
  kFreezePositionY = 1 << 1,
  kFreezePositionZ = 1 << 2,
  kFreezeRotationX = 1 << 3,
  kFreezeRotationY = 1 << 4,
  kFreezeRotationZ = 1 << 5,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

// How the values of two touching surfaces make the value of the contact.
// When the two sides ask for different rules, the later one in this list wins.
enum class CombineMode { Average, Minimum, Multiply, Maximum };

// Whether queries report trigger volumes.
enum class TriggerQuery { Include, Ignore };

}  // namespace platform

// Names of the enumerations in files.
PLATFORM_ENUM_NAMES(platform::ForceMode, {"Force", platform::ForceMode::Force},
                    {"Acceleration", platform::ForceMode::Acceleration},
                    {"Impulse", platform::ForceMode::Impulse},
                    {"VelocityChange", platform::ForceMode::VelocityChange})
PLATFORM_ENUM_NAMES(platform::CollisionDetectionMode,
                    {"Discrete", platform::CollisionDetectionMode::Discrete},
                    {"Continuous", platform::CollisionDetectionMode::Continuous})
PLATFORM_ENUM_NAMES(platform::BodyInterpolation, {"None", platform::BodyInterpolation::None},
                    {"Interpolate", platform::BodyInterpolation::Interpolate})
PLATFORM_ENUM_NAMES(platform::CombineMode, {"Average", platform::CombineMode::Average},
                    {"Minimum", platform::CombineMode::Minimum},
                    {"Multiply", platform::CombineMode::Multiply},
                    {"Maximum", platform::CombineMode::Maximum})

namespace platform {

// A surface material shared by colliders.
class PhysicsMaterial : public Asset {
 public:
  static void Reflect(TypeBuilder<PhysicsMaterial>& b) {
    b.field("_friction", &PhysicsMaterial::friction)
        .field("_bounciness", &PhysicsMaterial::bounciness)
        .field("_frictionCombine", &PhysicsMaterial::frictionCombine)
        .field("_bounceCombine", &PhysicsMaterial::bounceCombine);
  }
  float friction = 0.6f;
  float bounciness = 0.f;
  CombineMode frictionCombine = CombineMode::Average;
  CombineMode bounceCombine = CombineMode::Average;
};

// Combines two surface values by the stronger of the two rules.
float CombineSurface(float a, CombineMode ma, float b, CombineMode mb);

// Two layers whose colliders pass through each other.
struct LayerPair {
  static void Reflect(TypeBuilder<LayerPair>& b) { b.field("a", &LayerPair::a).field("b", &LayerPair::b); }
  int a = 0;
  int b = 0;
};

// The physics settings asset: gravity and the layer collision matrix.
class PhysicsSettings : public Asset {
 public:
  static void Reflect(TypeBuilder<PhysicsSettings>& b) {
    b.field("_gravity", &PhysicsSettings::gravity)
        .field("_ignoredLayerPairs", &PhysicsSettings::ignoredLayerPairs);
  }
  Vec3 gravity{0, -9.81f, 0};
  std::vector<LayerPair> ignoredLayerPairs;
};

// Base of every collider: a shape placed at `center` in its object's frame.
class Collider : public Component {
 public:
  Collider() = default;
  Collider(const Collider& o)
      : Component(o), _center(o._center), _isTrigger(o._isTrigger), _material(o._material) {}
  ~Collider() override;

  Vec3 center() const { return _center; }
  void setCenter(const Vec3& c);
  bool isTrigger() const { return _isTrigger; }
  void setIsTrigger(bool v);
  PhysicsMaterial* material() const { return _material.get(); }
  void setMaterial(PhysicsMaterial* m);
  // The enabled body on this object or the nearest active ancestor; null for static scenery.
  RigidBody* attachedRigidBody() const;
  // True while the simulation holds this collider (enabled, active, accepted).
  bool inWorld() const;
  // World-space box around the collider as the simulation holds it (empty box when not in the world).
  void GetBounds(Vec3& min, Vec3& max) const;

  void OnEnable() override;
  void OnDisable() override;

  // Appends this shape as world-space triangles (navigation mesh build); spheres and capsules by their box.
  virtual void AppendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const = 0;

  // --- for the physics module ---
  void MarkShapeDirty();
  int32_t physicsSlot = -1;

 protected:
  template <class T>
  static void ReflectCommon(TypeBuilder<T>& b) {
    b.field("_center", &Collider::_center)
        .field("_isTrigger", &Collider::_isTrigger)
        .field("_material", &Collider::_material);
  }
  Vec3 _center{0, 0, 0};
  bool _isTrigger = false;
  Ref<PhysicsMaterial> _material;
};

class BoxCollider : public Collider {
 public:
  static void Reflect(TypeBuilder<BoxCollider>& b) {
    ReflectCommon(b);
    b.field("_size", &BoxCollider::_size);
  }
  Vec3 size() const { return _size; }
  void setSize(const Vec3& s);
  void AppendTriangles(std::vector<Vec3>& v, std::vector<int>& i) const override;

 private:
  friend class Collider;
  friend class PhysicsWorld;
  friend class PhysicsRegistry;
  Vec3 _size{1, 1, 1};
};

class SphereCollider : public Collider {
 public:
  static void Reflect(TypeBuilder<SphereCollider>& b) {
    ReflectCommon(b);
    b.field("_radius", &SphereCollider::_radius);
  }
  float radius() const { return _radius; }
  void setRadius(float r);
  void AppendTriangles(std::vector<Vec3>& v, std::vector<int>& i) const override;

 private:
  friend class Collider;
  friend class PhysicsWorld;
  friend class PhysicsRegistry;
  float _radius = 0.5f;
};

// A cylinder with half-sphere ends; `height` counts the ends, `direction` 0/1/2 is the X/Y/Z axis.
class CapsuleCollider : public Collider {
 public:
  static void Reflect(TypeBuilder<CapsuleCollider>& b) {
    ReflectCommon(b);
    b.field("_radius", &CapsuleCollider::_radius)
        .field("_height", &CapsuleCollider::_height)
        .field("_direction", &CapsuleCollider::_direction);
  }
  float radius() const { return _radius; }
  void setRadius(float r);
  float height() const { return _height; }
  void setHeight(float h);
  int direction() const { return _direction; }
  void setDirection(int axis);
  void AppendTriangles(std::vector<Vec3>& v, std::vector<int>& i) const override;

 private:
  friend class Collider;
  friend class PhysicsWorld;
  friend class PhysicsRegistry;
  float _radius = 0.5f;
  float _height = 2.f;
  int _direction = 1;
};

// Triangles in the object's frame; static scenery only (refused under a rigid body).
class MeshCollider : public Collider {
 public:
  static void Reflect(TypeBuilder<MeshCollider>& b) {
    ReflectCommon(b);
    b.field("_vertices", &MeshCollider::_vertices).field("_triangles", &MeshCollider::_triangles);
  }
  const std::vector<Vec3>& vertices() const { return _vertices; }
  const std::vector<int>& triangles() const { return _triangles; }
  void SetMesh(std::vector<Vec3> vertices, std::vector<int> triangles);
  void AppendTriangles(std::vector<Vec3>& v, std::vector<int>& i) const override;

 private:
  friend class Collider;
  friend class PhysicsWorld;
  friend class PhysicsRegistry;
  std::vector<Vec3> _vertices;
  std::vector<int> _triangles;
};

// A simulated body: the colliders on its object and on children without a body of their own
// make up its shape. A body of one collider turns about that collider's centre; a body of
// several about its object's origin. Contact callbacks reach the body's object as well as
// the object of the collider that touched.
class RigidBody : public Component {
 public:
  static void Reflect(TypeBuilder<RigidBody>& b) {
    b.field("_mass", &RigidBody::_mass)
        .field("_drag", &RigidBody::_drag)
        .field("_angularDrag", &RigidBody::_angularDrag)
        .field("_useGravity", &RigidBody::_useGravity)
        .field("_isKinematic", &RigidBody::_isKinematic)
        .field("_interpolation", &RigidBody::_interpolation)
        .field("_collisionDetection", &RigidBody::_collisionDetection)
        .field("_constraints", &RigidBody::_constraints);
  }
  RigidBody() = default;
  RigidBody(const RigidBody& o);
  ~RigidBody() override;

  float mass() const { return _mass; }
  void setMass(float m);
  float drag() const { return _drag; }
  void setDrag(float d);
  float angularDrag() const { return _angularDrag; }
  void setAngularDrag(float d);
  bool useGravity() const { return _useGravity; }
  void setUseGravity(bool v);
  bool isKinematic() const { return _isKinematic; }
  void setIsKinematic(bool v);
  BodyInterpolation interpolation() const { return _interpolation; }
  void setInterpolation(BodyInterpolation i) { _interpolation = i; }
  CollisionDetectionMode collisionDetectionMode() const { return _collisionDetection; }
  void setCollisionDetectionMode(CollisionDetectionMode m);
  int32_t constraints() const { return _constraints; }
  void setConstraints(int32_t c);

  Vec3 velocity() const;
  void setVelocity(const Vec3& v);
  // Degrees per second about each world axis.
  Vec3 angularVelocity() const;
  void setAngularVelocity(const Vec3& degreesPerSecond);
  // The simulated pose (the transform may show an interpolated one between steps).
  Vec3 position() const;
  Quat rotation() const;

  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
  // Kinematic bodies: move there over the next step, pushing what is in the way.
  void MovePosition(const Vec3& p);
  void MoveRotation(const Quat& q);

  bool IsSleeping() const;
  void WakeUp();
  void Sleep();
  // True while the simulation holds this body (enabled, active, accepted).
  bool inWorld() const;

  void OnEnable() override;
  void OnDisable() override;

  // --- for the physics module ---
  int32_t physicsSlot = -1;
  void MarkDirty();

 private:
  friend class PhysicsWorld;
  friend class PhysicsRegistry;
  float _mass = 1.f;
  float _drag = 0.f;
  float _angularDrag = 0.05f;
  bool _useGravity = true;
  bool _isKinematic = false;
  BodyInterpolation _interpolation = BodyInterpolation::None;
  CollisionDetectionMode _collisionDetection = CollisionDetectionMode::Discrete;
  int32_t _constraints = kFreezeNone;
  // Motion asked for before the body entered the world.
  Vec3 pendingVelocity_{0, 0, 0};
  Vec3 pendingAngular_{0, 0, 0};
};

// A ball-and-socket joint with a swing cone and a twist range, for chains of limbs. It joins the body
// on its object to `connectedBody` at `anchor` (in this object's frame); `axis` is the twist axis.
class ConeTwistJoint : public Component {
 public:
  static void Reflect(TypeBuilder<ConeTwistJoint>& b) {
    b.field("_connectedBody", &ConeTwistJoint::_connectedBody)
        .field("_anchor", &ConeTwistJoint::_anchor)
        .field("_axis", &ConeTwistJoint::_axis)
        .field("_swingSpan1", &ConeTwistJoint::_swingSpan1)
        .field("_swingSpan2", &ConeTwistJoint::_swingSpan2)
        .field("_twistSpan", &ConeTwistJoint::_twistSpan);
  }
  ConeTwistJoint() = default;
  ConeTwistJoint(const ConeTwistJoint& o)
      : Component(o),
        _connectedBody(o._connectedBody),
        _anchor(o._anchor),
        _axis(o._axis),
        _swingSpan1(o._swingSpan1),
        _swingSpan2(o._swingSpan2),
        _twistSpan(o._twistSpan) {}
  ~ConeTwistJoint() override;

  RigidBody* connectedBody() const { return _connectedBody.get(); }
  void setConnectedBody(RigidBody* b);
  Vec3 anchor() const { return _anchor; }
  void setAnchor(const Vec3& a);
  Vec3 axis() const { return _axis; }
  void setAxis(const Vec3& a);
  // Limits in degrees.
  void SetLimits(float swingSpan1, float swingSpan2, float twistSpan);
  float swingSpan1() const { return _swingSpan1; }
  float swingSpan2() const { return _swingSpan2; }
  float twistSpan() const { return _twistSpan; }
  bool inWorld() const;

  void OnEnable() override;
  void OnDisable() override;
  int32_t physicsSlot = -1;

 private:
  friend class PhysicsWorld;
  friend class PhysicsRegistry;
  Ref<RigidBody> _connectedBody;
  Vec3 _anchor{0, 0, 0};
  Vec3 _axis{0, 1, 0};
  float _swingSpan1 = 30.f;
  float _swingSpan2 = 30.f;
  float _twistSpan = 20.f;
};

struct ContactPoint {
  Vec3 point{0, 0, 0};
  // Points from the other collider toward this side.
  Vec3 normal{0, 1, 0};
  // Negative when the shapes overlap.
  float separation = 0;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// What one side of a collision learns about the other.
struct Collision {
  Collider* collider = nullptr;        // the other collider
  RigidBody* rigidBody = nullptr;      // its body, null for static scenery
  SceneObject* sceneObject = nullptr;  // its object
  Transform* transform = nullptr;
  // This side's velocity minus the other's, just before the step that made the contact.
  Vec3 relativeVelocity{0, 0, 0};
  std::vector<ContactPoint> contacts;  // empty on exit
};

struct RaycastHit {
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};
  float distance = 0;
  Collider* collider = nullptr;
  RigidBody* rigidBody() const { return collider ? collider->attachedRigidBody() : nullptr; }
  Transform* transform() const { return collider ? collider->transform() : nullptr; }
};

// Queries and settings over the current world's physics.
class Physics {
 public:
  static constexpr int32_t AllLayers = -1;
  static constexpr int32_t DefaultRaycastLayers = AllLayers;
  static constexpr float Infinity = std::numeric_limits<float>::infinity();

  static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                      float maxDistance = Infinity, int32_t layerMask = DefaultRaycastLayers,
                      TriggerQuery triggers = TriggerQuery::Include);
  static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = Infinity,
                      int32_t layerMask = DefaultRaycastLayers,
                      TriggerQuery triggers = TriggerQuery::Include);
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                      int32_t layerMask = DefaultRaycastLayers,
                      TriggerQuery triggers = TriggerQuery::Include) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
  }
  // Every collider the ray meets, nearest first.
  static std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                            float maxDistance = Infinity,
                                            int32_t layerMask = DefaultRaycastLayers,
                                            TriggerQuery triggers = TriggerQuery::Include);
  static std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, int32_t layerMask = AllLayers,
                                              TriggerQuery triggers = TriggerQuery::Include);

  static void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
  static bool GetIgnoreCollision(const Collider& a, const Collider& b);
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);
  static Vec3 gravity();
  static void setGravity(const Vec3& g);
};

// Registers the physics components and assets by name (idempotent).
void RegisterPhysicsTypes();

}  // namespace platform
