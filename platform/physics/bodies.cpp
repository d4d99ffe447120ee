// Shapes and bodies: checking, building and placing them, keeping them in step with the scene, and their
// motion.
#include "platform/physics/physics_impl.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace platform {

// ---- bad input ----
void PhysicsWorld::Impl::Refuse(bool& warned, const Component& c, const std::string& field,
                                const std::string& what) {
  // The flag belongs to the collider's or body's record, so a faulty object warns once rather than
  // at each rebuild. It is cleared when the object passes its check, or when ShapeChanged or
  // BodyChanged reports a new setting, and a later fault is then reported again.
  if (warned) return;
  warned = true;
  Log::Warning(fmt::format("{} on {}: {} {}; it is kept out of the physics world.", c.typeName(),
                           c.sceneObject()->name(), field, what));
}

bool PhysicsWorld::Impl::CheckPose(bool& warned, const Component& c) {
  const Transform* t = c.transform();
  // Refuse returns nothing, so the comma operator supplies the false that tells the caller to keep
  // the object out.
  if (!IsFinite(t->position())) return Refuse(warned, c, "position", "is not a finite number"), false;
  if (!IsFinite(t->rotation())) return Refuse(warned, c, "rotation", "is not a finite number"), false;
  if (!IsFinite(t->lossyScale())) return Refuse(warned, c, "scale", "is not a finite number"), false;
  return true;
}

