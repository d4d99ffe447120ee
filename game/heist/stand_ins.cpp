/*
 * Drives three small scene helpers through events and per-frame polling. The first follows a
 * cycle: the character's attach event stores a target, a timer starts the blowing, and the
 * target's blow-out event asks the character for an attach point again, with a per-frame check as
 * the fallback. The other two read the pointer, joystick and keyboard, and use the started and
 * finished state of GameManager to decide whether a push starts the level or reloads the scene.
 */
#include "game/heist/stand_ins.h"

#include "game/flow/manager/game_manager.h"
#include "game/heist/blowable.h"
#include "game/heist/character_controller.h"
#include "game/level/game_scenes.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/input/joystick.h"

namespace game::heist {

void NozzleFlightStandIn::Reflect(platform::TypeBuilder<NozzleFlightStandIn>& b) {
  b.field("_playerController", &NozzleFlightStandIn::_playerController)
      .field("_flightTime", &NozzleFlightStandIn::_flightTime);
}

// Invoke and IsInvoking find the method by this string, so it must stay equal to the one they are
// given.
NozzleFlightStandIn::NozzleFlightStandIn() { RegisterOperation("Arrive", &NozzleFlightStandIn::Arrive); }
// Only the two configured fields are copied. The target and the subscription flag keep their
// defaults, because a copy has not subscribed to anything yet.
NozzleFlightStandIn::NozzleFlightStandIn(const NozzleFlightStandIn& o)
    : platform::Component(o), _playerController(o._playerController), _flightTime(o._flightTime) {}

void NozzleFlightStandIn::Start() {
  if (CharacterController* ch = _playerController.get()) {
    ch->OnAttach.Add(this, &NozzleFlightStandIn::Attach);
    subscribed_ = true;
  }
}

void NozzleFlightStandIn::OnDestroy() {
  if (subscribed_ && _playerController) _playerController->OnAttach.Remove(this, &NozzleFlightStandIn::Attach);
  if (targetOwner_ && target_) target_->OnBlowOut().Remove(this, &NozzleFlightStandIn::TargetBlownOut);
}

void NozzleFlightStandIn::Attach(IBlowable* target) {
  if (!target) return;
  target_ = target;
  // The interface pointer alone cannot tell whether its object still exists, so the same object is
  // also held as a component reference. A target that is not a component leaves this empty, and
  // Arrive then does nothing.
  targetOwner_ = platform::Ref<platform::Component>(dynamic_cast<platform::Component*>(target));
  Invoke("Arrive", _flightTime);
}

void NozzleFlightStandIn::Arrive() {
  if (!targetOwner_ || !target_) return;
  // Subscribing comes before StartBlow so that a blow-out raised during that call is still heard.
  target_->OnBlowOut().Add(this, &NozzleFlightStandIn::TargetBlownOut);
  target_->StartBlow();
}

void NozzleFlightStandIn::TargetBlownOut() {
  if (targetOwner_ && target_) target_->OnBlowOut().Remove(this, &NozzleFlightStandIn::TargetBlownOut);
  // The target is cleared before the character is asked for a new attach point, so a target set
  // during that call would not be wiped. If he is shocked at this moment, Update makes the request
  // later.
  target_ = nullptr;
  targetOwner_.reset();
  if (CharacterController* ch = _playerController.get(); ch && !ch->Shocked()) ch->GetAttachPoint();
}

void NozzleFlightStandIn::Update() {
  // A shock drops the nozzle; it is back in the hand once he is up and nothing is being blown.
  CharacterController* ch = _playerController.get();
  if (!ch || ch->hoseAttached() || ch->Shocked() || ch->isLeaving()) return;
  // A held target means flight or blowing is in progress. The timer is tested as well, since a
  // target destroyed in mid-flight empties the reference while Arrive is still pending.
  if (targetOwner_ || IsInvoking("Arrive")) return;
  ch->GetAttachPoint();
}

void StartOnFirstInput::Update() {
  if (GameManager::isStarted() || GameManager::isFinished()) {
    if (_hint && _hint->activeSelf()) _hint->SetActive(false);
    return;
  }
  GameManager* gm = GameManager::Instance.get();
  if (!gm) return;
  platform::Joystick* stick = platform::Joystick::instance();
  const bool stickPushed = stick && stick->isDragging();
  if (platform::Input::GetPointerDown() || stickPushed || platform::Input::GetKeyDown("space") ||
      platform::Input::GetKeyDown("return"))
    gm->MakeStarted();
}

void NextLevelOnInput::Update() {
  // The flag keeps further pushes from requesting a second reload while this object is still
  // updated.
  if (!GameManager::isFinished() || reloading_) return;
  platform::Joystick* stick = platform::Joystick::instance();
  // The stick is switched off with the inputs once the level is over; a scripted finger on it
  // still counts as a touch.
  const bool pushed = (stick && (stick->isDragging() || (stick->isScripted() && stick->scriptedDragging()))) ||
                      platform::Input::GetPointerDown() ||
                      platform::Input::GetKeyDown("space") || platform::Input::GetKeyDown("return");
  waited_ += platform::Time::deltaTime();
  if (waited_ < _delay) {
    // Pushes are tracked during the delay too. With a delay of 2.5, a stick pushed at 2.4 and
    // still held at 2.6 does nothing; it must be let go and pushed again.
    wasPushed_ = pushed;
    return;
  }
  if (_hint && !_hint->activeSelf()) _hint->SetActive(true);
  // A stick still held from the run does not count: a new push does.
  if (pushed && !wasPushed_) {
    reloading_ = true;
    GameScenes::ReloadScene(false);
  }
  wasPushed_ = pushed;
}

}  // namespace game::heist
