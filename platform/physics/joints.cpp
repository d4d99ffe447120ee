// Cone-twist joints between bodies.
#include "platform/physics/physics_impl.h"

#include <algorithm>

namespace platform {

// ---- bodies ----
void PhysicsWorld::Impl::RemoveJointConstraint(JointRec& j) {
  if (j.constraint) {
    // The world keeps a raw pointer to the constraint, so it must let go before the object is
    // freed.
    dyn.removeConstraint(j.constraint.get());
    j.constraint.reset();
  }
  // Each joined body lists this record by address; `b` is null for a joint pinned to the world.
  for (BodyRec* b : {j.a, j.b})
    if (b) b->joints.erase(std::remove(b->joints.begin(), b->joints.end(), &j), b->joints.end());
  j.a = j.b = nullptr;
}

// ---- joints ----
void PhysicsWorld::Impl::TryBuildJoint(JointRec& j) {
  // A built joint is left as it is, so new settings take effect only after RemoveJointConstraint.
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
  // The body's transform carries no scale, so the anchor is scaled here: (0, 1, 0) at scale 2 sits
  // 2 units out.
  const Vec3 anchorScaled = cj.anchor() * a->transform()->lossyScale();
  const btTransform objectA = ObjectFromBody(*ra, ra->body->getWorldTransform());
  const btTransform jointWorld = objectA * B(anchorScaled, toAxis);
  // Both frames come from one world frame at the current poses, making the pose at build time the
  // zero of swing and twist.
  btTransform frameA = ra->body->getWorldTransform().inverse() * jointWorld;
  if (rbRec) {
    btTransform frameB = rbRec->body->getWorldTransform().inverse() * jointWorld;
    j.constraint = std::make_unique<btConeTwistConstraint>(*ra->body, *rbRec->body, frameA, frameB);
  } else {
    j.constraint = std::make_unique<btConeTwistConstraint>(*ra->body, frameA);
  }
  const float k = 3.14159265f / 180.f;
  // Degrees become radians (30 gives about 0.524), and the library's first span takes
  // `swingSpan2`.
  j.constraint->setLimit(cj.swingSpan2() * k, cj.swingSpan1() * k, cj.twistSpan() * k);
  // The flag turns off collisions between the two linked bodies.
  dyn.addConstraint(j.constraint.get(), true);
  j.a = ra;
  j.b = rbRec;
  ra->joints.push_back(&j);
  if (rbRec) rbRec->joints.push_back(&j);
}

void PhysicsRegistry::Add(ConeTwistJoint& j) {
  if (j.physicsSlot >= 0) return;
  auto r = std::make_unique<JointRec>();
  r->j = &j;
  r->life = j.life();
  j.physicsSlot = static_cast<int32_t>(impl_->joints.size());
  JointRec* raw = r.get();
  impl_->joints.push_back(std::move(r));
  // If this cannot build yet, the record stays registered without a constraint.
  impl_->TryBuildJoint(*raw);
}

void PhysicsRegistry::Remove(ConeTwistJoint& j) {
  if (j.physicsSlot < 0) return;
  auto& joints = impl_->joints;
  const int32_t slot = j.physicsSlot;
  impl_->RemoveJointConstraint(*joints[slot]);
  // The last record fills the hole: removing slot 0 of 3 moves record 2 there, and its joint's
  // slot is corrected below. Records live on the heap, so the bodies' pointers to them survive the
  // move.
  joints[slot] = std::move(joints.back());
  joints.pop_back();
  if (slot < static_cast<int32_t>(joints.size())) joints[slot]->j->physicsSlot = slot;
  j.physicsSlot = -1;
}

void PhysicsRegistry::JointChanged(ConeTwistJoint& j) {
  if (j.physicsSlot < 0) return;
  JointRec& r = *impl_->joints[j.physicsSlot];
  // Frames and limits are fixed at build time, so a change means building anew.
  impl_->RemoveJointConstraint(r);
  impl_->TryBuildJoint(r);
}

bool PhysicsRegistry::Holds(const ConeTwistJoint& j) const {
  // A registered joint still waiting for a body gives false.
  return j.physicsSlot >= 0 && impl_->joints[j.physicsSlot]->constraint != nullptr;
}

}  // namespace platform
