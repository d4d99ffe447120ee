#pragma once
#include <string>
#include <vector>

#include "platform/anim/clip.h"
#include "platform/assets/registry.h"

namespace platform {

enum class AnimParameterType { Float, Bool, Trigger };

struct AnimParameter {
  static void Reflect(TypeBuilder<AnimParameter>& b) {
    b.field("_name", &AnimParameter::_name)
        .field("_type", &AnimParameter::_type)
        .field("_default", &AnimParameter::_default);
  }
  std::string _name;
  AnimParameterType _type = AnimParameterType::Float;
  // Start value: the number for floats, non-zero for a true bool. Triggers start unset.
  float _default = 0;
};

// True / False test a bool (True also a trigger); Greater / Less / Equal / NotEqual compare a float.
enum class AnimConditionMode { True, False, Greater, Less, Equal, NotEqual };

struct AnimCondition {
  static void Reflect(TypeBuilder<AnimCondition>& b) {
    b.field("_parameter", &AnimCondition::_parameter)
        .field("_mode", &AnimCondition::_mode)
        .field("_value", &AnimCondition::_value);
  }
  std::string _parameter;
  AnimConditionMode _mode = AnimConditionMode::True;
  float _value = 0;
  int parameterIndex = -1;  // resolved at load
};

// Taken when every condition holds (and, with `_whenPlayed` set, once the source state has
// played that fraction of its length). Triggers it tests are consumed when it is taken.
// Transitions of the state are tried in order, after those from any state.
struct AnimTransition {
  static void Reflect(TypeBuilder<AnimTransition>& b) {
    b.field("_to", &AnimTransition::_to)
        .field("_blendTime", &AnimTransition::_blendTime)
        .field("_whenPlayed", &AnimTransition::_whenPlayed)
        .field("_restartsSelf", &AnimTransition::_restartsSelf)
        .field("_conditions", &AnimTransition::_conditions);
  }
  std::string _to;
  // Cross-fade length in seconds; 0 switches at once.
  float _blendTime = 0.1f;
  // Fraction of the source state that must have played first (1 = its end); below 0: none.
  float _whenPlayed = -1;
  // For transitions from any state: may it restart the state already playing?
  bool _restartsSelf = false;
  std::vector<AnimCondition> _conditions;
  int toIndex = -1;  // resolved at load
};

struct BlendPoint {
  static void Reflect(TypeBuilder<BlendPoint>& b) {
    b.field("_clip", &BlendPoint::_clip).field("_at", &BlendPoint::_at);
  }
  Ref<AnimationClip> _clip;
  float _at = 0;
};

// Plays one clip, or blends the clips of `_blend` by the float parameter `_blendBy` (their
// `_at` values in increasing order; the two neighbours of the value mix linearly). A state without any
// clip plays nothing, which lets a layer stand aside.
struct AnimState {
  static void Reflect(TypeBuilder<AnimState>& b) {
    b.field("_name", &AnimState::_name)
        .field("_clip", &AnimState::_clip)
        .field("_speed", &AnimState::_speed)
        .field("_blendBy", &AnimState::_blendBy)
        .field("_blend", &AnimState::_blend)
        .field("_transitions", &AnimState::_transitions);
  }
  std::string _name;
  Ref<AnimationClip> _clip;
  float _speed = 1;
  std::string _blendBy;
  std::vector<BlendPoint> _blend;
  std::vector<AnimTransition> _transitions;
  int blendByIndex = -1;  // resolved at load
};

// A state machine whose pose overrides the layers below it on the bones of its mask
// (a bone listed there and everything under it; an empty mask is the whole body).
struct AnimLayer {
  static void Reflect(TypeBuilder<AnimLayer>& b) {
    b.field("_name", &AnimLayer::_name)
        .field("_mix", &AnimLayer::_mix)
        .field("_mask", &AnimLayer::_mask)
        .field("_entryState", &AnimLayer::_entryState)
        .field("_states", &AnimLayer::_states)
        .field("_fromAnyState", &AnimLayer::_fromAnyState);
  }
  std::string _name;
  float _mix = 1;
  std::vector<std::string> _mask;
  // Empty: the first state.
  std::string _entryState;
  std::vector<AnimState> _states;
  std::vector<AnimTransition> _fromAnyState;
  int entryIndex = 0;  // resolved at load
};

// States, transitions, parameters and layers shared by every animator that plays it.
class AnimationStateMachine : public Asset {
 public:
  static void Reflect(TypeBuilder<AnimationStateMachine>& b) {
    b.field("_parameters", &AnimationStateMachine::_parameters)
        .field("_layers", &AnimationStateMachine::_layers);
  }
  // Resolves names to indices; a name that points nowhere is an AssetError.
  void OnLoaded() override;
  // The same for controllers made in code; throws ArgumentException.
  void Resolve();

  int ParameterIndex(const std::string& name) const;
  int StateIndex(int layer, const std::string& name) const;

  std::vector<AnimParameter> _parameters;
  std::vector<AnimLayer> _layers;

 private:
  std::string DoResolve(std::string& where);
};

}  // namespace platform

PLATFORM_ENUM_NAMES(platform::AnimParameterType, {"Float", platform::AnimParameterType::Float},
                    {"Bool", platform::AnimParameterType::Bool},
                    {"Trigger", platform::AnimParameterType::Trigger})
PLATFORM_ENUM_NAMES(platform::AnimConditionMode, {"True", platform::AnimConditionMode::True},
                    {"False", platform::AnimConditionMode::False},
                    {"Greater", platform::AnimConditionMode::Greater},
                    {"Less", platform::AnimConditionMode::Less},
                    {"Equal", platform::AnimConditionMode::Equal},
                    {"NotEqual", platform::AnimConditionMode::NotEqual})
