// Rays and overlaps.
#include "platform/physics/physics_impl.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// ---- queries ----
struct RayCb : btCollisionWorld::RayResultCallback {
  int32_t mask;
  TriggerQuery triggers;
  bool all;
  btVector3 from, to;
  // World length of from..to. A hit fraction times this gives the distance, so a fraction of 0.25
  // on a 40-unit ray is 10 units.
  float length;
  std::vector<RaycastHit> hits;
  // An object with no client pointer or with user index 0 is left out. FastRay asks this too,
  // before it runs a shape test of its own.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return o && o->getUserIndex() != 0;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // Only a body with shape info names one of its parts; in other cases -1 goes to ColliderOf.
    int index = -1;
    if (r.m_collisionObject->getUserIndex() == kKindBody && r.m_localShapeInfo)
      index = r.m_localShapeInfo->m_triangleIndex;
    Collider* c = PhysicsWorld::Impl::ColliderOf(r.m_collisionObject, index);
    // Handing back the unchanged fraction leaves the ray uncut, so what lies behind a filtered
    // collider can still be hit.
    if (!c) return m_closestHitFraction;
    if (!InMask(mask, c->sceneObject()->layer())) return m_closestHitFraction;
    if (triggers == TriggerQuery::Ignore && c->isTrigger()) return m_closestHitFraction;
    RaycastHit h;
    h.collider = c;
    h.distance = r.m_hitFraction * length;
    h.point = G(from.lerp(to, r.m_hitFraction));
    btVector3 n = normalInWorldSpace
                      ? r.m_hitNormalLocal
                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    h.normal = G(n.length2() > 0 ? n.normalized() : n);
    m_collisionObject = r.m_collisionObject;
    // Collecting every hit leaves m_closestHitFraction alone, as shrinking it would cut off the
    // hits farther on. They arrive unsorted and Ray orders them.
    if (all) {
      hits.push_back(h);
      return m_closestHitFraction;
    }
    // Shortening the ray here makes later tests reject what is farther, and assign drops the
    // previous hit, so hits holds at most one entry in this mode.
    m_closestHitFraction = r.m_hitFraction;
    hits.assign(1, h);
    return r.m_hitFraction;
  }
};

// Walks the boxes the ray passes; plain boxes (static scenery, triggers) get an exact slab
// test, everything else the library's own test.
struct FastRay : btBroadphaseRayCallback {
  RayCb& cb;
  btVector3 from, to;
  btTransform fromT, toT;
  FastRay(RayCb& c, const btVector3& f, const btVector3& t) : cb(c), from(f), to(t) {
    fromT.setIdentity();
    fromT.setOrigin(f);
    toT.setIdentity();
    toT.setOrigin(t);
    // The direction needs from and to to differ. Ray turns away near-zero directions and distances
    // that are not positive before it builds this.
    btVector3 dir = (t - f).normalized();
    for (int i = 0; i < 3; ++i) {
      // A zero component gets a huge inverse instead of a division by zero.
      m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    // Ray length along its own direction: from (0,0,0) to (0,0,10) this is 10.
    m_lambda_max = dir.dot(t - f);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    // Nothing can be nearer than a hit at the very start of the ray.
    if (cb.m_closestHitFraction == 0) return false;
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!cb.needsCollision(o->getBroadphaseHandle())) return true;
    const btCollisionShape* shape = o->getCollisionShape();
    if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) {
      btCollisionWorld::rayTestSingle(fromT, toT, o, shape, o->getWorldTransform(), cb);
      return true;
    }
    // In the box's own space its faces are axis-aligned, however the object is turned. d spans the
    // whole ray, so the t values below are fractions of it, the same unit as m_closestHitFraction.
    const btTransform inv = o->getWorldTransform().inverse();
    const btVector3 a = inv * from, d = inv * to - a;
    const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
    float enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
      // Parallel to this pair of faces the division below would blow up. The ray either misses the
      // slab for good or is not limited by it.
      if (std::abs(d[i]) < 1e-12f) {
        if (a[i] < -h[i] || a[i] > h[i]) return true;
        continue;
      }
      // Where the ray crosses the two faces of this axis. With half size 1, start -5 and d 10, t0
      // is 0.4 and t1 is 0.6.
      float t0 = (-h[i] - a[i]) / d[i], t1 = (h[i] - a[i]) / d[i];
      if (t0 > t1) std::swap(t0, t1);
      // The ray is inside the box only once it is inside all three slabs, so the latest entry
      // counts, and its axis tells which face was hit.
      if (t0 > enter) enter = t0, axis = i;
      leave = std::min(leave, t1);
      if (enter > leave) return true;
    }
    // A ray that starts inside the box does not hit it.
    if (axis < 0 || enter < 0 || enter > 1 || enter > cb.m_closestHitFraction) return true;
    btVector3 n(0, 0, 0);
    // The face that was entered looks back against the ray: moving towards +X, it is the -X face.
    n[axis] = d[axis] > 0 ? -1 : 1;
    // The normal is turned to world space here, hence the true passed below. Without shape info
    // the callback uses index -1.
    btCollisionWorld::LocalRayResult r(o, nullptr, o->getWorldTransform().getBasis() * n, enter);
    cb.addSingleResult(r, true);
    return true;
  }
};

