/*
 * Connects scene colliders and rigid bodies to the rope simulation without depending on a physics
 * engine. Two installed callbacks, shared by the whole process, translate engine components: one
 * fills a RopeShapePose, the other returns a RopeBodyLink. Colliders register with the world's
 * RopeWorld while enabled, ReadShape gives their current pose, and ShapeDistance turns such a pose
 * and a point into a distance and a normal.
 */
#include "platform/rope/proxies.h"

#include <algorithm>
#include <cmath>

#include "platform/rope/solver.h"
#include "platform/runtime/scene_object.h"
#include "platform/runtime/world.h"

namespace platform {

namespace {
RopeCollider::ColliderReader& ColliderReaderSlot() {
  static RopeCollider::ColliderReader r;
  return r;
}
RopeRigidBody::BodyReader& BodyReaderSlot() {
  static RopeRigidBody::BodyReader r;
  return r;
}
}  // namespace

void RopeShape::Reflect(TypeBuilder<RopeShape>& b) {
  b.field("kind", &RopeShape::kind)
      .field("center", &RopeShape::center)
      .field("size", &RopeShape::size)
      .field("radius", &RopeShape::radius)
      .field("height", &RopeShape::height)
      .field("direction", &RopeShape::direction);
}

void RopeCollider::SetColliderReader(ColliderReader reader) { ColliderReaderSlot() = std::move(reader); }
const RopeCollider::ColliderReader& RopeCollider::colliderReader() { return ColliderReaderSlot(); }

// Tries the source collider, or a scan of this object when there is neither a source nor an
// authored shape, and then falls back to the authored shape. A failed read may already have
// written to out, so its contents count only when the result is true.
bool RopeCollider::ReadShape(RopeShapePose& out) const {
  const auto& reader = ColliderReaderSlot();
  if (reader) {
    auto read = [&](const Component& c) {
      return c.isActiveAndEnabled() && reader(c, out) && out.shape.kind != RopeShape::Kind::None;
    };
    if (Component* src = source_.get()) {
      if (read(*src)) return true;
    } else if (shape.kind == RopeShape::Kind::None) {
      // No source given: the first collider on this object the reader knows.
      for (auto& c : sceneObject()->components())
        if (c.get() != this && !c->lifecycle().destroyed && read(*c)) return true;
    }
  }
  if (shape.kind == RopeShape::Kind::None) return false;
  // All four fields are written again here, which replaces whatever a failed reader left behind.
  const Transform* t = transform();
  out.shape = shape;
  out.position = t->position();
  out.rotation = t->rotation();
  out.scale = t->lossyScale();
  return true;
}

RopeRigidBody* RopeCollider::body() const { return GetComponentInParent<RopeRigidBody>(); }

void RopeCollider::OnEnable() {
  if (World* w = world()) RopeWorld::Of(*w).AddCollider(this);
}
void RopeCollider::OnDisable() {
  if (World* w = world())
    if (auto* m = w->GetModule<RopeWorld>()) m->RemoveCollider(this);
}

void RopeCollider::Reflect(TypeBuilder<RopeCollider>& b) {
  b.field("shape", &RopeCollider::shape).field("filter", &RopeCollider::filter).field("friction", &RopeCollider::friction);
}

void RopeRigidBody::SetBodyReader(BodyReader reader) { BodyReaderSlot() = std::move(reader); }

RopeBodyLink* RopeRigidBody::body() {
  // A null answer is not remembered, so the reader is asked again on the next call and a body
  // added later is still found. A body given through setBody is not replaced here, even once it
  // turns invalid.
  if ((!body_ || !body_->valid()) && fromReader_ && BodyReaderSlot() && sceneObject())
    body_ = BodyReaderSlot()(*sceneObject());
  return body_.get();
}

bool RopeRigidBody::takesImpulses() {
  if (!isActiveAndEnabled() || kinematicForParticles) return false;
  RopeBodyLink* b = body();
  return b && !b->isKinematic() && b->mass() > 0;
}

void RopeRigidBody::Reflect(TypeBuilder<RopeRigidBody>& b) {
  b.field("kinematicForParticles", &RopeRigidBody::kinematicForParticles);
}

bool ShapeDistance(const RopeShapePose& s, const Vec3& point, float& distance, Vec3& normal) {
  const Quat inv = glm::inverse(s.rotation);
  const Vec3 scale = glm::abs(s.scale);
  // Only translation and rotation are undone, so lengths in this frame are still world lengths and
  // the distance needs no conversion at the end. Scale is applied to the shape instead: signed for
  // the centre, so mirroring moves it, and absolute for the extents.
  const Vec3 local = inv * (point - s.position);  // unscaled local frame
  const Vec3 c = s.shape.center * s.scale;
  Vec3 n{0, 1, 0};
  switch (s.shape.kind) {
    case RopeShape::Kind::None:
      return false;
    case RopeShape::Kind::Sphere: {
      const float r = s.shape.radius * std::max({scale.x, scale.y, scale.z});
      const Vec3 d = local - c;
      const float len = glm::length(d);
      n = len > 1e-7f ? d / len : Vec3(0, 1, 0);
      distance = len - r;
      break;
    }
    case RopeShape::Kind::Box: {
      const Vec3 he = 0.5f * glm::abs(s.shape.size) * scale;
      const Vec3 d = local - c;
      // Each component is the distance past that pair of faces, negative between them. With half
      // extents of 1 and d = (2, 0, 0), q is (1, -1, -1), so the distance is 1 and the normal +X.
      const Vec3 q = glm::abs(d) - he;
      if (q.x > 0 || q.y > 0 || q.z > 0) {
        const Vec3 outside = glm::max(q, Vec3(0));
        const float len = glm::length(outside);
        distance = len;
        Vec3 dir = outside * glm::sign(d);
        n = len > 1e-7f ? dir / len : Vec3(0, 1, 0);
      } else {
        // Inside: leave through the nearest face.
        int axis = 0;
        // The least negative component marks the nearest face. With half extents of 1 and d =
        // (0.75, 0, 0), q.x = -0.25 wins, giving distance -0.25 and normal +X.
        if (q.y > q[axis]) axis = 1;
        if (q.z > q[axis]) axis = 2;
        distance = q[axis];
        n = Vec3(0);
        n[axis] = d[axis] >= 0 ? 1.f : -1.f;
      }
      break;
    }
    case RopeShape::Kind::Capsule: {
      const int ax = std::clamp(s.shape.direction, 0, 2);
      float radial = 0;
      for (int i = 0; i < 3; ++i)
        if (i != ax) radial = std::max(radial, scale[i]);
      const float r = s.shape.radius * radial;
      // Half the length of the inner segment, without the caps. Height 2 and radius 0.5 at scale 1
      // give 0.5; a height of at most twice the radius gives 0, and the capsule acts as a sphere.
      const float half = std::max(0.f, 0.5f * s.shape.height * scale[ax] - r);
      Vec3 a = c, b = c;
      a[ax] -= half;
      b[ax] += half;
      const Vec3 ab = b - a;
      const float len2 = glm::dot(ab, ab);
      const float t = len2 > 0 ? std::clamp(glm::dot(local - a, ab) / len2, 0.f, 1.f) : 0.f;
      const Vec3 d = local - (a + ab * t);
      const float len = glm::length(d);
      n = len > 1e-7f ? d / len : Vec3(0, 1, 0);
      distance = len - r;
      break;
    }
  }
  normal = s.rotation * n;
  return true;
}

}  // namespace platform
