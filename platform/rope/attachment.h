#pragma once
#include <limits>
#include <string>
#include <vector>

#include "platform/assets/registry.h"
#include "platform/core/math.h"
#include "platform/runtime/component.h"
#include "platform/rope/rope.h"
#include "platform/runtime/transform.h"

namespace platform {

class RopeRigidBody;

// Ties a named particle group of the rope on this object to a scene transform. The particles keep the
// place relative to the transform they had when the attachment took hold: when it is set up on a loaded
// rope, or else at the rope's first step after loading.
class ParticleAttachment : public Component {
 public:
  enum class AttachmentType : int32_t {
    Static = 0,   // the particles follow the transform
    Dynamic = 1,  // the particles and the transform's rigid body pull on each other
  };

  Ref<Transform> target;
  std::string particleGroup;
  AttachmentType attachmentType = AttachmentType::Static;
  float compliance = 0;  // metres per newton; 0 = rigid
  float breakThreshold = std::numeric_limits<float>::infinity();

  void setTarget(Transform* t);
  void setParticleGroup(const std::string& name);
  void setAttachmentType(AttachmentType type);
  void setCompliance(float c) { compliance = c; }

  Rope* rope() const { return rope_.get(); }
  bool isBound() const { return bound_; }
  bool isBroken() const { return broken_; }
  // The particles and their offsets in the target's local frame, taken when the attachment took hold.
  struct Bound {
    int particle;
    Vec3 offset;
  };
  const std::vector<Bound>& boundParticles() const { return particles_; }
  // The rope particles of the group right now; binds the attachment if it changed (solver calls it).
  void Bind();
  void Unbind() { bound_ = false; }
  // Binds now when the rope is loaded and the target set; otherwise at the rope's next step.
  void Rebind();
  // A particle left the rope and `heir` took its place; the heir keeps its offset.
  void ReplaceParticle(int gone, int heir);
  void MarkBroken() { broken_ = true; }
  RopeRigidBody* targetBody() const;

  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(TypeBuilder<ParticleAttachment>& b);

 private:
  Ref<Rope> rope_;
  bool bound_ = false;
  bool broken_ = false;
  std::vector<Bound> particles_;
};

}  // namespace platform

PLATFORM_ENUM_NAMES(platform::ParticleAttachment::AttachmentType,
                    {"Static", platform::ParticleAttachment::AttachmentType::Static},
                    {"Dynamic", platform::ParticleAttachment::AttachmentType::Dynamic})
