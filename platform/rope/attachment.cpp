/*
 * Keeps a list of rope particles with their offsets in the target's local frame. OnEnable finds
 * the rope and joins its attachment list, and OnDisable leaves it. The setters go through Rebind,
 * which drops the old hold and calls Bind if everything is ready; otherwise bound_ stays false,
 * marking the hold as still to be taken.
 */
#include "platform/rope/attachment.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/rope/proxies.h"
#include "platform/rope/rope.h"
#include "platform/rope/solver.h"
#include "platform/runtime/scene_object.h"

namespace platform {

// Takes hold at once when it can, so the offsets are those of the moment the attachment was made.
void ParticleAttachment::setTarget(Transform* t) {
  target = Ref<Transform>(t);
  broken_ = false;
  Rebind();
}

void ParticleAttachment::setParticleGroup(const std::string& name) {
  particleGroup = name;
  broken_ = false;
  Rebind();
}

// Takes fresh offsets but, unlike the other two setters, leaves broken_ as it is.
void ParticleAttachment::setAttachmentType(AttachmentType type) {
  attachmentType = type;
  Rebind();
}

void ParticleAttachment::Rebind() {
  bound_ = false;
  if (isActiveAndEnabled() && rope_ && rope_->isLoaded() && target) Bind();
}

RopeRigidBody* ParticleAttachment::targetBody() const {
  Transform* t = target.get();
  return t ? t->GetComponentInParent<RopeRigidBody>() : nullptr;
}

void ParticleAttachment::OnEnable() {
  rope_ = Ref<Rope>(GetComponent<Rope>());
  if (!rope_) {
    Log::Warning("ParticleAttachment on " + sceneObject()->name() + " has no rope on its object; it does nothing.");
    return;
  }
  auto& list = rope_->attachments();
  // Enabling twice must not list this attachment twice.
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
  Rebind();
}

void ParticleAttachment::OnDisable() {
  bound_ = false;
  if (Rope* r = rope_.get()) {
    auto& list = r->attachments();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  rope_.reset();
}

void ParticleAttachment::Bind() {
  // Set before the early return, so a missing target or solver leaves it bound with an empty list
  // until Rebind or Unbind.
  bound_ = true;
  particles_.clear();
  Transform* t = target.get();
  if (!rope_ || !t || !rope_->solver()) return;
  RopeSolver& s = *rope_->solver();
  // Particle positions are in the solver's frame, so they pass through world space to reach the
  // target's.
  const Mat4 solverToWorld = s.transform()->localToWorldMatrix();
  for (int p : rope_->GroupParticles(particleGroup)) {
    const Vec3 world = Vec3(solverToWorld * Vec4(Vec3(s.positions()[static_cast<size_t>(p)]), 1));
    particles_.push_back({p, t->InverseTransformPoint(world)});
  }
}

// Keeps each particle listed once. Replacing 7 by 8 turns {7} into {8} with 7's offset, but {7, 8}
// into {8} with 8's own offset.
void ParticleAttachment::ReplaceParticle(int gone, int heir) {
  bool hasHeir = false;
  for (auto& b : particles_) hasHeir = hasHeir || b.particle == heir;
  for (auto it = particles_.begin(); it != particles_.end();) {
    if (it->particle == gone) {
      if (hasHeir) {
        it = particles_.erase(it);
        continue;
      }
      it->particle = heir;
      hasHeir = true;
    }
    ++it;
  }
}

void ParticleAttachment::Reflect(TypeBuilder<ParticleAttachment>& b) {
  b.field("target", &ParticleAttachment::target)
      .field("particleGroup", &ParticleAttachment::particleGroup)
      .field("attachmentType", &ParticleAttachment::attachmentType)
      .field("compliance", &ParticleAttachment::compliance)
      .field("breakThreshold", &ParticleAttachment::breakThreshold);
}

}  // namespace platform