// Gathers the colliders that a probe touches. It is called per contact point, so one collider can
// come up several times.
struct OverlapCb : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* probe = nullptr;
  int32_t mask;
  TriggerQuery triggers;
  std::vector<Collider*> found;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return o && o->getUserIndex() != 0;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    // A positive distance is a gap between the shapes; up to 0.001 still counts as touching.
    if (cp.getDistance() > 0.001f) return 0;
    // The probe may come as either object of the pair. The other side's index has to be taken with
    // it, or ColliderOf would be asked about the wrong part.
    const bool firstIsProbe = w0->getCollisionObject() == probe;
    const btCollisionObject* o = firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
    Collider* c = PhysicsWorld::Impl::ColliderOf(o, firstIsProbe ? i1 : i0);
    if (!c || !InMask(mask, c->sceneObject()->layer())) return 0;
    if (triggers == TriggerQuery::Ignore && c->isTrigger()) return 0;
    if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
    return 0;
  }
};

}  // namespace

float PhysicsWorld::Impl::FarEnough(const Vec3& origin) {
  // An endless ray ends just outside everything the world holds.
  btVector3 mn(0, 0, 0), mx(0, 0, 0);
  // Tells the first box from the rest. Growing from the zero vectors instead would always pull the
  // world's origin into the bounds.
  bool any = false;
  const auto& arr = dyn.getCollisionObjectArray();
  for (int i = 0; i < arr.size(); ++i) {
    btBroadphaseProxy* h = arr[i]->getBroadphaseHandle();
    if (!h) continue;
    if (!any) {
      mn = h->m_aabbMin;
      mx = h->m_aabbMax;
      any = true;
    } else {
      mn.setMin(h->m_aabbMin);
      mx.setMax(h->m_aabbMax);
    }
  }
  if (!any) return 1.f;
  float far = 0;
  // The farthest corner bounds the distance to everything inside, whatever the ray's direction.
  // The bits of i pick the corner: 5 is max x, min y, max z.
  for (int i = 0; i < 8; ++i) {
    const Vec3 corner(i & 1 ? mx.x() : mn.x(), i & 2 ? mx.y() : mn.y(), i & 4 ? mx.z() : mn.z());
    far = std::max(far, glm::length(corner - origin));
  }
  return far + 1.f;
}

std::vector<RaycastHit> PhysicsWorld::Impl::Ray(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                int32_t mask, TriggerQuery triggers, bool all) {
  // Written as a negated comparison so that a NaN distance is refused along with zero and negative
  // ones. Infinity passes and is replaced by FarEnough below.
  if (!IsFinite(origin) || !IsFinite(direction) || glm::length(direction) < 1e-9f || !(maxDistance > 0))
    return {};
  // With a unit direction, maxDistance is in world units: direction (0,0,5) with distance 10 ends
  // 10 units away, not 50.
  const Vec3 d = glm::normalize(direction);
  float len = maxDistance;
  if (!Finite(len)) len = FarEnough(origin);
  RayCb cb;
  cb.mask = mask;
  cb.triggers = triggers;
  cb.all = all;
  cb.from = B(origin);
  cb.to = B(origin + d * len);
  cb.length = len;
  FastRay walk(cb, cb.from, cb.to);
  broadphase.rayTest(cb.from, cb.to, walk);
  auto hits = std::move(cb.hits);
  // The broadphase reports objects in no order of distance, and callers expect the nearest first.
  std::sort(hits.begin(), hits.end(),
            [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return hits;
}

// ---- queries ----

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit* hit, float maxDistance,
                           int32_t layerMask, TriggerQuery triggers) {
  impl_->SyncForQuery();
  auto hits = impl_->Ray(origin, direction, maxDistance, layerMask, triggers, false);
  if (hits.empty()) return false;
  if (hit) *hit = hits.front();
  return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 int32_t layerMask, TriggerQuery triggers) {
  impl_->SyncForQuery();
  return impl_->Ray(origin, direction, maxDistance, layerMask, triggers, true);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& center, float radius, int32_t layerMask,
                                                   TriggerQuery triggers) {
  if (!IsFinite(center) || !Finite(radius) || radius < 0) return {};
  impl_->SyncForQuery();
  // A radius of 0 is allowed and acts as a tiny probe. The sphere and the probe live on the stack
  // and are not added to the world; they only need to outlast contactTest.
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), B(center)));
  OverlapCb cb;
  // The callback compares against this pointer to tell the probe from what it touches.
  cb.probe = &probe;
  cb.mask = layerMask;
  cb.triggers = triggers;
  impl_->dyn.contactTest(&probe, cb);
  return cb.found;
}

}  // namespace platform
