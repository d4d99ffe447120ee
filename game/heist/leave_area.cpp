/*
 * Runs the end of a level around the van: the leave zone opens once enough money is collected,
 * then a completed loading bar sends the character off, completes the level and plays a cutscene
 * on his arrival. The zone announces entering and leaving through events, which the van turns into
 * door animations, as it does for the collecting zone. The reward screen counts up the money plus
 * a bonus based on progress, and the pointer bobs over a spot until the character reaches it.
 */
#include "game/heist/leave_area.h"

#include <cmath>

#include "game/flow/coroutine_template.h"
#include "game/heist/marking_fade.h"
#include "game/flow/manager/game_manager.h"
#include "game/heist/action_loading_bar.h"
#include "game/heist/character_controller.h"
#include "game/heist/money.h"
#include "platform/core/time.h"

namespace game::heist {

using platform::Collider;
using platform::Color;
using platform::Vec3;

// ---------------- LeaveArea ----------------

void LeaveArea::Reflect(platform::TypeBuilder<LeaveArea>& b) {
  b.field("_prepareTime", &LeaveArea::_prepareTime)
      .field("_prepareBar", &LeaveArea::_prepareBar)
      .field("_leaveTarget", &LeaveArea::_leaveTarget)
      .field("_leaveCutscene", &LeaveArea::_leaveCutscene)
      .field("_sprite", &LeaveArea::_sprite)
      .field("_text", &LeaveArea::_text)
      .field("_fadeTime", &LeaveArea::_fadeTime)
      .field("_iridescentTime", &LeaveArea::_iridescentTime)
      .field("_enabledColor", &LeaveArea::_enabledColor);
}

// Trigger colliders are ignored, so only a solid collider on or below a character counts.
CharacterController* LeaveArea::CharacterOf(Collider& other) {
  if (other.isTrigger()) return nullptr;
  return other.GetComponentInParent<CharacterController>();
}

void LeaveArea::Start() {
  if (PlayedLevel* level = PlayedLevel::current()) {
    // The level is kept so that OnDestroy unsubscribes from this same one, whichever is current by
    // then.
    level_ = platform::Ref<PlayedLevel>(level);
    level->OnCollectMoney.Add(this, &LeaveArea::OnCollectMoney);
  }
  // The authored sprite colour is the low end of the pulse and the colour Leave restores, for the
  // text as well.
  if (_sprite) _baseColor = _sprite->color();
}

void LeaveArea::OnDestroy() {
  if (level_) level_->OnCollectMoney.Remove(this, &LeaveArea::OnCollectMoney);
  // Covers an area destroyed while the character is still on his way to the leave target.
  if (leaving_) leaving_->OnReachedLeaveTarget.Remove(this, &LeaveArea::StartCutscene);
}

void LeaveArea::OnCollectMoney(int32_t count) {
  // Opens at the minimum itself: with a minimum of 10, a count of 9 does nothing and 10 opens the
  // zone. A lower count afterwards does not close it.
  if (!_enabled && level_ && count >= level_->MinMoney()) _enabled = true;
}

void LeaveArea::SetColors(const Color& c) {
  if (_sprite) _sprite->setColor(c);
  if (_text) _text->setColor(c);
}

void LeaveArea::Update() {
  if (!_enabled) return;
  // Rises and falls linearly between 0 and 1. With _iridescentTime at 2, t is 0.5 at one second, 1
  // at two and 0 again at four, so a full pulse takes twice the field's value.
  const float t = PingPong(static_cast<float>(platform::Time::time()) / _iridescentTime, 1);
  SetColors(Color::Lerp(_baseColor, _enabledColor, t));
}

void LeaveArea::OnTriggerEnter(Collider& other) {
  if (!_enabled) return;
  CharacterController* ch = CharacterOf(other);
  if (!ch) return;
  if (_prepareBar) _prepareBar->StartLoading(_prepareTime, [this] { Leave(); });
  _playerController = platform::Ref<CharacterController>(ch);
  OnStartLeave.Invoke();
}

void LeaveArea::OnTriggerExit(Collider& other) {
  // Leave closes the zone, so the character walking out of it on his departure neither cancels
  // anything nor raises OnCancelLeave.
  if (!_enabled) return;
  if (!CharacterOf(other)) return;
  if (_prepareBar) _prepareBar->CancelLoading();
  _playerController.reset();
  OnCancelLeave.Invoke();
}

void LeaveArea::HideGraphics() {
  FadeOutMarking(this, _sprite, _text, _baseColor, _fadeTime, hideCor_);
}

// Called by the bar when the wait is over. If the character is gone by then, the zone still closes
// and the level still completes, but nothing is subscribed to start the cutscene.
void LeaveArea::Leave() {
  CharacterController* ch = _playerController.get();
  HideGraphics();
  if (ch) ch->Leave(_leaveTarget.get());
  // Also stops the pulse in Update, which would otherwise overwrite the fade's colours every
  // frame.
  _enabled = false;
  SetColors(_baseColor);
  if (ch) {
    leaving_ = platform::Ref<CharacterController>(ch);
    ch->OnReachedLeaveTarget.Add(this, &LeaveArea::StartCutscene);
  }
  if (GameManager* gm = GameManager::Instance.get()) gm->MakeCompleted();
}

void LeaveArea::StartCutscene() {
  if (_leaveCutscene) _leaveCutscene->Play();
  // Unsubscribing makes the cutscene a one-time reaction to the arrival.
  if (leaving_) leaving_->OnReachedLeaveTarget.Remove(this, &LeaveArea::StartCutscene);
}

// ---------------- Van ----------------

void Van::Reflect(platform::TypeBuilder<Van>& b) {
  b.field("_animator", &Van::_animator).field("_leaveArea", &Van::_leaveArea).field("_collectArea", &Van::_collectArea);
}

void Van::Start() {
  openLeaveId_ = platform::Animator::ParameterId("open_leave");
  closeLeaveId_ = platform::Animator::ParameterId("close_leave");
  openBackId_ = platform::Animator::ParameterId("open_back");
  closeBackId_ = platform::Animator::ParameterId("close_back");
}

void Van::OnEnable() {
  // Guards against a second enable without a disable between, which would fire each door trigger
  // twice.
  if (subscribed_) return;
  subscribed_ = true;
  if (LeaveArea* a = _leaveArea.get()) {
    a->OnStartLeave.Add(this, &Van::OpenLeaveDoor);
    a->OnCancelLeave.Add(this, &Van::CloseLeaveDoor);
  }
  if (CollectArea* a = _collectArea.get()) {
    a->OnStartCollect.Add(this, &Van::OpenBackDoors);
    a->OnStopCollect.Add(this, &Van::CloseBackDoors);
  }
}

void Van::OnDisable() {
  subscribed_ = false;
  if (LeaveArea* a = _leaveArea.get()) {
    a->OnStartLeave.Remove(this, &Van::OpenLeaveDoor);
    a->OnCancelLeave.Remove(this, &Van::CloseLeaveDoor);
  }
  if (CollectArea* a = _collectArea.get()) {
    a->OnStartCollect.Remove(this, &Van::OpenBackDoors);
    a->OnStopCollect.Remove(this, &Van::CloseBackDoors);
  }
}

void Van::Fire(int32_t id) {
  // An animator without this parameter is skipped, so a van model may lack some of the door
  // animations.
  if (_animator && _animator->HasParameter(id)) _animator->FireTrigger(id);
}
// The subscriptions are made in OnEnable, which can precede Start, so an id that is still zero is
// looked up on the spot; the other three do the same.
void Van::OpenLeaveDoor() { Fire(openLeaveId_ ? openLeaveId_ : platform::Animator::ParameterId("open_leave")); }
void Van::CloseLeaveDoor() { Fire(closeLeaveId_ ? closeLeaveId_ : platform::Animator::ParameterId("close_leave")); }
void Van::OpenBackDoors() { Fire(openBackId_ ? openBackId_ : platform::Animator::ParameterId("open_back")); }
void Van::CloseBackDoors() { Fire(closeBackId_ ? closeBackId_ : platform::Animator::ParameterId("close_back")); }

// ---------------- Reward ----------------

void Reward::Reflect(platform::TypeBuilder<Reward>& b) {
  b.field("_animator", &Reward::_animator)
      .field("_moneyCountText", &Reward::_moneyCountText)
      .field("_moneyCalculateTime", &Reward::_moneyCalculateTime)
      .field("_bonusOneStar", &Reward::_bonusOneStar)
      .field("_bonusTwoStar", &Reward::_bonusTwoStar)
      .field("_bonusThreeStar", &Reward::_bonusThreeStar);
}

// Thresholds are inclusive and tested from the top: 0.9 earns the three-star bonus, 0.75 the
// two-star one and 0.69 the one-star one. There is no zero case, so even no progress earns the
// lowest bonus.
int32_t Reward::BonusFor(float p) const {
  if (p >= 0.9f) return _bonusThreeStar;
  if (p >= 0.7f) return _bonusTwoStar;
  return _bonusOneStar;
}

void Reward::Show() {
  // Activated first, so the trigger and the counting coroutine run on an active object.
  sceneObject()->SetActive(true);
  _showParamID = platform::Animator::ParameterId("show");
  if (_animator && _animator->HasParameter(_showParamID)) _animator->FireTrigger(_showParamID);
  const PlayedLevel* level = PlayedLevel::current();
  const int32_t m = level ? level->CurrentMoney() : 0;
  const float p = level ? level->LevelProgress() : 0.f;
  // With 120 money, progress 0.75 and a two-star bonus of 50, the count runs to 170. Without a
  // level it runs to the one-star bonus alone.
  const int32_t total = m + BonusFor(p);
  // Showing again during a count stops the old one, so two do not write the same text.
  if (countCor_) countCor_->Stop();
  countCor_ = CoroutineTemplate::LerpCoroutine(this, _moneyCalculateTime, 0.f, static_cast<float>(total),
                                               [this, total](float a) {
                                                 // Halves go to the even neighbour.
                                                 const auto shown = static_cast<int32_t>(std::nearbyint(a));
                                                 // The clamp matters for large totals, which a float
                                                 // cannot hold exactly: 16777219 becomes 16777220 as
                                                 // a float, and the text would end one too high.
                                                 if (_moneyCountText)
                                                   _moneyCountText->setText("+ " + std::to_string(std::min(shown, total)));
                                               });
}

// ---------------- TargetPointer ----------------

void TargetPointer::Reflect(platform::TypeBuilder<TargetPointer>& b) {
  b.field("_moveInterval", &TargetPointer::_moveInterval)
      .field("_moveAmplitude", &TargetPointer::_moveAmplitude)
      .field("_scaleInterval", &TargetPointer::_scaleInterval)
      .field("_scaleAmplitude", &TargetPointer::_scaleAmplitude);
}

void TargetPointer::Start() {
  // Update offsets these stored values instead of the current ones, so the motion never
  // accumulates drift.
  _startPos = transform()->position();
  _startScale = transform()->localScale();
}

void TargetPointer::Update() {
  const float time = static_cast<float>(platform::Time::time());
  // The amplitude also sets the pace: with an interval of 2 and an amplitude of 0.5, the scale
  // grows by 0.5 in one second and returns in the next, and doubling the amplitude doubles the
  // cycle. The position below follows the same rule.
  if (_active) transform()->setLocalScale(_startScale + Vec3(1) * PingPong(time / _scaleInterval, _scaleAmplitude));
  transform()->setPosition(_startPos + Vec3(0, 1, 0) * PingPong(time / _moveInterval, _moveAmplitude));
}

void TargetPointer::OnTriggerEnter(Collider& other) {
  if (other.isTrigger() || !other.GetComponentInParent<CharacterController>()) return;
  // Cleared before shrinking, so Update stops writing the scale and leaves it to the coroutine;
  // the bobbing goes on.
  _active = false;
  // Only x is read and then applied to all axes, so the pointer is taken to be scaled evenly.
  const float from = transform()->localScale().x;
  shrinkCor_ = CoroutineTemplate::LerpCoroutine(
      this, 0.2f, from, 0.f, [this](float a) { transform()->setLocalScale(Vec3(a)); },
      [this] { sceneObject()->SetActive(false); });
}

}  // namespace game::heist
