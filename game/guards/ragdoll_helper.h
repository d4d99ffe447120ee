/*
 * Holds what a humanoid needs to change between an animated pose and a physical one. A single
 * state value says which form is in charge, while two transform references, one for the character
 * and one for the ragdoll, name the hierarchies involved. Poses saved in bodyParts, together with
 * the hip, head and feet positions and an end time, carry the ragdoll's last shape into the blend.
 */
#pragma once
#include <cstdint>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/assets/registry.h"
#include "platform/physics/physics.h"
#include "platform/runtime/component.h"

namespace game::guards {

// Switches a humanoid between its animation and a ragdoll of jointed bodies under a ragdoll root,
// pushes the bodies when the character is blown away, and blends a ragdoll back into animation
// after all frame updates, so the blend wins over that frame's animated pose.
class RagdollHelper : public platform::Component {
 public:
  enum class RagdollState : int32_t { animated = 0, ragdolled = 1, blendToAnim = 2 };

  // Pose snapshot of one transform. The pointer does not own it, and the defaults are the origin
  // and the identity rotation, written w first.
  class BodyPart {
   public:
    platform::Transform* transform = nullptr;
    platform::Vec3 storedPosition{0, 0, 0};
    platform::Quat storedRotation{1, 0, 0, 0};
  };

  static constexpr int kHips = 0, kLeftFoot = 5, kRightFoot = 6, kHead = 10, kLeftToes = 19, kRightToes = 20;

  static void Reflect(platform::TypeBuilder<RagdollHelper>& b);
  RagdollHelper() = default;
  RagdollHelper(const RagdollHelper& o);

  // Also true during blendToAnim, so a character still on its way back to animation counts as
  // ragdolled; compare state itself to tell the two apart.
  bool ragdolled() const { return state != RagdollState::animated; }
  void setRagdolled(bool value);
  platform::Transform* RagdollRoot() const { return _ragdollRoot.get(); }

  void SetKinematic(bool newValue);
  void StartBlow();
  void Blowing(const platform::Vec3& force, const platform::Vec3& torque, platform::ForceMode mode);
  void BlowOut();
  void BlowingOff(const platform::Vec3& force, const platform::Vec3& position, platform::ForceMode mode);

  void Start() override;
  void LateUpdate() override;

  const std::vector<platform::RigidBody*>& rigidBodies() const { return _rigidBodies; }
  const std::vector<platform::Collider*>& colliders() const { return _colliders; }

  RagdollState state = RagdollState::animated;
  platform::Ref<platform::Transform> _root;
  platform::Ref<platform::Transform> _ragdollRoot;
  bool _disableColliders = true;
  platform::Ref<platform::PhysicsMaterial> _blowMaterial;
  float ragdollToAnimBlendTime = 0.5f;
  float animToGetUpTransitionTime = 0.05f;
  double ragdollingEndTime = -100;
  platform::Vec3 ragdolledHipPosition{0, 0, 0};
  platform::Vec3 ragdolledHeadPosition{0, 0, 0};
  platform::Vec3 ragdolledFeetPosition{0, 0, 0};
  std::vector<BodyPart> bodyParts;
  platform::Ref<platform::Animator> anim;

 private:
  platform::Vec3 Bone(int id);
  // Plain pointers, unlike the Ref members: they neither own the bodies and colliders nor notice
  // when one is destroyed.
  std::vector<platform::RigidBody*> _rigidBodies;
  std::vector<platform::Collider*> _colliders;
};

}  // namespace game::guards

PLATFORM_ENUM_NAMES(game::guards::RagdollHelper::RagdollState,
                    {"animated", game::guards::RagdollHelper::RagdollState::animated},
                    {"ragdolled", game::guards::RagdollHelper::RagdollState::ragdolled},
                    {"blendToAnim", game::guards::RagdollHelper::RagdollState::blendToAnim})
