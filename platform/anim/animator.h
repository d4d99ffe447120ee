#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/anim/controller.h"
#include "platform/anim/human_bone.h"
#include "platform/runtime/world.h"

namespace platform {

struct HumanBoneBinding {
  static void Reflect(TypeBuilder<HumanBoneBinding>& b) {
    b.field("_bone", &HumanBoneBinding::_bone).field("_name", &HumanBoneBinding::_name);
  }
  // A humanoid bone name ("LeftFoot") and the name of the rig object that plays it.
  std::string _bone;
  std::string _name;
};

// Which rig object plays which humanoid bone; shared by every character built on one rig.
class HumanRig : public Asset {
 public:
  static void Reflect(TypeBuilder<HumanRig>& b) { b.field("_bones", &HumanRig::_bones); }
  void OnLoaded() override;
  std::vector<HumanBoneBinding> _bones;
};

// Plays an animator controller on the objects under its own object: parameters set by
// id, transitions, blends and layers evaluated once per frame after all Updates (before
// LateUpdate), and clip events sent by name to the components of this object.
// Disabled, it leaves the bones where they are (physics can take over).
class Animator : public Component {
 public:
  static void Reflect(TypeBuilder<Animator>& b) {
    b.field("_controller", &Animator::_controller)
        .field("_rig", &Animator::_rig)
        .field("_speed", &Animator::_speed);
  }
  Animator() = default;
  Animator(const Animator& o) : Component(o), _controller(o._controller), _rig(o._rig), _speed(o._speed) {}

  // The id of a parameter name; the same in every run and on every machine (FNV-1a, 32 bits).
  static int32_t ParameterId(std::string_view name);

  // Unknown ids and wrong kinds are skipped with a warning, as a typo in an asset must not
  // stop the game.
  void SetFloatParameter(int32_t id, float value);
  void SetBoolParameter(int32_t id, bool value);
  void FireTrigger(int32_t id);
  void ClearTrigger(int32_t id);
  float GetFloatParameter(int32_t id) const;
  bool GetBoolParameter(int32_t id) const;
  bool IsTriggerSet(int32_t id) const;
  void SetFloatParameter(std::string_view name, float v) { SetFloatParameter(ParameterId(name), v); }
  void SetBoolParameter(std::string_view name, bool v) { SetBoolParameter(ParameterId(name), v); }
  void FireTrigger(std::string_view name) { FireTrigger(ParameterId(name)); }
  bool HasParameter(int32_t id) const;

  // The rig object that plays a humanoid bone; null when the rig does not map it.
  // Throws ArgumentOutOfRangeException for an id outside the standard set.
  Transform* BoneTransform(int humanBoneId);
  Transform* BoneTransform(HumanBone bone) { return BoneTransform(static_cast<int>(bone)); }

  // State queries per layer (0 is the base layer).
  int layerCount() const;
  const std::string& CurrentStateName(int layer = 0) const;
  bool IsInState(int layer, std::string_view state) const { return CurrentStateName(layer) == state; }
  // Played fraction of the current state's length (above 1 after a loop).
  float NormalizedTime(int layer = 0) const;
  bool IsBlending(int layer = 0) const;
  void SetLayerMix(int layer, float weight);
  float LayerMix(int layer) const;

  // Jumps to a state at once, without a cross-fade. Throws ArgumentException for a
  // state the layer does not have.
  void JumpTo(const std::string& state, int layer = 0, float normalizedTime = 0);

  // One evaluation of `dt` seconds: transitions, time, pose, then the events passed.
  // The animation module calls it every frame; tools and tests may call it directly.
  void Evaluate(float dt);
  // Forgets the bound bones and their rest pose and binds again (after the rig changed).
  void RebindBones();

  AnimationStateMachine* controller() const { return _controller.get(); }
  void setController(AnimationStateMachine* c);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  Ref<AnimationStateMachine> _controller;
  Ref<HumanRig> _rig;
  float _speed = 1;

 private:
  struct Channel {
    Vec3 pos{0};
    Vec4 rot{0};
    Vec3 scale{0};
    float wPos = 0, wRot = 0, wScale = 0;
  };
  struct Pose {
    Vec3 pos{0};
    Quat rot{1, 0, 0, 0};
    Vec3 scale{1};
    bool hasPos = false, hasRot = false, hasScale = false;
  };
  struct Playing {
    int state = -1;
    double normalized = 0;
    double prevNormalized = 0;
    bool fresh = true;
  };
  struct LayerRun {
    Playing cur, next;
    bool inTransition = false;
    float elapsed = 0, duration = 0;
    float weight = 1;
    std::vector<uint8_t> mask;  // per bone
  };
  struct PendingEvent {
    const AnimationClip* clip;
    std::string operation;
  };

  void Bind();
  void ResetLayers();
  int ParamIndexOf(int32_t id, AnimParameterType type, const char* what) const;
  bool ConditionsHold(const AnimTransition& t) const;
  void ConsumeTriggers(const AnimTransition& t);
  void StartTransition(LayerRun& run, const AnimTransition& t);
  void StepTransitions(int layer);
  double StateLength(const AnimState& st) const;
  // Motions of a state with their weights for the current parameters.
  void Motions(const AnimState& st, std::vector<std::pair<const AnimationClip*, float>>& out) const;
  void Accumulate(const AnimLayer& layer, const Playing& p, float weight);
  void CollectEvents(const AnimLayer& layer, const Playing& p);
  const std::vector<int>& CurveBones(const AnimationClip* clip);

  bool bound_ = false;
  const AnimationStateMachine* boundController_ = nullptr;
  std::vector<Ref<Transform>> bones_;  // handles: a destroyed child reads as gone
  std::vector<Pose> rest_;
  std::unordered_map<std::string, int> boneByName_;
  std::unordered_map<const AnimationClip*, std::vector<int>> curveBones_;
  std::vector<Ref<Transform>> human_;
  std::vector<float> params_;
  std::unordered_map<int32_t, int> paramById_;
  std::vector<LayerRun> layers_;
  std::vector<Channel> accum_;
  std::vector<Pose> result_;
  std::vector<std::pair<const AnimationClip*, float>> motions_;
  std::vector<PendingEvent> events_;
  std::vector<int> touched_;  // bones with weight in accum_ for the layer being evaluated
  std::vector<int> written_;  // bones with a pose in result_ this evaluation
  bool warnedNoController_ = false;
  mutable std::unordered_set<int32_t> warnedIds_;
};

// Evaluates every enabled animator once per frame, after all Updates.
class AnimationModule : public WorldModule {
 public:
  int order() const override { return -100; }
  void OnAfterUpdate() override;
  void Add(Animator* a);
  void Remove(Animator* a);
  size_t count() const { return animators_.size(); }
  // The world's module, added when missing.
  static AnimationModule& Of(World& world);

 private:
  std::vector<Ref<Animator>> animators_;
};

}  // namespace platform
