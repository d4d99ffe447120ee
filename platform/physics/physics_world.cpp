#include "platform/physics/physics_world.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/assets/asset_database.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace platform {

namespace {

constexpr int kKindCollider = 1;
constexpr int kKindBody = 2;
// Contacts closer than this count as touching; the library keeps points a little apart too.
constexpr float kTouchDistance = 0.01f;

btVector3 B(const Vec3& v) { return {v.x, v.y, v.z}; }
Vec3 G(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion B(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
Quat G(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
btTransform B(const Vec3& p, const Quat& q) { return btTransform(B(q), B(p)); }

bool Finite(float f) { return std::isfinite(f); }

bool InMask(int32_t mask, int layer) { return (static_cast<uint32_t>(mask) >> layer) & 1u; }

}  // namespace

// --- records of what the simulation holds ---

struct ColRec;
struct JointRec;

struct BodyRec {
  RigidBody* rb = nullptr;
  std::shared_ptr<detail::Life> life;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btDefaultMotionState> motion;
  std::unique_ptr<btRigidBody> body;
  std::vector<ColRec*> children;  // index = child index in the compound
  // A body of one collider takes that shape itself (the library sweeps only such bodies for
  // continuous detection); its frame is then the collider's, `offset` from the object's.
  bool direct = false;
  btTransform offset = btTransform::getIdentity();
  std::vector<JointRec*> joints;
  bool valid = false;
  bool warned = false;
  uint64_t version = 0;
  int depth = 0;
  int layer = 0;
  Vec3 preStepVelocity{0};
  Vec3 prevPos{0}, curPos{0};
  Quat prevRot{1, 0, 0, 0}, curRot{1, 0, 0, 0};
  bool interpolating = false;
};

struct ColRec {
  Collider* c = nullptr;
  std::shared_ptr<detail::Life> life;
  BodyRec* owner = nullptr;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> mesh;
  // Static scenery and trigger volumes are objects of their own; solid colliders of a body
  // are children of its compound shape instead.
  std::unique_ptr<btCollisionObject> object;
  Quat localRot{1, 0, 0, 0};  // pose in the owner body's frame
  Vec3 localPos{0};
  bool valid = false;
  bool warned = false;
  uint64_t version = 0;
  int layer = 0;
  Vec3 scale{1, 1, 1};
  float friction = 0.6f, bounciness = 0;
  CombineMode frictionCombine = CombineMode::Average, bounceCombine = CombineMode::Average;
};

struct JointRec {
  ConeTwistJoint* j = nullptr;
  std::shared_ptr<detail::Life> life;
  std::unique_ptr<btConeTwistConstraint> constraint;
  BodyRec* a = nullptr;
  BodyRec* b = nullptr;
};

// One pair of touching colliders, keyed by their instance ids (lower first).
struct Touch {
  Ref<Collider> a, b;
  bool trigger = false;
  std::vector<ContactPoint> contacts;  // as seen from a
  Vec3 relativeVelocity{0};            // a's velocity minus b's, before the step
};
using PairKey = std::pair<int32_t, int32_t>;

struct PhysicsWorld::Impl : public btOverlapFilterCallback {
  World* world = nullptr;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dyn{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<BodyRec>> bodies;
  std::vector<std::unique_ptr<ColRec>> cols;
  std::vector<std::unique_ptr<JointRec>> joints;
  uint32_t layerCollides[32];
  std::set<PairKey> ignoredPairs;
  std::map<PairKey, Touch> touching;
  bool bodiesSorted = false;
  // While callbacks run, exits of colliders that leave are held until the event at hand has
  // reached both sides, so no side hears an exit before its enter.
  bool dispatching = false;
  std::vector<Touch> heldExits;
  uint64_t syncedStamp = ~0ull;  // transform change count at the last full sync

  Impl() {
    for (auto& m : layerCollides) m = 0xffffffffu;
    dyn.getPairCache()->setOverlapFilterCallback(this);
    dyn.setGravity(btVector3(0, -9.81f, 0));
    dyn.setForceUpdateAllAabbs(false);
  }

  ~Impl() override {
    for (auto& j : joints)
      if (j->constraint) dyn.removeConstraint(j->constraint.get());
    for (auto& c : cols)
      if (c->object) dyn.removeCollisionObject(c->object.get());
    for (auto& b : bodies)
      if (b->body && b->valid) dyn.removeRigidBody(b->body.get());
  }

  // ---- pair rules ----
  // Decided once per pair of simulated objects when their boxes start to overlap:
  // - a body never meets its own colliders or trigger volumes;
  // - the layer matrix decides by the layer of each side (a body's is its object's layer);
  // - ignored collider pairs: the pair is skipped when every solid collider pair between them is ignored;
  // - a pair with a trigger needs a rigid body on at least one side (kinematic counts);
  // - a pair of solid shapes needs a dynamic body on at least one side.
  struct Side {
    BodyRec* body = nullptr;  // the body the object belongs to (a trigger follows it)
    ColRec* col = nullptr;    // standalone collider, or null for a body's compound
    int layer = 0;
    bool trigger = false;
  };
  static Side SideOf(const btCollisionObject* o) {
    Side s;
    if (o->getUserIndex() == kKindBody) {
      s.body = static_cast<BodyRec*>(o->getUserPointer());
      s.layer = s.body->layer;
    } else if (o->getUserIndex() == kKindCollider) {
      s.col = static_cast<ColRec*>(o->getUserPointer());
      s.body = s.col->owner;
      s.layer = s.col->layer;
      s.trigger = s.col->c->isTrigger();
    }
    return s;
  }
  bool PairIgnored(const Side& a, const Side& b) const {
    if (ignoredPairs.empty()) return false;
    auto list = [](const Side& s) {
      std::vector<int32_t> ids;
      if (s.col)
        ids.push_back(s.col->c->instanceId());
      else if (s.body)
        for (ColRec* c : s.body->children) ids.push_back(c->c->instanceId());
      return ids;
    };
    auto la = list(a), lb = list(b);
    if (la.empty() || lb.empty()) return false;
    for (int32_t x : la)
      for (int32_t y : lb)
        if (!ignoredPairs.count(std::minmax(x, y))) return false;
    return true;
  }
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if (!o0 || !o1) return false;
    if (o0->getUserIndex() == 0 || o1->getUserIndex() == 0) return true;  // query shapes
    Side a = SideOf(o0), b = SideOf(o1);
    if (a.body && a.body == b.body) return false;
    if (!(layerCollides[a.layer] >> b.layer & 1u)) return false;
    if (a.trigger || b.trigger) {
      if (!a.body && !b.body) return false;
    } else {
      const bool dynA = a.body && !a.body->rb->isKinematic();
      const bool dynB = b.body && !b.body->rb->isKinematic();
      if (!dynA && !dynB) return false;
    }
    return !PairIgnored(a, b);
  }

  void Refilter(btCollisionObject* o) {
    if (o && o->getBroadphaseHandle()) dyn.refreshBroadphaseProxy(o);
  }
  void RefilterAll() {
    for (auto& c : cols)
      if (c->object && c->valid) Refilter(c->object.get());
    for (auto& b : bodies)
      if (b->body && b->valid) Refilter(b->body.get());
  }

  // The collider behind a hit on object `o` (child `index` of a compound).
  static Collider* ColliderOf(const btCollisionObject* o, int index) {
    if (!o) return nullptr;
    if (o->getUserIndex() == kKindCollider) return static_cast<ColRec*>(o->getUserPointer())->c;
    if (o->getUserIndex() == kKindBody) {
      auto* b = static_cast<BodyRec*>(o->getUserPointer());
      if (b->children.empty()) return nullptr;
      if (index < 0 || index >= static_cast<int>(b->children.size())) index = 0;
      return b->children[index]->c;
    }
    return nullptr;
  }
  static ColRec* ColRecOf(const btCollisionObject* o, int index) {
    if (!o) return nullptr;
    if (o->getUserIndex() == kKindCollider) return static_cast<ColRec*>(o->getUserPointer());
    if (o->getUserIndex() == kKindBody) {
      auto* b = static_cast<BodyRec*>(o->getUserPointer());
      if (b->children.empty()) return nullptr;
      if (index < 0 || index >= static_cast<int>(b->children.size())) index = 0;
      return b->children[index];
    }
    return nullptr;
  }

  // ---- bad input ----
  void Refuse(bool& warned, const Component& c, const std::string& field, const std::string& what) {
    if (warned) return;
    warned = true;
    Log::Warning(fmt::format("{} on {}: {} {}; it is kept out of the physics world.", c.typeName(),
                             c.sceneObject()->name(), field, what));
  }
  bool CheckPose(bool& warned, const Component& c) {
    const Transform* t = c.transform();
    if (!IsFinite(t->position())) return Refuse(warned, c, "position", "is not a finite number"), false;
    if (!IsFinite(t->rotation())) return Refuse(warned, c, "rotation", "is not a finite number"), false;
    if (!IsFinite(t->lossyScale())) return Refuse(warned, c, "scale", "is not a finite number"), false;
    return true;
  }
  bool CheckCollider(ColRec& r) {
    Collider& c = *r.c;
    if (!CheckPose(r.warned, c)) return false;
    if (!IsFinite(c.center())) return Refuse(r.warned, c, "_center", "is not a finite number"), false;
    if (auto* b = dynamic_cast<BoxCollider*>(&c)) {
      const Vec3 s = b->size();
      if (!IsFinite(s) || s.x < 0 || s.y < 0 || s.z < 0)
        return Refuse(r.warned, c, "_size",
                      fmt::format("must be finite and not negative, found [{}, {}, {}]", s.x, s.y, s.z)),
               false;
    } else if (auto* s = dynamic_cast<SphereCollider*>(&c)) {
      if (!Finite(s->radius()) || s->radius() < 0)
        return Refuse(r.warned, c, "_radius",
                      fmt::format("must be finite and not negative, found {}", s->radius())),
               false;
    } else if (auto* k = dynamic_cast<CapsuleCollider*>(&c)) {
      if (!Finite(k->radius()) || k->radius() < 0)
        return Refuse(r.warned, c, "_radius",
                      fmt::format("must be finite and not negative, found {}", k->radius())),
               false;
      if (!Finite(k->height()) || k->height() < 0)
        return Refuse(r.warned, c, "_height",
                      fmt::format("must be finite and not negative, found {}", k->height())),
               false;
      if (k->direction() < 0 || k->direction() > 2)
        return Refuse(r.warned, c, "_direction", fmt::format("must be 0, 1 or 2, found {}", k->direction())),
               false;
    } else if (auto* m = dynamic_cast<MeshCollider*>(&c)) {
      if (r.owner)
        return Refuse(r.warned, c, "the collider", "is a static mesh and cannot belong to a rigid body"),
               false;
      // No mesh yet (code sets it after adding the collider): nothing to hold, nothing to say.
      if (m->triangles().empty()) return false;
      if (m->triangles().size() % 3 != 0)
        return Refuse(r.warned, c, "_triangles", "must hold three vertex indices per triangle"), false;
      for (int i : m->triangles())
        if (i < 0 || i >= static_cast<int>(m->vertices().size()))
          return Refuse(r.warned, c, "_triangles",
                        fmt::format("holds the index {} outside the vertex list", i)),
                 false;
      for (const Vec3& v : m->vertices())
        if (!IsFinite(v))
          return Refuse(r.warned, c, "_vertices", "holds a value that is not a finite number"), false;
    }
    return true;
  }
  bool CheckBody(BodyRec& r) {
    RigidBody& b = *r.rb;
    if (!CheckPose(r.warned, b)) return false;
    if (!b.isKinematic() && (!Finite(b.mass()) || b.mass() <= 0))
      return Refuse(r.warned, b, "_mass",
                    fmt::format("must be a positive finite number on a dynamic body, found {}", b.mass())),
             false;
    if (!Finite(b.drag()) || b.drag() < 0)
      return Refuse(r.warned, b, "_drag", "must be finite and not negative"), false;
    if (!Finite(b.angularDrag()) || b.angularDrag() < 0)
      return Refuse(r.warned, b, "_angularDrag", "must be finite and not negative"), false;
    return true;
  }

  // ---- shapes ----
  static Vec3 AbsScale(const Transform* t) { return glm::abs(t->lossyScale()); }

  void BuildShape(ColRec& r) {
    Collider& c = *r.c;
    const Vec3 s = AbsScale(c.transform());
    r.scale = s;
    r.mesh.reset();
    if (auto* b = dynamic_cast<BoxCollider*>(&c)) {
      const Vec3 h = b->size() * s * 0.5f;
      auto box = std::make_unique<btBoxShape>(B(h));
      const float smallest = std::min({h.x, h.y, h.z});
      if (smallest < 0.08f) box->setMargin(std::max(smallest * 0.5f, 0.0005f));
      r.shape = std::move(box);
    } else if (auto* sp = dynamic_cast<SphereCollider*>(&c)) {
      r.shape = std::make_unique<btSphereShape>(std::max(sp->radius() * std::max({s.x, s.y, s.z}), 1e-4f));
    } else if (auto* k = dynamic_cast<CapsuleCollider*>(&c)) {
      const int ax = k->direction();
      const float along = s[ax];
      const float across = std::max(s[(ax + 1) % 3], s[(ax + 2) % 3]);
      const float rad = std::max(k->radius() * across, 1e-4f);
      const float cyl = std::max(k->height() * along - 2 * rad, 0.f);
      if (ax == 0)
        r.shape = std::make_unique<btCapsuleShapeX>(rad, cyl);
      else if (ax == 2)
        r.shape = std::make_unique<btCapsuleShapeZ>(rad, cyl);
      else
        r.shape = std::make_unique<btCapsuleShape>(rad, cyl);
    } else if (auto* m = dynamic_cast<MeshCollider*>(&c)) {
      r.mesh = std::make_unique<btTriangleMesh>();
      const auto& v = m->vertices();
      const auto& t = m->triangles();
      // Scale and centre go into the vertices; the object's pose places them.
      const Vec3 sc = c.transform()->lossyScale();
      auto at = [&](int i) { return B((v[i] + c.center()) * sc); };
      for (size_t i = 0; i + 2 < t.size(); i += 3)
        r.mesh->addTriangle(at(t[i]), at(t[i + 1]), at(t[i + 2]), true);
      r.shape = std::make_unique<btBvhTriangleMeshShape>(r.mesh.get(), true);
    }
    PhysicsMaterial* mat = c.material();
    r.friction = mat ? mat->friction : 0.6f;
    r.bounciness = mat ? mat->bounciness : 0.f;
    r.frictionCombine = mat ? mat->frictionCombine : CombineMode::Average;
    r.bounceCombine = mat ? mat->bounceCombine : CombineMode::Average;
  }

  // The collider's frame in the world (the mesh's centre is in its vertices).
  static btTransform ColliderWorld(const Collider& c) {
    const Transform* t = c.transform();
    const bool mesh = dynamic_cast<const MeshCollider*>(&c) != nullptr;
    return B(mesh ? t->position() : t->TransformPoint(c.center()), t->rotation());
  }

  void ApplySurface(btCollisionObject& o, const ColRec& r) {
    o.setFriction(r.friction);
    o.setRestitution(r.bounciness);
    o.setCollisionFlags(o.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  }

  // ---- colliders ----
  void DropStandalone(ColRec& r) {
    if (r.object) {
      if (r.object->getBroadphaseHandle()) dyn.removeCollisionObject(r.object.get());
      r.object.reset();
    }
  }

  // Builds or rebuilds the collider's place in the simulation; the owner must be settled first.
  void PlaceCollider(ColRec& r) {
    DropStandalone(r);
    r.valid = false;
    if (r.owner && !r.owner->valid) return;  // kept out with its refused body
    if (!CheckCollider(r)) return;
    r.warned = false;
    BuildShape(r);
    r.layer = r.c->sceneObject()->layer();
    r.version = r.c->transform()->version();
    r.valid = true;
    if (r.owner && !r.c->isTrigger()) return;  // a child of the owner's compound
    r.object = std::make_unique<btCollisionObject>();
    r.object->setCollisionShape(r.shape.get());
    r.object->setUserIndex(kKindCollider);
    r.object->setUserPointer(&r);
    r.object->setWorldTransform(StandaloneWorld(r));
    int flags = 0;
    if (r.c->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (r.owner) {
      flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
      r.object->setActivationState(DISABLE_DEACTIVATION);
    } else {
      flags |= btCollisionObject::CF_STATIC_OBJECT;
    }
    r.object->setCollisionFlags(flags);
    ApplySurface(*r.object, r);
    dyn.addCollisionObject(r.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  }

  // A standalone object sits where its collider is; a trigger of a body follows the body's pose.
  btTransform StandaloneWorld(const ColRec& r) {
    if (r.owner && r.owner->body)
      return ObjectFromBody(*r.owner, r.owner->body->getWorldTransform()) * RelativeToBody(r);
    return ColliderWorld(*r.c);
  }
  btTransform RelativeToBody(const ColRec& r) {
    const Transform* bt = r.owner->rb->transform();
    const btTransform body = B(bt->position(), bt->rotation());
    return body.inverse() * ColliderWorld(*r.c);
  }

  static btTransform ObjectFromBody(const BodyRec& b, const btTransform& bodyWorld) {
    return b.direct ? bodyWorld * b.offset.inverse() : bodyWorld;
  }
  static btTransform BodyFromObject(const BodyRec& b, const btTransform& objectWorld) {
    return b.direct ? objectWorld * b.offset : objectWorld;
  }

  BodyRec* OwnerFor(const Collider& c) {
    RigidBody* rb = c.attachedRigidBody();
    if (!rb || rb->physicsSlot < 0) return nullptr;
    return bodies[rb->physicsSlot].get();
  }

  // ---- bodies ----
  void RemoveJointConstraint(JointRec& j) {
    if (j.constraint) {
      dyn.removeConstraint(j.constraint.get());
      j.constraint.reset();
    }
    for (BodyRec* b : {j.a, j.b})
      if (b) b->joints.erase(std::remove(b->joints.begin(), b->joints.end(), &j), b->joints.end());
    j.a = j.b = nullptr;
  }

  void BuildBody(BodyRec& r) {
    // Keep the motion across a rebuild (a flag or a collider changed).
    btVector3 lin(0, 0, 0), ang(0, 0, 0), force(0, 0, 0), torque(0, 0, 0);
    bool had = false;
    if (r.body) {
      had = true;
      lin = r.body->getLinearVelocity();
      ang = r.body->getAngularVelocity();
      force = r.body->getTotalForce();
      torque = r.body->getTotalTorque();
    }
    auto jointsOfBody = r.joints;
    for (JointRec* j : jointsOfBody) RemoveJointConstraint(*j);
    if (r.body && r.valid) dyn.removeRigidBody(r.body.get());
    r.valid = false;
    r.children.clear();
    RigidBody& rb = *r.rb;
    r.layer = rb.sceneObject()->layer();
    r.depth = 0;
    for (Transform* t = rb.transform()->parent(); t; t = t->parent()) ++r.depth;
    bodiesSorted = false;

    const bool ok = CheckBody(r);
    if (ok) r.warned = false;
    // The colliders below this body (but not below another body) are its shape.
    r.compound = std::make_unique<btCompoundShape>(true, 4);
    r.valid = ok;  // children ask whether their owner is valid
    std::vector<ColRec*> mine;
    for (auto& c : cols)
      if (c->owner == &r) mine.push_back(c.get());
    std::sort(mine.begin(), mine.end(),
              [](ColRec* a, ColRec* b) { return a->c->instanceId() < b->c->instanceId(); });
    const Transform* bt = rb.transform();
    const btTransform bodyWorld = B(bt->position(), bt->rotation());
    for (ColRec* c : mine) {
      if (!ok) {
        DropStandalone(*c);
        c->valid = false;
        continue;
      }
      PlaceCollider(*c);
      if (!c->valid || c->c->isTrigger()) continue;
      const btTransform local = bodyWorld.inverse() * ColliderWorld(*c->c);
      r.compound->addChildShape(local, c->shape.get());
      r.children.push_back(c);
    }
    if (!ok) {
      r.body.reset();
      r.motion.reset();
      return;
    }
    const bool kin = rb.isKinematic();
    const float mass = kin ? 0.f : rb.mass();
    r.direct = r.children.size() == 1 && r.children.front()->shape->isConvex();
    r.offset = r.direct ? r.compound->getChildTransform(0) : btTransform::getIdentity();
    btCollisionShape* shape = r.direct ? r.children.front()->shape.get() : r.compound.get();
    btVector3 inertia(0, 0, 0);
    if (!kin) {
      if (r.children.empty())
        inertia = btVector3(1, 1, 1) * (mass / 6.f);
      else
        shape->calculateLocalInertia(mass, inertia);
    }
    r.motion = std::make_unique<btDefaultMotionState>(BodyFromObject(r, bodyWorld));
    btRigidBody::btRigidBodyConstructionInfo info(mass, r.motion.get(), shape, inertia);
    r.body = std::make_unique<btRigidBody>(info);
    r.body->setUserIndex(kKindBody);
    r.body->setUserPointer(&r);
    ApplyBodySettings(r);
    if (!r.children.empty()) ApplySurface(*r.body, *r.children.front());
    if (kin) {
      r.body->setCollisionFlags(r.body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      r.body->setActivationState(DISABLE_DEACTIVATION);
    }
    dyn.addRigidBody(r.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    if (!kin) {
      if (had) {
        r.body->setLinearVelocity(lin);
        r.body->setAngularVelocity(ang);
        r.body->applyCentralForce(force);
        r.body->applyTorque(torque);
      } else {
        r.body->setLinearVelocity(B(rb.pendingVelocity_));
        r.body->setAngularVelocity(B(rb.pendingAngular_));
      }
    }
    r.version = rb.transform()->version();
    r.curPos = r.prevPos = bt->position();
    r.curRot = r.prevRot = bt->rotation();
    r.interpolating = false;
    // Triggers of this body follow it now that it exists.
    for (ColRec* c : mine)
      if (c->object && c->valid) c->object->setWorldTransform(StandaloneWorld(*c));
    for (JointRec* j : jointsOfBody) TryBuildJoint(*j);
    for (auto& j : joints)
      if (!j->constraint) TryBuildJoint(*j);
  }

  void ApplyBodySettings(BodyRec& r) {
    RigidBody& rb = *r.rb;
    btRigidBody& b = *r.body;
    const int32_t c = rb.constraints();
    b.setLinearFactor(
        btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1, c & kFreezePositionZ ? 0 : 1));
    b.setAngularFactor(
        btVector3(c & kFreezeRotationX ? 0 : 1, c & kFreezeRotationY ? 0 : 1, c & kFreezeRotationZ ? 0 : 1));
    // Drag d slows by 1/(1+d) per second; the library wants the fraction lost per second.
    b.setDamping(rb.drag() / (1 + rb.drag()), rb.angularDrag() / (1 + rb.angularDrag()));
    if (rb.useGravity()) {
      b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      b.setGravity(dyn.getGravity());
    } else {
      b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      b.setGravity(btVector3(0, 0, 0));
    }
    if (rb.collisionDetectionMode() == CollisionDetectionMode::Continuous) {
      btVector3 mn, mx;
      r.compound->getAabb(btTransform::getIdentity(), mn, mx);
      const float size = r.children.empty() ? 0.1f : (mx - mn).length() * 0.5f;
      b.setCcdMotionThreshold(size * 0.5f);
      b.setCcdSweptSphereRadius(size * 0.4f);
    } else {
      b.setCcdMotionThreshold(0);
      b.setCcdSweptSphereRadius(0);
    }
  }

  // ---- joints ----
  void TryBuildJoint(JointRec& j) {
    if (j.constraint) return;
    ConeTwistJoint& cj = *j.j;
    RigidBody* a = cj.GetComponent<RigidBody>();
    RigidBody* b = cj.connectedBody();
    // A connected body that is gone leaves the joint waiting; it never falls back to the world.
    if (cj._connectedBody.raw() && !b) return;
    if (!a || a->physicsSlot < 0) return;
    BodyRec* ra = bodies[a->physicsSlot].get();
    if (!ra->valid || !ra->body) return;
    BodyRec* rbRec = nullptr;
    if (b) {
      if (b->physicsSlot < 0) return;
      rbRec = bodies[b->physicsSlot].get();
      if (!rbRec->valid || !rbRec->body || rbRec == ra) return;
    }
    // Twist turns about the joint's axis, which the library takes as its frame's X axis.
    Vec3 axis = glm::length(cj.axis()) > 1e-6f ? glm::normalize(cj.axis()) : Vec3(0, 1, 0);
    const Quat toAxis = glm::rotation(Vec3(1, 0, 0), axis);
    const Vec3 anchorScaled = cj.anchor() * a->transform()->lossyScale();
    const btTransform objectA = ObjectFromBody(*ra, ra->body->getWorldTransform());
    const btTransform jointWorld = objectA * B(anchorScaled, toAxis);
    btTransform frameA = ra->body->getWorldTransform().inverse() * jointWorld;
    if (rbRec) {
      btTransform frameB = rbRec->body->getWorldTransform().inverse() * jointWorld;
      j.constraint = std::make_unique<btConeTwistConstraint>(*ra->body, *rbRec->body, frameA, frameB);
    } else {
      j.constraint = std::make_unique<btConeTwistConstraint>(*ra->body, frameA);
    }
    const float k = 3.14159265f / 180.f;
    j.constraint->setLimit(cj.swingSpan2() * k, cj.swingSpan1() * k, cj.twistSpan() * k);
    dyn.addConstraint(j.constraint.get(), true);
    j.a = ra;
    j.b = rbRec;
    ra->joints.push_back(&j);
    if (rbRec) rbRec->joints.push_back(&j);
  }

  // ---- keeping in step with the scene ----
  void Sync() {
    for (auto& up : bodies) {
      BodyRec& r = *up;
      const Transform* t = r.rb->transform();
      if (r.rb->sceneObject()->layer() != r.layer) {
        r.layer = r.rb->sceneObject()->layer();
        if (r.body && r.valid) Refilter(r.body.get());
      }
      if (t->version() == r.version) continue;
      r.version = t->version();
      if (!r.valid) {
        BuildBody(r);  // a fixed pose may let a refused body in
        continue;
      }
      int depth = 0;
      for (Transform* p = t->parent(); p; p = p->parent()) ++depth;
      if (depth != r.depth) bodiesSorted = false, r.depth = depth;
      const btTransform w = BodyFromObject(r, B(t->position(), t->rotation()));
      if (!IsFinite(t->position()) || !IsFinite(t->rotation())) {
        BuildBody(r);  // refuses it with a warning
        continue;
      }
      if (r.rb->isKinematic()) {
        // A kinematic move: the library derives the body's velocity from it and pushes others.
        r.motion->setWorldTransform(w);
      } else {
        // A teleport: the body keeps its velocity.
        r.body->setWorldTransform(w);
        r.body->setInterpolationWorldTransform(w);
        r.motion->setWorldTransform(w);
        r.body->activate(true);
        dyn.updateSingleAabb(r.body.get());
      }
      r.curPos = r.prevPos = t->position();
      r.curRot = r.prevRot = t->rotation();
    }
    for (size_t i = 0; i < cols.size(); ++i) {
      ColRec& r = *cols[i];
      const Transform* t = r.c->transform();
      if (r.c->sceneObject()->layer() != r.layer && r.valid) {
        r.layer = r.c->sceneObject()->layer();
        if (r.object) Refilter(r.object.get());
      }
      if (t->version() == r.version) continue;
      r.version = t->version();
      // Moved or reparented by code.
      BodyRec* owner = OwnerFor(*r.c);
      if (owner != r.owner) {
        BodyRec* old = r.owner;
        r.owner = owner;
        if (old) BuildBody(*old);
        if (owner)
          BuildBody(*owner);
        else
          PlaceCollider(r);
        continue;
      }
      if (!r.valid || AbsScale(t) != r.scale || !IsFinite(t->position())) {
        if (r.owner)
          BuildBody(*r.owner);
        else
          PlaceCollider(r);
        continue;
      }
      if (r.owner && !r.c->isTrigger()) {
        const auto& ch = r.owner->children;
        auto it = std::find(ch.begin(), ch.end(), &r);
        if (it != ch.end() && r.owner->body) {
          const btTransform rel = RelativeToBody(r);
          const int index = static_cast<int>(it - ch.begin());
          // Only a real move inside the body changes its shape; the body's own moves do not.
          const btTransform& was = r.owner->compound->getChildTransform(index);
          if ((rel.getOrigin() - was.getOrigin()).length2() > 1e-10f ||
              std::abs(std::abs(rel.getRotation().dot(was.getRotation())) - 1) > 1e-6f) {
            if (r.owner->direct) {
              BuildBody(*r.owner);
            } else {
              r.owner->compound->updateChildTransform(index, rel, true);
              dyn.updateSingleAabb(r.owner->body.get());
            }
          }
        }
      } else if (r.object) {
        r.object->setWorldTransform(StandaloneWorld(r));
        dyn.updateSingleAabb(r.object.get());
      }
    }
    syncedStamp = Transform::changeCount();
  }

  void SortBodies() {
    if (bodiesSorted) return;
    // Parents write their pose before their children.
    std::stable_sort(bodies.begin(), bodies.end(), [](auto& a, auto& b) { return a->depth < b->depth; });
    for (size_t i = 0; i < bodies.size(); ++i) bodies[i]->rb->physicsSlot = static_cast<int32_t>(i);
    bodiesSorted = true;
  }

  void WriteBack() {
    SortBodies();
    for (auto& up : bodies) {
      BodyRec& r = *up;
      if (!r.valid || !r.body) continue;
      if (!r.rb->isKinematic()) {
        const btTransform w = ObjectFromBody(r, r.body->getWorldTransform());
        r.prevPos = r.curPos;
        r.prevRot = r.curRot;
        r.curPos = G(w.getOrigin());
        r.curRot = G(w.getRotation());
        if (r.body->isActive() || r.interpolating)
          r.rb->transform()->SetPositionAndRotation(r.curPos, r.curRot);
        r.interpolating = false;
      }
    }
    // A kinematic body below a dynamic one was carried along: it moves there as if by code.
    for (auto& up : bodies) {
      BodyRec& r = *up;
      if (!r.valid || !r.body || !r.rb->isKinematic()) continue;
      const Transform* t = r.rb->transform();
      if (t->version() != r.version)
        r.motion->setWorldTransform(BodyFromObject(r, B(t->position(), t->rotation())));
    }
    // Triggers carried by bodies follow them.
    for (auto& c : cols)
      if (c->object && c->owner && c->valid && c->owner->body) {
        c->object->setWorldTransform(StandaloneWorld(*c));
        dyn.updateSingleAabb(c->object.get());
      }
    RecordVersions();
  }

  void RecordVersions() {
    for (auto& b : bodies) b->version = b->rb->transform()->version();
    for (auto& c : cols) c->version = c->c->transform()->version();
    syncedStamp = Transform::changeCount();
  }
  // Queries only need the scan when some transform moved since the last one.
  void SyncForQuery() {
    if (syncedStamp != Transform::changeCount()) Sync();
  }

  // ---- contacts ----
  void Gather(std::map<PairKey, Touch>& now) {
    const int n = dispatcher.getNumManifolds();
    for (int m = 0; m < n; ++m) {
      btPersistentManifold* man = dispatcher.getManifoldByIndexInternal(m);
      const int pts = man->getNumContacts();
      if (pts == 0) continue;
      const btCollisionObject* o0 = man->getBody0();
      const btCollisionObject* o1 = man->getBody1();
      for (int p = 0; p < pts; ++p) {
        const btManifoldPoint& cp = man->getContactPoint(p);
        ColRec* r0 = ColRecOf(o0, cp.m_index0);
        ColRec* r1 = ColRecOf(o1, cp.m_index1);
        if (!r0 || !r1 || r0 == r1) continue;
        const bool trigger = r0->c->isTrigger() || r1->c->isTrigger();
        if (cp.getDistance() > (trigger ? 0.f : kTouchDistance)) continue;
        const bool swap = r0->c->instanceId() > r1->c->instanceId();
        ColRec* a = swap ? r1 : r0;
        ColRec* b = swap ? r0 : r1;
        const PairKey key{a->c->instanceId(), b->c->instanceId()};
        auto [it, fresh] = now.try_emplace(key);
        Touch& t = it->second;
        if (fresh) {
          t.a = Ref<Collider>(a->c);
          t.b = Ref<Collider>(b->c);
          t.trigger = trigger;
          auto vel = [](const ColRec* c) { return c->owner ? c->owner->preStepVelocity : Vec3(0); };
          t.relativeVelocity = vel(a) - vel(b);
        }
        if (trigger) continue;
        // The library's normal points from body 1 toward body 0.
        ContactPoint c;
        c.normal = G(cp.m_normalWorldOnB) * (swap ? -1.f : 1.f);
        c.point = G(swap ? cp.getPositionWorldOnA() : cp.getPositionWorldOnB());
        c.separation = cp.getDistance();
        c.thisCollider = a->c;
        c.otherCollider = b->c;
        t.contacts.push_back(c);
      }
    }
  }

  enum class Phase { Enter, Stay, Exit };

  static void Targets(Collider* c, std::vector<SceneObject*>& out) {
    out.clear();
    SceneObject* o = c->sceneObject();
    out.push_back(o);
    if (RigidBody* rb = c->attachedRigidBody(); rb && rb->sceneObject() != o)
      out.push_back(rb->sceneObject());
  }

  // Objects holding nothing but the transform and physics parts have no one to tell.
  static bool HasListeners(const SceneObject* o) {
    if (!IsAlive(o) || !o->activeInHierarchy()) return false;
    static const ComponentTypeInfo* quiet[] = {&TypeInfoOf<BoxCollider>(),     &TypeInfoOf<SphereCollider>(),
                                               &TypeInfoOf<CapsuleCollider>(), &TypeInfoOf<MeshCollider>(),
                                               &TypeInfoOf<RigidBody>(),       &TypeInfoOf<ConeTwistJoint>()};
    const auto& list = o->components();
    for (size_t i = 1; i < list.size(); ++i)  // the transform comes first
      if (std::find(std::begin(quiet), std::end(quiet), list[i]->typeInfo()) == std::end(quiet)) return true;
    return false;
  }

  void CallHooks(SceneObject* o, const std::function<void(Component&)>& fn, const char* name) {
    if (!HasListeners(o)) return;
    // A snapshot with liveness: a callback may add or destroy components, even the object.
    std::vector<Component*> list;
    std::vector<std::shared_ptr<detail::Life>> lives;
    for (size_t i = 1; i < o->components().size(); ++i) {
      list.push_back(o->components()[i].get());
      lives.push_back(list.back()->life());
    }
    for (size_t i = 0; i < list.size(); ++i) {
      if (!lives[i]->alive || !list[i]->isActiveAndEnabled() || list[i]->lifecycle().destroyed) continue;
      try {
        fn(*list[i]);
      } catch (const std::exception& e) {
        if (world) world->ReportException(list[i]->typeName() + "." + name, &e);
      } catch (...) {
        if (world) world->ReportException(list[i]->typeName() + "." + name, nullptr);
      }
    }
  }

  // Tells the side `self` about `other`.
  void Raise(Phase ph, const Touch& t, bool fromA) {
    Collider* self = fromA ? t.a.get() : t.b.get();
    Collider* other = fromA ? t.b.get() : t.a.get();
    if (!self || !other) return;
    std::vector<SceneObject*> targets;
    Targets(self, targets);
    if (std::none_of(targets.begin(), targets.end(), HasListeners)) return;
    static const char* trig[] = {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"};
    static const char* coll[] = {"OnCollisionEnter", "OnCollisionStay", "OnCollisionExit"};
    const int k = static_cast<int>(ph);
    if (t.trigger) {
      for (SceneObject* o : targets)
        CallHooks(
            o,
            [&](Component& c) {
              if (ph == Phase::Enter)
                c.OnTriggerEnter(*other);
              else if (ph == Phase::Stay)
                c.OnTriggerStay(*other);
              else
                c.OnTriggerExit(*other);
            },
            trig[k]);
      return;
    }
    Collision col;
    col.collider = other;
    col.rigidBody = other->attachedRigidBody();
    col.sceneObject = other->sceneObject();
    col.transform = other->transform();
    col.relativeVelocity = fromA ? t.relativeVelocity : -t.relativeVelocity;
    if (ph != Phase::Exit) {
      col.contacts = t.contacts;
      if (!fromA)
        for (auto& p : col.contacts) {
          p.normal = -p.normal;
          std::swap(p.thisCollider, p.otherCollider);
        }
    }
    for (SceneObject* o : targets)
      CallHooks(
          o,
          [&](Component& c) {
            if (ph == Phase::Enter)
              c.OnCollisionEnter(col);
            else if (ph == Phase::Stay)
              c.OnCollisionStay(col);
            else
              c.OnCollisionExit(col);
          },
          coll[k]);
  }

  // Contact callbacks after a step: enter on the first step of touching, stay on each later
  // step, exit on the first step apart. Both sides hear of it, and so does the object with
  // the body when the collider sits on a child of it.
  void RaiseContacts() {
    std::map<PairKey, Touch> now;
    Gather(now);
    struct Ev {
      Phase ph;
      PairKey key;
      Touch t;
    };
    std::vector<Ev> evs;
    for (auto& [k, t] : now) evs.push_back({touching.count(k) ? Phase::Stay : Phase::Enter, k, t});
    for (auto& [k, t] : touching)
      if (!now.count(k)) evs.push_back({Phase::Exit, k, t});
    touching = std::move(now);
    dispatching = true;
    for (auto& e : evs) {
      // A callback may have taken a collider out meanwhile: its exit is held or already raised.
      if (e.ph != Phase::Exit && !touching.count(e.key)) continue;
      if (!e.t.a || !e.t.b) continue;
      Raise(e.ph, e.t, true);
      if (e.t.a && e.t.b) Raise(e.ph, e.t, false);
      RaiseHeldExits();
    }
    dispatching = false;
  }

  void RaiseHeldExits() {
    while (!heldExits.empty()) {
      Touch t = std::move(heldExits.front());
      heldExits.erase(heldExits.begin());
      Raise(Phase::Exit, t, true);
      Raise(Phase::Exit, t, false);
    }
  }

  // A collider leaving the world while touching raises its exits at once, on both sides.
  void ExitsOf(const Collider& c) {
    const int32_t id = c.instanceId();
    std::vector<Touch> gone;
    for (auto it = touching.begin(); it != touching.end();) {
      if (it->first.first == id || it->first.second == id) {
        gone.push_back(it->second);
        it = touching.erase(it);
      } else {
        ++it;
      }
    }
    if (dispatching) {
      heldExits.insert(heldExits.end(), gone.begin(), gone.end());
      return;
    }
    for (auto& t : gone) {
      Raise(Phase::Exit, t, true);
      Raise(Phase::Exit, t, false);
    }
  }

  // ---- queries ----
  struct RayCb : btCollisionWorld::RayResultCallback {
    int32_t mask;
    TriggerQuery triggers;
    bool all;
    btVector3 from, to;
    float length;
    std::vector<RaycastHit> hits;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      return o && o->getUserIndex() != 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      int index = -1;
      if (r.m_collisionObject->getUserIndex() == kKindBody && r.m_localShapeInfo)
        index = r.m_localShapeInfo->m_triangleIndex;
      Collider* c = ColliderOf(r.m_collisionObject, index);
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
      if (all) {
        hits.push_back(h);
        return m_closestHitFraction;
      }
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
      btVector3 dir = (t - f).normalized();
      for (int i = 0; i < 3; ++i) {
        m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
        m_signs[i] = m_rayDirectionInverse[i] < 0;
      }
      m_lambda_max = dir.dot(t - f);
    }
    bool process(const btBroadphaseProxy* proxy) override {
      if (cb.m_closestHitFraction == 0) return false;
      auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (!cb.needsCollision(o->getBroadphaseHandle())) return true;
      const btCollisionShape* shape = o->getCollisionShape();
      if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) {
        btCollisionWorld::rayTestSingle(fromT, toT, o, shape, o->getWorldTransform(), cb);
        return true;
      }
      const btTransform inv = o->getWorldTransform().inverse();
      const btVector3 a = inv * from, d = inv * to - a;
      const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      float enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
      int axis = -1;
      for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-12f) {
          if (a[i] < -h[i] || a[i] > h[i]) return true;
          continue;
        }
        float t0 = (-h[i] - a[i]) / d[i], t1 = (h[i] - a[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) enter = t0, axis = i;
        leave = std::min(leave, t1);
        if (enter > leave) return true;
      }
      // A ray that starts inside the box does not hit it.
      if (axis < 0 || enter < 0 || enter > 1 || enter > cb.m_closestHitFraction) return true;
      btVector3 n(0, 0, 0);
      n[axis] = d[axis] > 0 ? -1 : 1;
      btCollisionWorld::LocalRayResult r(o, nullptr, o->getWorldTransform().getBasis() * n, enter);
      cb.addSingleResult(r, true);
      return true;
    }
  };

  float FarEnough(const Vec3& origin) {
    // An endless ray ends just outside everything the world holds.
    btVector3 mn(0, 0, 0), mx(0, 0, 0);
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
    for (int i = 0; i < 8; ++i) {
      const Vec3 corner(i & 1 ? mx.x() : mn.x(), i & 2 ? mx.y() : mn.y(), i & 4 ? mx.z() : mn.z());
      far = std::max(far, glm::length(corner - origin));
    }
    return far + 1.f;
  }

  std::vector<RaycastHit> Ray(const Vec3& origin, const Vec3& direction, float maxDistance, int32_t mask,
                              TriggerQuery triggers, bool all) {
    if (!IsFinite(origin) || !IsFinite(direction) || glm::length(direction) < 1e-9f || !(maxDistance > 0))
      return {};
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
    std::sort(hits.begin(), hits.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
  }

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
      if (cp.getDistance() > 0.001f) return 0;
      const bool firstIsProbe = w0->getCollisionObject() == probe;
      const btCollisionObject* o = firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
      Collider* c = ColliderOf(o, firstIsProbe ? i1 : i0);
      if (!c || !InMask(mask, c->sceneObject()->layer())) return 0;
      if (triggers == TriggerQuery::Ignore && c->isTrigger()) return 0;
      if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
      return 0;
    }
  };
};

// Surface values of a new contact: friction and bounciness combined by the two materials' rules.
static bool CombineContact(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) {
  ColRec* a = PhysicsWorld::Impl::ColRecOf(w0->getCollisionObject(), i0);
  ColRec* b = PhysicsWorld::Impl::ColRecOf(w1->getCollisionObject(), i1);
  if (!a || !b) return false;
  cp.m_combinedFriction = CombineSurface(a->friction, a->frictionCombine, b->friction, b->frictionCombine);
  cp.m_combinedRestitution = CombineSurface(a->bounciness, a->bounceCombine, b->bounciness, b->bounceCombine);
  return true;
}

float CombineSurface(float a, CombineMode ma, float b, CombineMode mb) {
  switch (std::max(ma, mb)) {
    case CombineMode::Average:
      return (a + b) * 0.5f;
    case CombineMode::Minimum:
      return std::min(a, b);
    case CombineMode::Multiply:
      return a * b;
    case CombineMode::Maximum:
      return std::max(a, b);
  }
  return (a + b) * 0.5f;
}

// ---- module ----

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) { gContactAddedCallback = &CombineContact; }
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Of(World& world) {
  if (auto* m = world.GetModule<PhysicsWorld>()) return *m;
  auto* m = world.AddModule<PhysicsWorld>();
  m->impl_->world = &world;
  auto& db = AssetDatabase::get();
  if (!db.root().empty() && db.Exists("settings/PhysicsSettings")) {
    try {
      m->ApplySettings(*db.Load<PhysicsSettings>("settings/PhysicsSettings"));
    } catch (const std::exception& e) {
      Log::Warning(std::string("Physics settings not applied: ") + e.what());
    }
  }
  return *m;
}

PhysicsWorld* PhysicsWorld::Current() {
  World* w = World::currentOrNull();
  return w ? &Of(*w) : nullptr;
}

void PhysicsWorld::ApplySettings(const PhysicsSettings& s) {
  setGravity(s.gravity);
  for (auto& m : impl_->layerCollides) m = 0xffffffffu;
  for (const LayerPair& p : s.ignoredLayerPairs) {
    if (p.a < 0 || p.a > 31 || p.b < 0 || p.b > 31) {
      Log::Warning(fmt::format("Physics settings: the layer pair [{}, {}] is outside 0 to 31 and is skipped.",
                               p.a, p.b));
      continue;
    }
    impl_->layerCollides[p.a] &= ~(1u << p.b);
    impl_->layerCollides[p.b] &= ~(1u << p.a);
  }
  impl_->RefilterAll();
}

Vec3 PhysicsWorld::gravity() const { return G(impl_->dyn.getGravity()); }
void PhysicsWorld::setGravity(const Vec3& g) {
  impl_->dyn.setGravity(B(g));
  for (auto& b : impl_->bodies)
    if (b->body && b->rb->useGravity()) {
      b->body->setGravity(B(g));
      b->body->activate(true);
    }
}

static void CheckLayer(int l) {
  if (l < 0 || l > 31) throw ArgumentOutOfRangeException("A layer is a number from 0 to 31.");
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  CheckLayer(a);
  CheckLayer(b);
  auto& m = impl_->layerCollides;
  if (ignore) {
    m[a] &= ~(1u << b);
    m[b] &= ~(1u << a);
  } else {
    m[a] |= 1u << b;
    m[b] |= 1u << a;
  }
  impl_->RefilterAll();
}
bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  CheckLayer(a);
  CheckLayer(b);
  return !(impl_->layerCollides[a] >> b & 1u);
}

void PhysicsWorld::IgnoreCollision(const Collider& a, const Collider& b, bool ignore) {
  const PairKey k = std::minmax(a.instanceId(), b.instanceId());
  if (ignore)
    impl_->ignoredPairs.insert(k);
  else
    impl_->ignoredPairs.erase(k);
  for (const Collider* c : {&a, &b}) {
    if (c->physicsSlot < 0) continue;
    ColRec& r = *impl_->cols[c->physicsSlot];
    if (r.object) impl_->Refilter(r.object.get());
    if (r.owner && r.owner->body && r.owner->valid) impl_->Refilter(r.owner->body.get());
  }
  // Already touching: the pair ends now, as a real separation would.
  if (ignore && impl_->touching.count(k)) {
    Touch t = impl_->touching[k];
    impl_->touching.erase(k);
    impl_->Raise(Impl::Phase::Exit, t, true);
    impl_->Raise(Impl::Phase::Exit, t, false);
  }
}
bool PhysicsWorld::GetIgnoreCollision(const Collider& a, const Collider& b) const {
  return impl_->ignoredPairs.count(std::minmax(a.instanceId(), b.instanceId())) != 0;
}

void PhysicsWorld::SyncNow() { impl_->Sync(); }

void PhysicsWorld::OnPhysicsStep(float dt) {
  if (dt <= 0) return;
  impl_->Sync();
  for (auto& b : impl_->bodies)
    b->preStepVelocity = b->body && b->valid ? G(b->body->getLinearVelocity()) : Vec3(0);
  impl_->dyn.stepSimulation(dt, 0, dt);
  impl_->WriteBack();
  impl_->RaiseContacts();
}

void PhysicsWorld::OnLateUpdate() {
  // Interpolated bodies show a pose between the last two steps, by how far the next one is.
  const float fixed = Time::fixedDeltaTime();
  if (fixed <= 0) return;
  const float alpha = std::clamp(static_cast<float>(Time::s.fixedAccumulator / fixed), 0.f, 1.f);
  bool any = false;
  bool synced = false;
  for (auto& up : impl_->bodies) {
    BodyRec& r = *up;
    if (!r.valid || !r.body || r.rb->isKinematic() || r.rb->interpolation() != BodyInterpolation::Interpolate)
      continue;
    Transform* t = r.rb->transform();
    if (t->version() != r.version) continue;  // moved by code: that pose wins
    if (r.prevPos == r.curPos && r.prevRot == r.curRot) continue;
    if (!synced) {
      // Moves made by code this frame reach the simulation before the versions are taken.
      impl_->Sync();
      synced = true;
      if (t->version() != r.version || (r.prevPos == r.curPos && r.prevRot == r.curRot)) continue;
    }
    t->SetPositionAndRotation(glm::mix(r.prevPos, r.curPos, alpha), glm::slerp(r.prevRot, r.curRot, alpha));
    r.interpolating = true;
    any = true;
  }
  if (any) impl_->RecordVersions();
}

size_t PhysicsWorld::bodyCount() const {
  size_t n = 0;
  for (auto& b : impl_->bodies) n += b->valid;
  return n;
}
size_t PhysicsWorld::colliderCount() const {
  size_t n = 0;
  for (auto& c : impl_->cols) n += c->valid;
  return n;
}

// ---- membership ----

void PhysicsWorld::Add(Collider& c) {
  if (c.physicsSlot >= 0) return;
  auto r = std::make_unique<ColRec>();
  r->c = &c;
  r->life = c.life();
  c.physicsSlot = static_cast<int32_t>(impl_->cols.size());
  ColRec* raw = r.get();
  impl_->cols.push_back(std::move(r));
  raw->owner = impl_->OwnerFor(c);
  // A trigger only follows its body; a solid collider changes the body's shape.
  if (raw->owner && !c.isTrigger())
    impl_->BuildBody(*raw->owner);
  else
    impl_->PlaceCollider(*raw);
}

void PhysicsWorld::Remove(Collider& c) {
  if (c.physicsSlot < 0) return;
  auto& cols = impl_->cols;
  const int32_t slot = c.physicsSlot;
  ColRec* r = cols[slot].get();
  BodyRec* owner = c.isTrigger() ? nullptr : r->owner;
  impl_->DropStandalone(*r);
  r->valid = false;
  std::unique_ptr<ColRec> keep = std::move(cols[slot]);
  cols[slot] = std::move(cols.back());
  cols.pop_back();
  if (slot < static_cast<int32_t>(cols.size())) cols[slot]->c->physicsSlot = slot;
  c.physicsSlot = -1;
  if (owner) impl_->BuildBody(*owner);
  impl_->ExitsOf(c);
}

void PhysicsWorld::Add(RigidBody& b) {
  if (b.physicsSlot >= 0) return;
  auto r = std::make_unique<BodyRec>();
  r->rb = &b;
  r->life = b.life();
  b.physicsSlot = static_cast<int32_t>(impl_->bodies.size());
  BodyRec* raw = r.get();
  impl_->bodies.push_back(std::move(r));
  // Colliders already in the world below this body join it.
  for (auto& c : impl_->cols) {
    BodyRec* owner = impl_->OwnerFor(*c->c);
    if (owner == raw && c->owner != raw) {
      BodyRec* old = c->owner;
      impl_->DropStandalone(*c);
      c->owner = raw;
      if (old) impl_->BuildBody(*old);
    }
  }
  impl_->BuildBody(*raw);
}

void PhysicsWorld::Remove(RigidBody& b) {
  if (b.physicsSlot < 0) return;
  auto& bodies = impl_->bodies;
  const int32_t slot = b.physicsSlot;
  BodyRec* r = bodies[slot].get();
  for (JointRec* j : std::vector<JointRec*>(r->joints)) impl_->RemoveJointConstraint(*j);
  if (r->body && r->valid) impl_->dyn.removeRigidBody(r->body.get());
  r->valid = false;
  std::unique_ptr<BodyRec> keep = std::move(bodies[slot]);
  bodies[slot] = std::move(bodies.back());
  bodies.pop_back();
  if (slot < static_cast<int32_t>(bodies.size())) bodies[slot]->rb->physicsSlot = slot;
  b.physicsSlot = -1;
  // A body that leaves the world forgets its motion; it comes back at rest.
  b.pendingVelocity_ = b.pendingAngular_ = Vec3(0);
  // Its colliders stay: they belong to a body further up, or become static scenery.
  std::vector<BodyRec*> rebuild;
  for (auto& c : impl_->cols) {
    if (c->owner != r) continue;
    c->owner = nullptr;
    BodyRec* owner = impl_->OwnerFor(*c->c);
    c->owner = owner;
    if (owner) {
      impl_->DropStandalone(*c);
      if (std::find(rebuild.begin(), rebuild.end(), owner) == rebuild.end()) rebuild.push_back(owner);
    } else {
      impl_->PlaceCollider(*c);
    }
  }
  for (BodyRec* o : rebuild) impl_->BuildBody(*o);
}

void PhysicsWorld::Add(ConeTwistJoint& j) {
  if (j.physicsSlot >= 0) return;
  auto r = std::make_unique<JointRec>();
  r->j = &j;
  r->life = j.life();
  j.physicsSlot = static_cast<int32_t>(impl_->joints.size());
  JointRec* raw = r.get();
  impl_->joints.push_back(std::move(r));
  impl_->TryBuildJoint(*raw);
}

void PhysicsWorld::Remove(ConeTwistJoint& j) {
  if (j.physicsSlot < 0) return;
  auto& joints = impl_->joints;
  const int32_t slot = j.physicsSlot;
  impl_->RemoveJointConstraint(*joints[slot]);
  joints[slot] = std::move(joints.back());
  joints.pop_back();
  if (slot < static_cast<int32_t>(joints.size())) joints[slot]->j->physicsSlot = slot;
  j.physicsSlot = -1;
}

void PhysicsWorld::ShapeChanged(Collider& c) {
  if (c.physicsSlot < 0) return;
  ColRec& r = *impl_->cols[c.physicsSlot];
  r.warned = false;
  if (r.owner)
    impl_->BuildBody(*r.owner);
  else
    impl_->PlaceCollider(r);
}

void PhysicsWorld::BodyChanged(RigidBody& b) {
  if (b.physicsSlot < 0) return;
  BodyRec& r = *impl_->bodies[b.physicsSlot];
  r.warned = false;
  impl_->BuildBody(r);
}

void PhysicsWorld::JointChanged(ConeTwistJoint& j) {
  if (j.physicsSlot < 0) return;
  JointRec& r = *impl_->joints[j.physicsSlot];
  impl_->RemoveJointConstraint(r);
  impl_->TryBuildJoint(r);
}

bool PhysicsWorld::Holds(const Collider& c) const {
  if (c.physicsSlot < 0) return false;
  const ColRec& r = *impl_->cols[c.physicsSlot];
  return r.valid && (!r.owner || r.owner->valid);
}
bool PhysicsWorld::Holds(const RigidBody& b) const {
  return b.physicsSlot >= 0 && impl_->bodies[b.physicsSlot]->valid;
}
bool PhysicsWorld::Holds(const ConeTwistJoint& j) const {
  return j.physicsSlot >= 0 && impl_->joints[j.physicsSlot]->constraint != nullptr;
}

void PhysicsWorld::GetBounds(const Collider& c, Vec3& mn, Vec3& mx) const {
  mn = mx = Vec3(0);
  if (!Holds(c)) return;
  const ColRec& r = *impl_->cols[c.physicsSlot];
  btVector3 a, b;
  const btTransform w = r.object ? r.object->getWorldTransform() : Impl::ColliderWorld(c);
  r.shape->getAabb(w, a, b);
  mn = G(a);
  mx = G(b);
}

// ---- body motion ----

static btRigidBody* Live(const PhysicsWorld::Impl& impl, const RigidBody& b) {
  if (b.physicsSlot < 0) return nullptr;
  const BodyRec& r = *impl.bodies[b.physicsSlot];
  return r.valid ? r.body.get() : nullptr;
}

Vec3 PhysicsWorld::Velocity(const RigidBody& b) const {
  if (auto* rb = Live(*impl_, b)) return G(rb->getLinearVelocity());
  return b.pendingVelocity_;
}
void PhysicsWorld::SetVelocity(RigidBody& b, const Vec3& v) {
  b.pendingVelocity_ = v;
  if (auto* rb = Live(*impl_, b); rb && !b.isKinematic()) {
    rb->setLinearVelocity(B(v) * rb->getLinearFactor());
    if (v != Vec3(0)) rb->activate(true);
  }
}
Vec3 PhysicsWorld::AngularVelocity(const RigidBody& b) const {
  if (auto* rb = Live(*impl_, b)) return G(rb->getAngularVelocity());
  return b.pendingAngular_;
}
void PhysicsWorld::SetAngularVelocity(RigidBody& b, const Vec3& w) {
  b.pendingAngular_ = w;
  if (auto* rb = Live(*impl_, b); rb && !b.isKinematic()) {
    rb->setAngularVelocity(B(w) * rb->getAngularFactor());
    if (w != Vec3(0)) rb->activate(true);
  }
}
bool PhysicsWorld::BodyPose(const RigidBody& b, Vec3& p, Quat& q) const {
  auto* rb = Live(*impl_, b);
  if (!rb) return false;
  const BodyRec& r = *impl_->bodies[b.physicsSlot];
  btTransform w = rb->getWorldTransform();
  if (b.isKinematic() && r.motion) r.motion->getWorldTransform(w);
  w = Impl::ObjectFromBody(r, w);
  p = G(w.getOrigin());
  q = G(w.getRotation());
  return true;
}

static btVector3 WorldInertiaTimes(const btRigidBody& rb, const btVector3& v) {
  const btMatrix3x3& R = rb.getWorldTransform().getBasis();
  const btVector3 li = rb.getInvInertiaDiagLocal();
  const btVector3 inertia(li.x() > 0 ? 1 / li.x() : 0, li.y() > 0 ? 1 / li.y() : 0,
                          li.z() > 0 ? 1 / li.z() : 0);
  return R * (inertia * (R.transpose() * v));
}

void PhysicsWorld::AddForce(RigidBody& b, const Vec3& f, ForceMode mode) {
  auto* rb = Live(*impl_, b);
  if (!rb || b.isKinematic() || !IsFinite(f)) return;
  const float m = b.mass();
  switch (mode) {
    case ForceMode::Force:
      rb->applyCentralForce(B(f));
      break;
    case ForceMode::Acceleration:
      rb->applyCentralForce(B(f) * m);
      break;
    case ForceMode::Impulse:
      rb->applyCentralImpulse(B(f));
      break;
    case ForceMode::VelocityChange:
      rb->applyCentralImpulse(B(f) * m);
      break;
  }
  if (f != Vec3(0)) rb->activate(true);
}

void PhysicsWorld::AddTorque(RigidBody& b, const Vec3& t, ForceMode mode) {
  auto* rb = Live(*impl_, b);
  if (!rb || b.isKinematic() || !IsFinite(t)) return;
  switch (mode) {
    case ForceMode::Force:
      rb->applyTorque(B(t));
      break;
    case ForceMode::Acceleration:
      rb->applyTorque(WorldInertiaTimes(*rb, B(t)));
      break;
    case ForceMode::Impulse:
      rb->applyTorqueImpulse(B(t));
      break;
    case ForceMode::VelocityChange:
      rb->applyTorqueImpulse(WorldInertiaTimes(*rb, B(t)));
      break;
  }
  if (t != Vec3(0)) rb->activate(true);
}

void PhysicsWorld::AddForceAtPosition(RigidBody& b, const Vec3& f, const Vec3& at, ForceMode mode) {
  auto* rb = Live(*impl_, b);
  if (!rb || b.isKinematic() || !IsFinite(f) || !IsFinite(at)) return;
  const btVector3 rel = B(at) - rb->getCenterOfMassPosition();
  const float m = b.mass();
  switch (mode) {
    case ForceMode::Force:
      rb->applyForce(B(f), rel);
      break;
    case ForceMode::Acceleration:
      rb->applyForce(B(f) * m, rel);
      break;
    case ForceMode::Impulse:
      rb->applyImpulse(B(f), rel);
      break;
    case ForceMode::VelocityChange:
      rb->applyImpulse(B(f) * m, rel);
      break;
  }
  if (f != Vec3(0)) rb->activate(true);
}

void PhysicsWorld::MoveKinematic(RigidBody& b, const Vec3* p, const Quat* q) {
  Transform* t = b.transform();
  t->SetPositionAndRotation(p ? *p : t->position(), q ? *q : t->rotation());
}

bool PhysicsWorld::IsSleeping(const RigidBody& b) const {
  auto* rb = Live(*impl_, b);
  return rb && !b.isKinematic() && !rb->isActive();
}
void PhysicsWorld::SetSleeping(RigidBody& b, bool sleep) {
  auto* rb = Live(*impl_, b);
  if (!rb || b.isKinematic()) return;
  if (sleep) {
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    rb->setActivationState(ISLAND_SLEEPING);
  } else {
    rb->activate(true);
  }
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
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), B(center)));
  Impl::OverlapCb cb;
  cb.probe = &probe;
  cb.mask = layerMask;
  cb.triggers = triggers;
  impl_->dyn.contactTest(&probe, cb);
  return cb.found;
}

}  // namespace platform
