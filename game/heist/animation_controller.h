#pragma once
#include <cstdint>

#include "platform/anim/animator.h"
#include "platform/assets/registry.h"
#include "platform/core/event.h"
#include "platform/runtime/runtime.h"

namespace game::heist {

// Base of the characters' animation wrappers: owns the state machine and its "speed".
class AnimationController : public platform::Component {
 public:
  // Each wrapper computes its parameter ids here, after the base's.
  void Awake() override = 0;
  void SetSpeed(float speed);
  platform::Animator* animator() const { return _animator.get(); }

  platform::Ref<platform::Animator> _animator;
  // The guard's wrapper drives its ragdoll through this; the player's never reads it.
  platform::Ref<platform::Component> _ragdollHelper;

 protected:
  int32_t _speedParamID = 0;
};

// The robber's wrapper: carrying pose, shock and getting up.
class PlayerAnimationController : public AnimationController {
 public:
  static void Reflect(platform::TypeBuilder<PlayerAnimationController>& b);
  PlayerAnimationController();

  void Awake() override;
  void CarryHose(bool carry);
  // Fires "shock" and asks for the get-up after `duration` seconds.
  void Shock(float duration);
  void GetUp();
  // Called by the event at the end of the get-up clip.
  void GotUp();

  platform::Event<> OnGotUp;

 private:
  int32_t _carryHoseParamID = 0;
  int32_t _shockParamID = 0;
  int32_t _getUpParamID = 0;
};

}  // namespace game::heist