bool PhysicsWorld::Impl::CheckCollider(ColRec& r) {
  Collider& c = *r.c;
  if (!CheckPose(r.warned, c)) return false;
  if (!IsFinite(c.center())) return Refuse(r.warned, c, "_center", "is not a finite number"), false;
  if (auto* b = dynamic_cast<BoxCollider*>(&c)) {
    const Vec3 s = b->size();
    // The finite test is needed beside the sign tests because a NaN compares false with everything
    // and would pass them. A size of zero is accepted; BuildShape gives such a box a tiny margin.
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
    // The owner is set for triggers as well, so a mesh below a registered body is refused whether
    // it is solid or a trigger, and whether the body is dynamic or kinematic.
    if (r.owner)
      return Refuse(r.warned, c, "the collider", "is a static mesh and cannot belong to a rigid body"), false;
    // No mesh yet (code sets it after adding the collider): nothing to hold, nothing to say.
    if (m->triangles().empty()) return false;
    if (m->triangles().size() % 3 != 0)
      return Refuse(r.warned, c, "_triangles", "must hold three vertex indices per triangle"), false;
    // BuildShape indexes the vertex list without a bounds check and relies on this loop.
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

bool PhysicsWorld::Impl::CheckBody(BodyRec& r) {
  RigidBody& b = *r.rb;
  if (!CheckPose(r.warned, b)) return false;
  // A kinematic body's mass is not looked at, since BuildBody gives it mass 0 whatever the field
  // says.
  if (!b.isKinematic() && (!Finite(b.mass()) || b.mass() <= 0))
    return Refuse(r.warned, b, "_mass",
                  fmt::format("must be a positive finite number on a dynamic body, found {}", b.mass())),
           false;
  // A drag of zero or more keeps d / (1 + d) in ApplyBodySettings between 0 and 1: drag 1 becomes
  // 0.5, drag 3 becomes 0.75. A drag of -1 would divide by zero.
  if (!Finite(b.drag()) || b.drag() < 0)
    return Refuse(r.warned, b, "_drag", "must be finite and not negative"), false;
  if (!Finite(b.angularDrag()) || b.angularDrag() < 0)
    return Refuse(r.warned, b, "_angularDrag", "must be finite and not negative"), false;
  return true;
}

// Turns a checked collider into a Bullet shape with the object's scale baked in, and copies its
// surface values. The caller must have run CheckCollider, and no object in the simulation may
// still use the old shape, which is freed here.
void PhysicsWorld::Impl::BuildShape(ColRec& r) {
  Collider& c = *r.c;
  const Vec3 s = AbsScale(c.transform());
  // Sync compares this with the current scale to tell when the baked shape is out of date.
  r.scale = s;
  r.mesh.reset();
  if (auto* b = dynamic_cast<BoxCollider*>(&c)) {
    // Bullet takes half sizes: a size of (2, 1, 4) at scale (1, 2, 1) gives (1, 1, 2).
    const Vec3 h = b->size() * s * 0.5f;
    auto box = std::make_unique<btBoxShape>(B(h));
    const float smallest = std::min({h.x, h.y, h.z});
    // A thin box gets a margin of half its smallest half size, so the margin does not swallow it:
    // 0.02 gives 0.01. The floor of 0.0005 serves a box that is flat along an axis.
    if (smallest < 0.08f) box->setMargin(std::max(smallest * 0.5f, 0.0005f));
    r.shape = std::move(box);
  } else if (auto* sp = dynamic_cast<SphereCollider*>(&c)) {
    // A sphere cannot be stretched, so the largest axis scale wins. The floor keeps the radius
    // above zero.
    r.shape = std::make_unique<btSphereShape>(std::max(sp->radius() * std::max({s.x, s.y, s.z}), 1e-4f));
  } else if (auto* k = dynamic_cast<CapsuleCollider*>(&c)) {
    const int ax = k->direction();
    const float along = s[ax];
    // The two axes other than the capsule's own; the larger scale is used because the
    // cross-section has to stay round.
    const float across = std::max(s[(ax + 1) % 3], s[(ax + 2) % 3]);
    const float rad = std::max(k->radius() * across, 1e-4f);
    // The collider's height includes the round caps, while Bullet wants the length between their
    // centres. Height 2 with radius 0.5 gives 1; height 0.5 with the same radius would give -0.5
    // and is clamped to 0, which leaves a sphere.
    const float cyl = std::max(k->height() * along - 2 * rad, 0.f);
    if (ax == 0)
      r.shape = std::make_unique<btCapsuleShapeX>(rad, cyl);
    else if (ax == 2)
      r.shape = std::make_unique<btCapsuleShapeZ>(rad, cyl);
    else
      r.shape = std::make_unique<btCapsuleShape>(rad, cyl);
  } else if (auto* m = dynamic_cast<MeshCollider*>(&c)) {
    // The Bullet mesh shape made below keeps a pointer to this triangle list instead of a copy, so
    // the record has to hold both for as long as the shape is in use.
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
  // Without a material these defaults must match the values PlainSurface tests for and the 0.6 in
  // ApplySurface; change them together.
  r.friction = mat ? mat->friction : 0.6f;
  r.bounciness = mat ? mat->bounciness : 0.f;
  r.frictionCombine = mat ? mat->frictionCombine : CombineMode::Average;
  r.bounceCombine = mat ? mat->bounceCombine : CombineMode::Average;
}

// The collider's frame in the world (the mesh's centre is in its vertices).
btTransform PhysicsWorld::Impl::ColliderWorld(const Collider& c) {
  // The pose carries no scale, as BuildShape has already put that into the shape. For shapes other
  // than meshes, TransformPoint moves the local centre into the world.
  const Transform* t = c.transform();
  const bool mesh = dynamic_cast<const MeshCollider*>(&c) != nullptr;
  return B(mesh ? t->position() : t->TransformPoint(c.center()), t->rotation());
}

bool PhysicsWorld::Impl::PlainSurface(const ColRec& r) {
  // Comparing floats exactly works here because the default comes from the same 0.6f literal. A
  // material that holds these same values counts as plain too.
  return r.friction == 0.6f && r.bounciness == 0 && r.frictionCombine == CombineMode::Average &&
         r.bounceCombine == CombineMode::Average;
}

void PhysicsWorld::Impl::ApplySurface(btCollisionObject& o, const ColRec& r, bool plain) {
  // Two plain surfaces meet at friction 0.6 and no bounce by every rule, which the library's own
  // product of the two objects' values gives from their square roots: contacts between plain objects
  // skip the callback. A contact with anything else still takes it, by the surfaces' rules.
  const int flags = o.getCollisionFlags() & ~btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  // The verdict comes from the caller because a body has to judge all its solid children, while r
  // is just the first of them.
  if (plain) {
    o.setFriction(std::sqrt(0.6f));
    o.setRestitution(0);
    o.setCollisionFlags(flags);
    return;
  }
  o.setFriction(r.friction);
  o.setRestitution(r.bounciness);
  o.setCollisionFlags(flags | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
}

// ---- colliders ----
void PhysicsWorld::Impl::DropStandalone(ColRec& r) {
  // A solid collider inside a body has no object of its own, so for it this does nothing.
  if (r.object) {
    if (r.object->getBroadphaseHandle()) dyn.removeCollisionObject(r.object.get());
    r.object.reset();
  }
}

// Builds or rebuilds the collider's place in the simulation; the owner must be settled first.
void PhysicsWorld::Impl::PlaceCollider(ColRec& r) {
  // The old object must leave the world first, because it points at the shape that BuildShape is
  // about to replace.
  DropStandalone(r);
  // Stays false through the early returns below, so a refused collider reads as not held.
  r.valid = false;
  if (r.owner && !r.owner->valid) return;  // kept out with its refused body
  if (!CheckCollider(r)) return;
  r.warned = false;
  BuildShape(r);
  r.layer = r.c->sceneObject()->layer();
  // Remembering the version here keeps the next Sync from taking this placement for a move.
  r.version = r.c->transform()->version();
  r.valid = true;
  if (r.owner && !r.c->isTrigger()) return;  // a child of the owner's compound
  r.object = std::make_unique<btCollisionObject>();
  r.object->setCollisionShape(r.shape.get());
  // The kind and the pointer lead from a Bullet object back to its record. The record lives on the
  // heap behind a unique_ptr, so its address holds when the list of colliders is reordered.
  r.object->setUserIndex(kKindCollider);
  r.object->setUserPointer(&r);
  r.object->setWorldTransform(StandaloneWorld(r));
  int flags = 0;
  // Bullet still finds the overlaps of such an object but pushes nothing apart.
  if (r.c->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  // Past the return above, an owned collider can only be a trigger. It moves with its body, so it
  // is kinematic and kept from falling asleep; an object without an owner is static.
  if (r.owner) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    r.object->setActivationState(DISABLE_DEACTIVATION);
  } else {
    flags |= btCollisionObject::CF_STATIC_OBJECT;
  }
  r.object->setCollisionFlags(flags);
  ApplySurface(*r.object, r, PlainSurface(r));
  dyn.addCollisionObject(r.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

// A standalone object sits where its collider is; a trigger of a body follows the body's pose.
btTransform PhysicsWorld::Impl::StandaloneWorld(const ColRec& r) {
  // The body's pose comes from the simulation and the offset from the scene. The transform may
  // hold a pose between two steps, so the scene pose alone could lag behind the body.
  if (r.owner && r.owner->body)
    return ObjectFromBody(*r.owner, r.owner->body->getWorldTransform()) * RelativeToBody(r);
  return ColliderWorld(*r.c);
}

btTransform PhysicsWorld::Impl::RelativeToBody(const ColRec& r) {
  // Both poses are read from the scene, so a move shared by body and collider cancels out. With no
  // rotation, a body at x = 10 and a collider at x = 12 give an offset of 2.
  const Transform* bt = r.owner->rb->transform();
  const btTransform body = B(bt->position(), bt->rotation());
  return body.inverse() * ColliderWorld(*r.c);
}

BodyRec* PhysicsWorld::Impl::OwnerFor(const Collider& c) {
  RigidBody* rb = c.attachedRigidBody();
  // A body outside the physics world has a negative slot and owns nothing, so its colliders are
  // treated as having no owner. The slot is an index into bodies and must be rewritten whenever
  // that list changes order.
  if (!rb || rb->physicsSlot < 0) return nullptr;
  return bodies[rb->physicsSlot].get();
}

// Makes the body anew from its component and the colliders that name it as owner. The order
// matters: joints come off, the old body leaves the world, the colliders are placed, the new body
// goes in, and the joints are tried again. A refused body stops halfway and keeps neither body nor
// joints.
void PhysicsWorld::Impl::BuildBody(BodyRec& r) {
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
  // A copy, because the same joints are needed again at the end, after they have been taken off.
  // They must go before the old body does, since a Bullet constraint refers to its bodies.
  auto jointsOfBody = r.joints;
  for (JointRec* j : jointsOfBody) RemoveJointConstraint(*j);
  // A record with a body that is also valid is one whose body is in the world; removal depends on
  // both.
  if (r.body && r.valid) dyn.removeRigidBody(r.body.get());
  r.valid = false;
  r.children.clear();
  RigidBody& rb = *r.rb;
  r.layer = rb.sceneObject()->layer();
  // The number of ancestors, 0 for a root object. SortBodies orders by it, hence the reset flag
  // below.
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
  // The list of colliders changes order when one is removed, so sorting by id gives the children a
  // steady order. The first child also lends the body its surface values.
  std::sort(mine.begin(), mine.end(),
            [](ColRec* a, ColRec* b) { return a->c->instanceId() < b->c->instanceId(); });
  const Transform* bt = rb.transform();
  const btTransform bodyWorld = B(bt->position(), bt->rotation());
  for (ColRec* c : mine) {
    // With the body refused, its colliders leave the world too, triggers included, instead of
    // turning into static scenery.
    if (!ok) {
      DropStandalone(*c);
      c->valid = false;
      continue;
    }
    PlaceCollider(*c);
    if (!c->valid || c->c->isTrigger()) continue;
    const btTransform local = bodyWorld.inverse() * ColliderWorld(*c->c);
    // The compound stores a plain pointer, and the shape stays owned by the collider's record. The
    // two lists grow together, so a child's position in children is also its index in the
    // compound; Sync relies on that.
    r.compound->addChildShape(local, c->shape.get());
    r.children.push_back(c);
  }
  // Dropping the body also drops its motion: the next build that succeeds starts from the pending
  // velocities.
  if (!ok) {
    r.body.reset();
    r.motion.reset();
    return;
  }
  const bool kin = rb.isKinematic();
  const float mass = kin ? 0.f : rb.mass();
  // A single convex child is used without the compound around it. A bare shape cannot hold an
  // offset, so the body's frame moves onto the collider instead. A lone sphere one unit above the
  // object's origin gives an offset of (0, 1, 0), and the centre of mass sits there too.
  r.direct = r.children.size() == 1 && r.children.front()->shape->isConvex();
  r.offset = r.direct ? r.compound->getChildTransform(0) : btTransform::getIdentity();
  r.shifted = !(r.offset == btTransform::getIdentity());
  r.offsetInverse = r.offset.inverse();
  btCollisionShape* shape = r.direct ? r.children.front()->shape.get() : r.compound.get();
  btVector3 inertia(0, 0, 0);
  if (!kin) {
    // A body without solid colliders has no shape to take inertia from, so it gets that of a solid
    // cube with sides of 1: mass 3 gives 0.5 on each axis. Zero would make Bullet treat its
    // rotation as locked.
    if (r.children.empty())
      inertia = btVector3(1, 1, 1) * (mass / 6.f);
    else
      shape->calculateLocalInertia(mass, inertia);
  }
  r.motion = std::make_unique<btDefaultMotionState>(BodyFromObject(r, bodyWorld));
  // Bullet keeps plain pointers to the motion state and the shape; the record owns them and must
  // outlive the body's use of them.
  btRigidBody::btRigidBodyConstructionInfo info(mass, r.motion.get(), shape, inertia);
  r.body = std::make_unique<btRigidBody>(info);
  r.body->setUserIndex(kKindBody);
  r.body->setUserPointer(&r);
  // Has to come before addRigidBody, which hands the world's gravity to a dynamic body unless the
  // flag set in here forbids it.
  ApplyBodySettings(r);
  // One child with a special surface is enough to send the contacts of the whole body through the
  // material callback.
  if (!r.children.empty())
    ApplySurface(*r.body, *r.children.front(),
                 std::all_of(r.children.begin(), r.children.end(), [](const ColRec* c) { return PlainSurface(*c); }));
  if (kin) {
    r.body->setCollisionFlags(r.body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    // A sleeping kinematic body would stop following its motion state.
    r.body->setActivationState(DISABLE_DEACTIVATION);
  }
  dyn.addRigidBody(r.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  if (!kin) {
    // A rebuild brings back the velocities and the forces gathered since the last step. A body
    // built for the first time takes what was set on it before it existed.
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
  // Equal current and previous poses leave nothing to blend, so the object does not slide in from
  // an old place.
  r.curPos = r.prevPos = bt->position();
  r.curRot = r.prevRot = bt->rotation();
  r.interpolating = false;
  // Triggers of this body follow it now that it exists.
  for (ColRec* c : mine)
    if (c->object && c->valid) c->object->setWorldTransform(StandaloneWorld(*c));
  for (JointRec* j : jointsOfBody) TryBuildJoint(*j);
  // A joint elsewhere may have been waiting for this body, so each one still without a constraint
  // gets another try.
  for (auto& j : joints)
    if (!j->constraint) TryBuildJoint(*j);
}

void PhysicsWorld::Impl::ApplyBodySettings(BodyRec& r) {
  RigidBody& rb = *r.rb;
  btRigidBody& b = *r.body;
  // Each frozen axis gets a factor of 0, which cancels motion along or about it. With just
  // kFreezePositionY set, the linear factor is (1, 0, 1).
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
    // The compound is filled even when the body uses its single child directly, so it can be
    // measured in both cases.
    r.compound->getAabb(btTransform::getIdentity(), mn, mx);
    // Half the diagonal of the bounds. A cube with sides of 1 gives about 0.87, so the sweep
    // starts at about 0.43 of movement per step with a sphere of radius 0.35.
    const float size = r.children.empty() ? 0.1f : (mx - mn).length() * 0.5f;
    b.setCcdMotionThreshold(size * 0.5f);
    b.setCcdSweptSphereRadius(size * 0.4f);
  } else {
    // A threshold of 0 turns Bullet's continuous test off for this body.
    b.setCcdMotionThreshold(0);
    b.setCcdSweptSphereRadius(0);
  }
}

// ---- keeping in step with the scene ----
void PhysicsWorld::Impl::Sync() {
  // Bodies go before colliders, so the second loop compares colliders with bodies that are already
  // up to date.
  for (auto& up : bodies) {
    BodyRec& r = *up;
    const Transform* t = r.rb->transform();
    if (r.rb->sceneObject()->layer() != r.layer) {
      r.layer = r.rb->sceneObject()->layer();
      if (r.body && r.valid) Refilter(r.body.get());
    }
    // WriteBack records the versions after its own writes, so a difference here means something
    // else moved the transform.
    if (t->version() == r.version) continue;
    r.version = t->version();
    if (!r.valid) {
      BuildBody(r);  // a fixed pose may let a refused body in
      continue;
    }
    int depth = 0;
    for (Transform* p = t->parent(); p; p = p->parent()) ++depth;
    // Reparenting can change the depth, and the next WriteBack then sorts again.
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
      // Bullet predicts the pose it gives the motion state from this transform; left alone, it
      // would start from the old place.
      r.body->setInterpolationWorldTransform(w);
      r.motion->setWorldTransform(w);
      r.body->activate(true);
      // Refreshes the bounds at once, so a query made before the next step finds the body in its
      // new place.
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
      // The new owner is stored before either rebuild, because BuildBody gathers colliders by this
      // field: the old body then loses the collider and the new one gains it.
      r.owner = owner;
      if (old) BuildBody(*old);
      if (owner)
        BuildBody(*owner);
      else
        PlaceCollider(r);
      continue;
    }
    // The scale is baked into the shape, so a change needs a new one. A refused collider that
    // moved is tried again, and a position that is not finite is refused by the check.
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
        // The limits absorb rounding left when the body itself moves: 1e-10 is a squared length,
        // so about 0.00001 units. The dot product is taken without its sign because q and -q are
        // the same rotation.
        if ((rel.getOrigin() - was.getOrigin()).length2() > 1e-10f ||
            std::abs(std::abs(rel.getRotation().dot(was.getRotation())) - 1) > 1e-6f) {
          // In a direct body the frame itself sits on the collider, so moving the collider means a
          // full rebuild. In a compound the child can be shifted in place.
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
  // Marks the scene as seen, so SyncForQuery can skip the scan until another transform changes.
  syncedStamp = Transform::changeCount();
}

void PhysicsWorld::Impl::SortBodies() {
  if (bodiesSorted) return;
  // Parents write their pose before their children.
  std::stable_sort(bodies.begin(), bodies.end(), [](auto& a, auto& b) { return a->depth < b->depth; });
  // Slots are positions in this list and are stale after the sort; OwnerFor would return the wrong
  // body without this.
  for (size_t i = 0; i < bodies.size(); ++i) bodies[i]->rb->physicsSlot = static_cast<int32_t>(i);
  bodiesSorted = true;
}

void PhysicsWorld::Impl::WriteBack() {
  SortBodies();
  for (auto& up : bodies) {
    BodyRec& r = *up;
    if (!r.valid || !r.body) continue;
    // For a dynamic body the simulation decides the pose and the scene follows; the last two step
    // poses are kept for blending between them.
    if (!r.rb->isKinematic()) {
      const btTransform w = ObjectFromBody(r, r.body->getWorldTransform());
      r.prevPos = r.curPos;
      r.prevRot = r.curRot;
      r.curPos = G(w.getOrigin());
      r.curRot = G(w.getRotation());
      // A sleeping body is left unwritten, which spares its transform a needless change. The
      // exception is one whose transform still shows a blended pose: it needs a last write to land
      // on the true one.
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
  // Must follow the last transform write here. Otherwise the next Sync would take the simulation's
  // own results for teleports.
  RecordVersions();
}

void PhysicsWorld::Impl::RecordVersions() {
  for (auto& b : bodies) b->version = b->rb->transform()->version();
  for (auto& c : cols) c->version = c->c->transform()->version();
  syncedStamp = Transform::changeCount();
}

// Queries only need the scan when some transform moved since the last one.
void PhysicsWorld::Impl::SyncForQuery() {
  if (syncedStamp != Transform::changeCount()) Sync();
}

// ---- membership ----

void PhysicsRegistry::Add(Collider& c) {
  // A slot of zero or more means the collider is already in, so adding it twice does nothing.
  if (c.physicsSlot >= 0) return;
  auto r = std::make_unique<ColRec>();
  r->c = &c;
  r->life = c.life();
  c.physicsSlot = static_cast<int32_t>(impl_->cols.size());
  // The plain pointer stays good after the move into the list, since just the ownership changes
  // hands.
  ColRec* raw = r.get();
  impl_->cols.push_back(std::move(r));
  raw->owner = impl_->OwnerFor(c);
  // A trigger only follows its body; a solid collider changes the body's shape.
  if (raw->owner && !c.isTrigger())
    impl_->BuildBody(*raw->owner);
  else
    impl_->PlaceCollider(*raw);
}

void PhysicsRegistry::Remove(Collider& c) {
  if (c.physicsSlot < 0) return;
  auto& cols = impl_->cols;
  const int32_t slot = c.physicsSlot;
  ColRec* r = cols[slot].get();
  // A trigger is no part of the body's shape, so its leaving calls for no rebuild.
  BodyRec* owner = c.isTrigger() ? nullptr : r->owner;
  impl_->DropStandalone(*r);
  r->valid = false;
  // Keeps the record, and with it the shape, alive to the end of the method: the owner's body
  // still uses that shape until BuildBody replaces it.
  std::unique_ptr<ColRec> keep = std::move(cols[slot]);
  // The last record fills the gap, and its slot is corrected below. Removing slot 1 of 4 moves
  // slot 3 into 1; removing the last one leaves nothing to correct.
  cols[slot] = std::move(cols.back());
  cols.pop_back();
  if (slot < static_cast<int32_t>(cols.size())) cols[slot]->c->physicsSlot = slot;
  c.physicsSlot = -1;
  if (owner) impl_->BuildBody(*owner);
  impl_->ExitsOf(c);
}

void PhysicsRegistry::Add(RigidBody& b) {
  if (b.physicsSlot >= 0) return;
  auto r = std::make_unique<BodyRec>();
  r->rb = &b;
  r->life = b.life();
  // Set before the loop below, because OwnerFor finds this body through its slot.
  b.physicsSlot = static_cast<int32_t>(impl_->bodies.size());
  BodyRec* raw = r.get();
  impl_->bodies.push_back(std::move(r));
  // Colliders already in the world below this body join it.
  for (auto& c : impl_->cols) {
    BodyRec* owner = impl_->OwnerFor(*c->c);
    // A collider may come from a body further up, which is then rebuilt without it. This body is
    // built once, after the loop has gathered all its colliders.
    if (owner == raw && c->owner != raw) {
      BodyRec* old = c->owner;
      impl_->DropStandalone(*c);
      c->owner = raw;
      if (old) impl_->BuildBody(*old);
    }
  }
  impl_->BuildBody(*raw);
}

void PhysicsRegistry::Remove(RigidBody& b) {
  if (b.physicsSlot < 0) return;
  auto& bodies = impl_->bodies;
  const int32_t slot = b.physicsSlot;
  BodyRec* r = bodies[slot].get();
  for (JointRec* j : std::vector<JointRec*>(r->joints)) impl_->RemoveJointConstraint(*j);
  if (r->body && r->valid) impl_->dyn.removeRigidBody(r->body.get());
  r->valid = false;
  // The record outlives its place in the list, as the loop below still compares owners with its
  // address.
  std::unique_ptr<BodyRec> keep = std::move(bodies[slot]);
  bodies[slot] = std::move(bodies.back());
  bodies.pop_back();
  if (slot < static_cast<int32_t>(bodies.size())) bodies[slot]->rb->physicsSlot = slot;
  // Cleared before owners are looked up again, so OwnerFor can no longer return the body that is
  // leaving.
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
      // Each new owner is listed once and rebuilt after the loop, when all the colliders have been
      // handed over.
      if (std::find(rebuild.begin(), rebuild.end(), owner) == rebuild.end()) rebuild.push_back(owner);
    } else {
      impl_->PlaceCollider(*c);
    }
  }
  for (BodyRec* o : rebuild) impl_->BuildBody(*o);
}

void PhysicsRegistry::ShapeChanged(Collider& c) {
  if (c.physicsSlot < 0) return;
  ColRec& r = *impl_->cols[c.physicsSlot];
  r.warned = false;
  // The whole body is rebuilt even for a trigger, which covers a solid collider that has just
  // become one and must leave the compound.
  if (r.owner)
    impl_->BuildBody(*r.owner);
  else
    impl_->PlaceCollider(r);
}

void PhysicsRegistry::BodyChanged(RigidBody& b) {
  if (b.physicsSlot < 0) return;
  BodyRec& r = *impl_->bodies[b.physicsSlot];
  r.warned = false;
  impl_->BuildBody(r);
}

bool PhysicsRegistry::Holds(const Collider& c) const {
  if (c.physicsSlot < 0) return false;
  const ColRec& r = *impl_->cols[c.physicsSlot];
  return r.valid && (!r.owner || r.owner->valid);
}
bool PhysicsRegistry::Holds(const RigidBody& b) const {
  return b.physicsSlot >= 0 && impl_->bodies[b.physicsSlot]->valid;
}
void PhysicsRegistry::GetBounds(const Collider& c, Vec3& mn, Vec3& mx) const {
  // A collider that is not held gets an empty box at the origin, so callers who need to tell the
  // difference should ask Holds.
  mn = mx = Vec3(0);
  if (!Holds(c)) return;
  const ColRec& r = *impl_->cols[c.physicsSlot];
  btVector3 a, b;
  // A solid collider inside a body has no object of its own, so its pose is taken from the scene.
  const btTransform w = r.object ? r.object->getWorldTransform() : PhysicsWorld::Impl::ColliderWorld(c);
  r.shape->getAabb(w, a, b);
  mn = G(a);
  mx = G(b);
}

// ---- body motion ----

static btRigidBody* Live(const PhysicsWorld::Impl& impl, const RigidBody& b) {
  if (b.physicsSlot < 0) return nullptr;
  const BodyRec& r = *impl.bodies[b.physicsSlot];
  // Null means the body is unregistered or refused. The setters and force methods then leave the
  // simulation alone, and the velocity getters fall back on the pending values.
  return r.valid ? r.body.get() : nullptr;
}

Vec3 PhysicsRegistry::Velocity(const RigidBody& b) const {
  if (auto* rb = Live(*impl_, b)) return G(rb->getLinearVelocity());
  return b.pendingVelocity_;
}
void PhysicsRegistry::SetVelocity(RigidBody& b, const Vec3& v) {
  // Stored even when a live body takes it at once, so a body that is built later starts with it.
  b.pendingVelocity_ = v;
  if (auto* rb = Live(*impl_, b); rb && !b.isKinematic()) {
    // Setting a velocity bypasses the frozen axes in Bullet, so the factor is multiplied in by
    // hand. A zero velocity does not wake a sleeping body.
    rb->setLinearVelocity(B(v) * rb->getLinearFactor());
    if (v != Vec3(0)) rb->activate(true);
  }
}
Vec3 PhysicsRegistry::AngularVelocity(const RigidBody& b) const {
  if (auto* rb = Live(*impl_, b)) return G(rb->getAngularVelocity());
  return b.pendingAngular_;
}
void PhysicsRegistry::SetAngularVelocity(RigidBody& b, const Vec3& w) {
  b.pendingAngular_ = w;
  if (auto* rb = Live(*impl_, b); rb && !b.isKinematic()) {
    // The same rule as for linear velocity: frozen axes are zeroed here because Bullet's setter
    // would not do it.
    rb->setAngularVelocity(B(w) * rb->getAngularFactor());
    if (w != Vec3(0)) rb->activate(true);
  }
}
bool PhysicsRegistry::BodyPose(const RigidBody& b, Vec3& p, Quat& q) const {
  auto* rb = Live(*impl_, b);
  if (!rb) return false;
  const BodyRec& r = *impl_->bodies[b.physicsSlot];
  btTransform w = rb->getWorldTransform();
  // A kinematic body's newest pose waits in its motion state until the next step, so the body's
  // own transform may be older.
  if (b.isKinematic() && r.motion) r.motion->getWorldTransform(w);
  w = PhysicsWorld::Impl::ObjectFromBody(r, w);
  p = G(w.getOrigin());
  q = G(w.getRotation());
  return true;
}

static btVector3 WorldInertiaTimes(const btRigidBody& rb, const btVector3& v) {
  const btMatrix3x3& R = rb.getWorldTransform().getBasis();
  const btVector3 li = rb.getInvInertiaDiagLocal();
  const btVector3 inertia(li.x() > 0 ? 1 / li.x() : 0, li.y() > 0 ? 1 / li.y() : 0,
                          li.z() > 0 ? 1 / li.z() : 0);
  // Turns the vector into the body's axes, scales it by the inertia there and turns it back. An
  // inverse inertia of 0 stands for an axis that cannot turn and yields 0 instead of a division by
  // zero: (2, 4, 0) becomes (0.5, 0.25, 0).
  return R * (inertia * (R.transpose() * v));
}

void PhysicsRegistry::AddForce(RigidBody& b, const Vec3& f, ForceMode mode) {
  auto* rb = Live(*impl_, b);
  if (!rb || b.isKinematic() || !IsFinite(f)) return;
  const float m = b.mass();
  // Forces add up until the next step, while impulses change the velocity at once. The two modes
  // that ignore mass multiply by it first, because Bullet divides by it: an acceleration of 3 on
  // mass 2 is applied as a force of 6.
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
  // Bullet adds a force without waking the body, so a sleeping one would not react. A zero force
  // lets it sleep on.
  if (f != Vec3(0)) rb->activate(true);
}

void PhysicsRegistry::AddTorque(RigidBody& b, const Vec3& t, ForceMode mode) {
  auto* rb = Live(*impl_, b);
  if (!rb || b.isKinematic() || !IsFinite(t)) return;
  switch (mode) {
    case ForceMode::Force:
      rb->applyTorque(B(t));
      break;
    case ForceMode::Acceleration:
      // Angular acceleration needs the inertia tensor in the place that mass takes in AddForce,
      // since the resistance to turning differs by axis.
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

void PhysicsRegistry::AddForceAtPosition(RigidBody& b, const Vec3& f, const Vec3& at, ForceMode mode) {
  auto* rb = Live(*impl_, b);
  if (!rb || b.isKinematic() || !IsFinite(f) || !IsFinite(at)) return;
  // The lever arm runs from the centre of mass in world axes. For a body with a single convex
  // collider that is the collider's centre, not the object's origin.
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

void PhysicsRegistry::MoveKinematic(RigidBody& b, const Vec3* p, const Quat* q) {
  Transform* t = b.transform();
  // Just the transform is written; the next Sync notices the new version and hands the pose to the
  // motion state. A null position or rotation keeps the present one. On a dynamic body Sync would
  // treat the same write as a teleport.
  t->SetPositionAndRotation(p ? *p : t->position(), q ? *q : t->rotation());
}

bool PhysicsRegistry::IsSleeping(const RigidBody& b) const {
  auto* rb = Live(*impl_, b);
  // A body that is refused, unregistered or kinematic reports false, so false does not prove that
  // it is being simulated.
  return rb && !b.isKinematic() && !rb->isActive();
}
void PhysicsRegistry::SetSleeping(RigidBody& b, bool sleep) {
  auto* rb = Live(*impl_, b);
  if (!rb || b.isKinematic()) return;
  if (sleep) {
    // The velocities are cleared first, so the body does not resume its old motion when something
    // wakes it.
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    rb->setActivationState(ISLAND_SLEEPING);
  } else {
    rb->activate(true);
  }
}

}  // namespace platform
