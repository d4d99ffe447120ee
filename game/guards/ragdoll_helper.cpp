/*
 * Switches a character between its animator and a set of physics bodies, and blends it back. The
 * state goes from animated to ragdolled to blendToAnim and, once LateUpdate has finished the
 * blend, to animated again. StartBlow enters the ragdoll, and Blowing, BlowOut and BlowingOff then
 * act on the bodies that Start collected. Leaving it stores the fallen pose, from which LateUpdate
 * works.
 */
#include "game/guards/ragdoll_helper.h"

#include <algorithm>

#include "game/guards/hat.h"
#include "game/guards/weapon.h"
#include "platform/core/time.h"

namespace game::guards {

using platform::Vec3;

void RagdollHelper::Reflect(platform::TypeBuilder<RagdollHelper>& b) {
  b.field("state", &RagdollHelper::state)
      .field("_root", &RagdollHelper::_root)
      .field("_ragdollRoot", &RagdollHelper::_ragdollRoot)
      .field("_disableColliders", &RagdollHelper::_disableColliders)
      .field("_blowMaterial", &RagdollHelper::_blowMaterial)
      .field("ragdollToAnimBlendTime", &RagdollHelper::ragdollToAnimBlendTime)
      .field("animToGetUpTransitionTime", &RagdollHelper::animToGetUpTransitionTime)
      .field("anim", &RagdollHelper::anim);
}

// A copy gathers its own bodies and parts at start.
RagdollHelper::RagdollHelper(const RagdollHelper& o)
    : Component(o),
      state(o.state),
      _root(o._root),
      _ragdollRoot(o._ragdollRoot),
      _disableColliders(o._disableColliders),
      _blowMaterial(o._blowMaterial),
      ragdollToAnimBlendTime(o.ragdollToAnimBlendTime),
      animToGetUpTransitionTime(o.animToGetUpTransitionTime),
      anim(o.anim) {}

void RagdollHelper::Start() {
  _rigidBodies.clear();
  _colliders.clear();
  if (_ragdollRoot) {
    _ragdollRoot->sceneObject()->GetComponentsInChildren(_rigidBodies, false);
    _ragdollRoot->sceneObject()->GetComponentsInChildren(_colliders, false);
  }
  // The cap and the gun ride on the rig with bodies of their own; they fall by themselves.
  const std::vector<platform::RigidBody*> all = _rigidBodies;
  // Walks a copy, because bodies are erased from the real list on the way.
  for (platform::RigidBody* body : all) {
    platform::SceneObject* o = body->sceneObject();
    if (o->GetComponent<Hat>() || o->GetComponent<Weapon>()) {
      auto it = std::find(_rigidBodies.begin(), _rigidBodies.end(), body);
      const auto index = it - _rigidBodies.begin();
      _rigidBodies.erase(it);
      // Removes the collider at the same index, which relies on both lists running in step;
      // erasing from both keeps them so for the next search.
      if (index < static_cast<std::ptrdiff_t>(_colliders.size())) _colliders.erase(_colliders.begin() + index);
    } else {
      body->setInterpolation(platform::BodyInterpolation::Interpolate);
    }
  }
  bodyParts.clear();
  if (_ragdollRoot) {
    std::vector<platform::Transform*> parts;
    _ragdollRoot->sceneObject()->GetComponentsInChildren(parts, false);
    for (platform::Transform* t : parts) bodyParts.push_back(BodyPart{t, t->position(), t->rotation()});
  }
}

Vec3 RagdollHelper::Bone(int id) {
  platform::Transform* t = anim ? anim->BoneTransform(id) : nullptr;
  return t ? t->position() : Vec3(0);
}

void RagdollHelper::setRagdolled(bool value) {
  if (value) {
    // A request during blendToAnim is ignored: the ragdoll can only start from a fully animated
    // state.
    if (state != RagdollState::animated) return;
    SetKinematic(false);
    if (anim) anim->setEnabled(false);
    state = RagdollState::ragdolled;
    return;
  }
  if (state != RagdollState::ragdolled) return;
  SetKinematic(true);
  ragdollingEndTime = platform::Time::time();
  if (anim) anim->setEnabled(true);
  state = RagdollState::blendToAnim;
  // Stores the pose as the ragdoll left it, before the animator moves the bones again. Transforms
  // destroyed since Start are skipped.
  for (BodyPart& b : bodyParts) {
    if (!platform::IsAlive(b.transform)) continue;
    b.storedPosition = b.transform->position();
    b.storedRotation = b.transform->rotation();
  }
  ragdolledFeetPosition = 0.5f * (Bone(kLeftToes) + Bone(kRightToes));
  ragdolledHeadPosition = Bone(kHead);
  ragdolledHipPosition = Bone(kHips);
}

void RagdollHelper::SetKinematic(bool newValue) {
  for (platform::RigidBody* rb : _rigidBodies) {
    rb->setIsKinematic(newValue);
    rb->setVelocity(Vec3(0));
  }
  if (!_disableColliders) return;
  // Colliders are on exactly while the bodies are dynamic, if the option is set.
  for (platform::Collider* c : _colliders) c->setEnabled(!newValue);
}

void RagdollHelper::StartBlow() {
  // Comes first, so the bodies are already dynamic when Blowing adds its forces.
  setRagdolled(true);
  for (platform::Collider* c : _colliders) c->setMaterial(_blowMaterial.get());
}

void RagdollHelper::Blowing(const Vec3& force, const Vec3& torque, platform::ForceMode mode) {
  for (platform::RigidBody* rb : _rigidBodies) {
    rb->AddForce(force, mode);
    rb->AddTorque(torque, mode);
  }
}

void RagdollHelper::BlowOut() {
  // Gravity is left alone while the body swells and rises; from here on it falls.
  for (platform::RigidBody* rb : _rigidBodies) rb->setUseGravity(true);
}

void RagdollHelper::BlowingOff(const Vec3& force, const Vec3& position, platform::ForceMode mode) {
  for (platform::RigidBody* rb : _rigidBodies) rb->AddForceAtPosition(force, position, mode);
}

void RagdollHelper::LateUpdate() {
  // Works after the animation has posed the bones, so what is read from them below is the animated
  // pose.
  if (state != RagdollState::blendToAnim) return;
  const double now = platform::Time::time();
  platform::Transform* root = _root.get();
  if (root && now <= ragdollingEndTime + animToGetUpTransitionTime) {
    // Moves the root by the gap between the fallen and the animated hips, so the character gets up
    // where it lies.
    const Vec3 offset = ragdolledHipPosition - Bone(kHips);
    Vec3 candidate = root->position() + offset;
    // The ground below; never under height 0, and never the character itself.
    float ground = 0;
    for (const platform::RaycastHit& hit : platform::Physics::RaycastAll(candidate, Vec3(0, -1, 0))) {
      platform::Transform* ht = hit.transform();
      if (ht == transform() || (ht && ht->IsChildOf(transform()))) continue;
      // The highest hit wins: 0.4 and -2 give 0.4, while -2 alone gives 0.
      ground = std::max(ground, hit.point.y);
    }
    candidate.y = ground;
    root->setPosition(candidate);

    Vec3 ragdollDir = ragdolledHeadPosition - ragdolledFeetPosition;
    // Both directions are flattened, so the root only turns about the vertical; a body with no
    // horizontal direction leaves it unturned.
    ragdollDir.y = 0;
    Vec3 animatedDir = Bone(kHead) - 0.5f * (Bone(kLeftFoot) + Bone(kRightFoot));
    animatedDir.y = 0;
    if (glm::length(ragdollDir) > 1e-6f && glm::length(animatedDir) > 1e-6f)
      root->setRotation(root->rotation() * glm::rotation(glm::normalize(animatedDir), glm::normalize(ragdollDir)));
  }
  // Weight of the stored pose. With a transition of 0.05 s and a blend time of 0.5 s it stays 1 up
  // to 0.05 s, is 0.5 at 0.3 s and 0 from 0.55 s.
  const float blend = platform::Clamp01(
      1.f - static_cast<float>(now - ragdollingEndTime - animToGetUpTransitionTime) / ragdollToAnimBlendTime);
  platform::Transform* hips = anim ? anim->BoneTransform(kHips) : nullptr;
  for (BodyPart& b : bodyParts) {
    if (!platform::IsAlive(b.transform) || b.transform == root) continue;
    // Only the hips blend in position; the other bones follow through their rotations.
    if (b.transform == hips) b.transform->setPosition(glm::mix(b.transform->position(), b.storedPosition, blend));
    b.transform->setRotation(glm::slerp(b.transform->rotation(), b.storedRotation, blend));
  }
  // Clamp01 yields exactly 0 at the end, so the comparison is reliable.
  if (blend == 0) state = RagdollState::animated;
}

}  // namespace game::guards
