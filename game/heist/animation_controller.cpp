/*
 * Turns calls about speed, carrying and shock into animator parameters, whose ids are looked up by
 * name in Awake. A shock runs as a chain: Shock fires its trigger and schedules GetUp, GetUp fires
 * the next trigger, and GotUp passes the end of the clip on to the listeners of OnGotUp.
 */
#include "game/heist/animation_controller.h"

namespace game::heist {

using platform::Animator;

void AnimationController::Awake() { _speedParamID = Animator::ParameterId("speed"); }

void AnimationController::SetSpeed(float speed) {
  if (_animator) _animator->SetFloatParameter(_speedParamID, speed);
}

void PlayerAnimationController::Reflect(platform::TypeBuilder<PlayerAnimationController>& b) {
  b.field("_animator", &PlayerAnimationController::_animator);
}

PlayerAnimationController::PlayerAnimationController() {
  // Shock schedules GetUp by this string, so the two must change together.
  RegisterOperation("GetUp", &PlayerAnimationController::GetUp);
  RegisterOperation("GotUp", &PlayerAnimationController::GotUp);
}

void PlayerAnimationController::Awake() {
  AnimationController::Awake();
  _carryHoseParamID = Animator::ParameterId("carry_hose");
  _shockParamID = Animator::ParameterId("shock");
  _getUpParamID = Animator::ParameterId("get_up");
}

void PlayerAnimationController::CarryHose(bool carry) {
  if (_animator) _animator->SetBoolParameter(_carryHoseParamID, carry);
}

void PlayerAnimationController::Shock(float duration) {
  if (_animator) _animator->FireTrigger(_shockParamID);
  Invoke("GetUp", duration);
}

void PlayerAnimationController::GetUp() {
  if (_animator) _animator->FireTrigger(_getUpParamID);
}

void PlayerAnimationController::GotUp() { OnGotUp.Invoke(); }

}  // namespace game::heist
