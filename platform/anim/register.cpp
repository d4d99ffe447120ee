/*
 * Enters the animation types in the shared type registry, where the asset loader looks up type
 * names, so this must run before such files load.
 */
#include "platform/anim/register.h"

#include "platform/anim/animator.h"

namespace platform {

void RegisterAnimTypes() {
  auto& r = TypeRegistry::get();
  r.Struct<Vec3Key>("Vec3Key");
  r.Struct<QuatKey>("QuatKey");
  r.Struct<BoneCurve>("BoneCurve");
  // The registered name is what files use, and here it differs from the C++ name.
  r.Struct<ClipEventDef>("ClipEvent");
  r.Asset<AnimationClip>("AnimationClip");
  r.Struct<AnimParameter>("AnimParameter");
  r.Struct<AnimCondition>("AnimCondition");
  r.Struct<AnimTransition>("AnimTransition");
  r.Struct<BlendPoint>("BlendPoint");
  r.Struct<AnimState>("AnimState");
  r.Struct<AnimLayer>("AnimLayer");
  r.Asset<AnimationStateMachine>("AnimationStateMachine");
  r.Struct<HumanBoneBinding>("HumanBoneBinding");
  r.Asset<HumanRig>("HumanRig");
  r.Component<Animator>("Animator");
}

}  // namespace platform
