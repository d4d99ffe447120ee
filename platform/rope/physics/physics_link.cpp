#include "platform/rope/physics/physics_link.h"

#include <algorithm>

#include "platform/physics/physics.h"
#include "platform/rope/proxies.h"
#include "platform/runtime/scene_object.h"

namespace platform {

namespace {

bool ReadPhysicsCollider(const Component& c, RopeShapePose& out) {
  // Read every physics step: the casts go through the components' type answers.
  Component* any = const_cast<Component*>(&c);
  const auto* col = ComponentAs<Collider>(any);
  // Triggers are volumes, not surfaces: the rope passes through them.
  if (!col || col->isTrigger()) return false;
  RopeShape shape;
  shape.center = col->center();
  if (auto* box = ComponentAs<BoxCollider>(any)) {
    shape.kind = RopeShape::Kind::Box;
    shape.size = box->size();
  } else if (auto* sphere = ComponentAs<SphereCollider>(any)) {
    shape.kind = RopeShape::Kind::Sphere;
    shape.radius = sphere->radius();
  } else if (auto* capsule = ComponentAs<CapsuleCollider>(any)) {
    shape.kind = RopeShape::Kind::Capsule;
    shape.radius = capsule->radius();
    shape.height = capsule->height();
    shape.direction = capsule->direction();
  } else {
    return false;  // mesh colliders: the proxy's own shape stands in
  }
  const Transform* t = col->transform();
  out.shape = shape;
  out.position = t->position();
  out.rotation = t->rotation();
  out.scale = t->lossyScale();
  return true;
}

// A physics body as the rope sees it.
class PhysicsBodyLink final : public RopeBodyLink {
 public:
  explicit PhysicsBodyLink(RigidBody* b) : body_(b) {}
  bool valid() const override { return static_cast<bool>(body_); }
  bool isKinematic() const override {
    RigidBody* b = body_.get();
    return !b || !b->isActiveAndEnabled() || b->isKinematic();
  }
  float mass() const override { return body_ ? body_->mass() : 0.f; }
  Vec3 centerOfMass() const override { return body_ ? body_->position() : Vec3(0); }
  Quat rotation() const override { return body_ ? body_->rotation() : Quat(1, 0, 0, 0); }
  glm::mat3 inverseInertiaWorld() const override {
    // The physics layer does not expose its inertia: a solid box of the colliders' bounds is close enough
    // for how the rope turns a body.
    RigidBody* b = body_.get();
    if (!b || b->mass() <= 0) return glm::mat3(0.f);
    Vec3 lo(1e30f), hi(-1e30f);
    for (Collider* c : b->sceneObject()->GetComponentsInChildren<Collider>()) {
      if (c->isTrigger() || c->attachedRigidBody() != b) continue;
      Vec3 a, z;
      c->GetBounds(a, z);
      if (z.x < a.x) continue;
      lo = glm::min(lo, a);
      hi = glm::max(hi, z);
    }
    Vec3 e = hi.x >= lo.x ? hi - lo : Vec3(0.5f);
    e = glm::max(e, Vec3(0.05f));
    const float m = b->mass();
    const Vec3 inertia = m / 12.f * Vec3(e.y * e.y + e.z * e.z, e.x * e.x + e.z * e.z, e.x * e.x + e.y * e.y);
    return glm::mat3(Vec3(1.f / inertia.x, 0, 0), Vec3(0, 1.f / inertia.y, 0), Vec3(0, 0, 1.f / inertia.z));
  }
  Vec3 velocity() const override { return body_ ? body_->velocity() : Vec3(0); }
  Vec3 angularVelocity() const override { return body_ ? glm::radians(body_->angularVelocity()) : Vec3(0); }
  void AddVelocityChange(const Vec3& linear, const Vec3& angular) override {
    RigidBody* b = body_.get();
    if (!b || b->isKinematic()) return;
    b->AddForce(linear, ForceMode::VelocityChange);
    b->AddTorque(angular, ForceMode::VelocityChange);
  }

 private:
  Ref<RigidBody> body_;
};

}  // namespace

void LinkRopeToPhysics() {
  RopeCollider::SetColliderReader(ReadPhysicsCollider);
  RopeRigidBody::SetBodyReader([](SceneObject& o) -> std::shared_ptr<RopeBodyLink> {
    RigidBody* b = o.GetComponent<RigidBody>();
    if (!b) return nullptr;
    return std::make_shared<PhysicsBodyLink>(b);
  });
}

}  // namespace platform
