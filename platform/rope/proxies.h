#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include "platform/core/math.h"
#include "platform/assets/registry.h"
#include "platform/runtime/component.h"

namespace platform {

// Collision filter of particles and rope colliders: the upper 16 bits are the categories it collides
// with (mask), the lower 16 bits its own categories.
namespace ropefilter {
constexpr int32_t Make(uint32_t mask, uint32_t category) {
  return static_cast<int32_t>(((mask & 0xFFFFu) << 16) | (category & 0xFFFFu));
}
constexpr uint32_t Mask(int32_t filter) { return (static_cast<uint32_t>(filter) >> 16) & 0xFFFFu; }
constexpr uint32_t Category(int32_t filter) { return static_cast<uint32_t>(filter) & 0xFFFFu; }
constexpr bool Collide(int32_t a, int32_t b) { return (Mask(a) & Category(b)) != 0 && (Mask(b) & Category(a)) != 0; }
// Collides with everything, belongs to category 0.
constexpr int32_t Default = Make(0xFFFFu, 1u);
}  // namespace ropefilter

// A collision shape as the rope sees it, in the local frame of its object.
struct RopeShape {
  enum class Kind : int32_t { None = 0, Sphere = 1, Box = 2, Capsule = 3 };
  Kind kind = Kind::None;
  Vec3 center{0, 0, 0};
  Vec3 size{1, 1, 1};  // box: full edge lengths
  float radius = 0.5f;  // sphere, capsule
  float height = 2.f;   // capsule: end to end, caps included
  int32_t direction = 1;  // capsule axis: 0 = X, 1 = Y, 2 = Z

  static void Reflect(TypeBuilder<RopeShape>& b);
};

// The live pose and shape of a collider, in world space.
struct RopeShapePose {
  RopeShape shape;
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1, 1, 1};
};

// What the rope needs of a rigid body of the physics world. The physics layer implements it over its
// body; the rope reads the state once per step and hands back the velocity change it caused.
class RopeBodyLink {
 public:
  virtual ~RopeBodyLink() = default;
  // False once the body it stands for is gone; the proxy then looks for a body again.
  virtual bool valid() const { return true; }
  virtual bool isKinematic() const = 0;
  virtual float mass() const = 0;
  virtual Vec3 centerOfMass() const = 0;  // world
  virtual Quat rotation() const = 0;
  virtual glm::mat3 inverseInertiaWorld() const = 0;
  virtual Vec3 velocity() const = 0;
  virtual Vec3 angularVelocity() const = 0;
  virtual void AddVelocityChange(const Vec3& linear, const Vec3& angular) = 0;
};

class RopeRigidBody;

// Makes a scene collider take part in the rope simulation: particles are kept outside it and can be
// pinned to it. The shape comes from the source collider through the installed reader (without a
// source and without an authored shape, from the first readable collider on this object), or from the
// proxy's own authored shape when the source cannot be read.
class RopeCollider : public Component {
 public:
  // Reads a collider component of the physics layer; false when it is not one it knows.
  using ColliderReader = std::function<bool(const Component& collider, RopeShapePose& out)>;
  static void SetColliderReader(ColliderReader reader);
  static const ColliderReader& colliderReader();

  RopeShape shape;
  int32_t filter = ropefilter::Default;
  float friction = 0.3f;

  Component* sourceCollider() const { return source_.get(); }
  // The rope picks up the new shape at its next step.
  void setSourceCollider(Component* collider) { source_ = Ref<Component>(collider); }

  // False when there is nothing to collide with (no readable source and no authored shape).
  bool ReadShape(RopeShapePose& out) const;
  // The body of this collider for the rope, if any (a rope rigid-body proxy on this object or above).
  RopeRigidBody* body() const;

  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(TypeBuilder<RopeCollider>& b);

 private:
  Ref<Component> source_;
};

// Makes a rigid body take part in the rope simulation: pins, dynamic attachments and collisions push
// and pull it. Switched off or kinematic for particles, it only moves the rope, never the reverse.
class RopeRigidBody : public Component {
 public:
  // Finds the physics body on an object; installed by the physics layer.
  using BodyReader = std::function<std::shared_ptr<RopeBodyLink>(SceneObject& object)>;
  static void SetBodyReader(BodyReader reader);

  bool kinematicForParticles = false;

  // A body set here wins over the reader's.
  void setBody(std::shared_ptr<RopeBodyLink> body) {
    body_ = std::move(body);
    fromReader_ = !body_;
  }
  // The linked body, looked up through the reader on first use.
  RopeBodyLink* body();
  // True when the rope may move this body.
  bool takesImpulses();

  static void Reflect(TypeBuilder<RopeRigidBody>& b);

 private:
  std::shared_ptr<RopeBodyLink> body_;
  bool fromReader_ = true;
};

// Signed distance from a point to a shape (negative inside), the surface normal there, all in world space.
bool ShapeDistance(const RopeShapePose& s, const Vec3& point, float& distance, Vec3& normal);

}  // namespace platform

PLATFORM_ENUM_NAMES(platform::RopeShape::Kind, {"None", platform::RopeShape::Kind::None},
                    {"Sphere", platform::RopeShape::Kind::Sphere}, {"Box", platform::RopeShape::Kind::Box},
                    {"Capsule", platform::RopeShape::Kind::Capsule})
