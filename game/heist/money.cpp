/*
 * Moves bundles from the ground to a character's back and from there onto a pile, crediting the
 * level only when a bundle lands on the pile. Touching a Money hands it to the character's
 * MoneyHolder, which stacks it; a CollectArea then pulls bundles off the top while the character
 * stands inside and gives them to its MoneyCollector. Both transfers use the same flight,
 * Money::MoveToCollector, which reparents the bundle. The holder's shared OnFill and OnEmpty
 * events switch the areas on and off, so holder and area never call each other to do so.
 */
#include "game/heist/money.h"

#include <cmath>

#include "game/flow/coroutine_template.h"
#include "game/heist/marking_fade.h"
#include "game/flow/manager/game_manager.h"
#include "game/heist/character_controller.h"
#include "game/heist/played_level.h"
#include "platform/core/time.h"

namespace game::heist {

using platform::Collider;
using platform::Color;
using platform::Quat;
using platform::Transform;
using platform::Vec3;

// With length 1, t = 1.25 folds back to 0.75. A negative t is shifted up by one period first,
// because fmod keeps its sign: -0.25 becomes 1.75 and returns 0.25.
float PingPong(float t, float length) {
  if (length <= 0) return 0;
  const float period = 2 * length;
  float m = std::fmod(t, period);
  if (m < 0) m += period;
  return m <= length ? m : period - m;
}

// ---------------- Money ----------------

void Money::Reflect(platform::TypeBuilder<Money>& b) {
  b.field("_playerLayer", &Money::_playerLayer)
      .field("_collider", &Money::_collider)
      .field("_trigger", &Money::_trigger)
      .field("_rigidBody", &Money::_rigidBody)
      .field("_renderer", &Money::_renderer)
      .field("_moveToCollectorTime", &Money::_moveToCollectorTime)
      .field("_price", &Money::_price)
      .field("_pickUpDelay", &Money::_pickUpDelay)
      .field("_scatterPickUpDelay", &Money::_scatterPickUpDelay);
}

Money::Money() { RegisterOperation("ActivateTrigger", &Money::ActivateTrigger); }

// The zone opens only after the delay, so a freshly released bundle cannot be taken at once.
// OnDisable closes it and cancels the pending call, so each enabling starts the wait anew.
void Money::OnEnable() { Invoke("ActivateTrigger", _pickUpDelay); }

void Money::OnDisable() {
  if (_trigger) _trigger->setEnabled(false);
  CancelInvoke("ActivateTrigger");
}

void Money::ActivateTrigger() {
  if (_trigger) _trigger->setEnabled(true);
}

bool Money::isMoving() const { return moveCor_ && moveCor_->Coroutine().isRunning(); }

CharacterController* Money::CharacterOf(Collider& other) const {
  // Sensors and other triggers do not pick bundles up; the character's body does.
  if (other.isTrigger()) return nullptr;
  const int layer = other.sceneObject()->layer();
  // _playerLayer is a bit mask, not a layer index: layer 3 passes only if the mask contains 8.
  if ((_playerLayer & (int32_t(1) << layer)) == 0) return nullptr;
  return other.GetComponentInParent<CharacterController>();
}

// A shocked character is only remembered here; Update picks the bundle up once the shock ends,
// unless OnTriggerExit forgets him first.
void Money::OnTriggerEnter(Collider& other) {
  // Only the pick-up zone raises these with a solid collider on the other side.
  if (!_trigger || !_trigger->enabled()) return;
  CharacterController* ch = CharacterOf(other);
  if (!ch) return;
  _characterController = platform::Ref<CharacterController>(ch);
  if (!ch->Shocked())
    PickUp();
  else
    _waitForShockEnd = true;
}

void Money::OnTriggerExit(Collider& other) {
  CharacterController* ch = CharacterOf(other);
  // Leaving matters only while the shock lasts. Without a shock, OnTriggerEnter has already handed
  // the bundle over.
  if (!ch || !_characterController || !_characterController->Shocked()) return;
  _waitForShockEnd = false;
  _characterController.reset();
}

void Money::Update() {
  if (_waitForShockEnd && _characterController && !_characterController->Shocked()) {
    PickUp();
    _waitForShockEnd = false;
  }
}

// Takes the bundle out of the simulation before the holder moves it, since from then on the flight
// writes its transform directly. Scatter turns the body and the collider back on.
void Money::PickUp() {
  if (platform::RigidBody* body = _rigidBody.get()) {
    body->setCollisionDetectionMode(platform::CollisionDetectionMode::Discrete);
    body->setInterpolation(platform::BodyInterpolation::None);
    body->setIsKinematic(true);
  }
  if (_collider) _collider->setEnabled(false);
  if (_trigger) _trigger->setEnabled(false);
  // A carried bundle must not be picked up a second time by a zone that wakes up late.
  CancelInvoke("ActivateTrigger");
  CharacterController* ch = _characterController.get();
  if (ch && ch->MoneyHolder()) ch->MoneyHolder()->PickUp(this);
}

void Money::MoveToCollector(Transform* collector, const Vec3& localPos, std::function<void(int32_t)> onEndAction,
                            const platform::Curve* verticalMoveCurve, const platform::Curve* horizontalMoveCurve,
                            bool inactiveAfterMove) {
  Transform* t = transform();
  // Keeping the world pose makes the flight start where the bundle is seen, while the start and
  // end points are both in the collector's frame and so follow it as it moves.
  t->SetParent(collector, true);
  const Vec3 s = t->localPosition();
  const Quat r = t->localRotation();
  // The curves belong to the collector; keep copies so a flight outlives it.
  std::shared_ptr<platform::Curve> vertical, horizontal;
  if (verticalMoveCurve && horizontalMoveCurve) {
    vertical = std::make_shared<platform::Curve>(*verticalMoveCurve);
    horizontal = std::make_shared<platform::Curve>(*horizontalMoveCurve);
  }
  // A bundle can be sent to the pile while still flying onto the back; the old flight must stop,
  // or two would write the same transform.
  if (moveCor_) moveCor_->Stop();
  moveCor_ = CoroutineTemplate::LerpCoroutine(
      this, _moveToCollectorTime, 0.f, 1.f,
      [this, s, r, localPos, vertical, horizontal](float a) {
        const float c = std::clamp(a, 0.f, 1.f);
        Vec3 p = s + (localPos - s) * c;
        // The curves are added on top of the straight path, so the bundle ends exactly at localPos
        // only if both evaluate to 0 at 1.
        if (vertical) {
          p.z += horizontal->Evaluate(a);
          p.y += vertical->Evaluate(a);
        }
        Transform* me = transform();
        me->setLocalPosition(p);
        // Normalised linear interpolation toward the identity, along the shorter way.
        Quat to(1, 0, 0, 0);
        if (glm::dot(r, to) < 0) to = -to;
        Quat q = r * (1 - a) + to * a;
        const float len = glm::length(q);
        me->setLocalRotation(len > 0 ? q / len : Quat(1, 0, 0, 0));
      },
      [this, onEndAction = std::move(onEndAction), inactiveAfterMove] {
        // The price is reported before the object is switched off, so a vanishing bundle still
        // counts.
        if (onEndAction) onEndAction(_price);
        if (inactiveAfterMove) sceneObject()->SetActive(false);
      });
}

// A turned box has larger axis-aligned bounds, so the rotation is set to identity for the reading
// and then restored. Without a renderer the size is zero, and stacking does not advance.
Vec3 Money::GetBoundsSize() {
  platform::Renderer* r = _renderer.get();
  if (!r) return Vec3(0);
  Transform* t = transform();
  const Quat keep = t->rotation();
  t->setRotation(Quat(1, 0, 0, 0));
  const Vec3 size = r->bounds().size();
  t->setRotation(keep);
  return size;
}

void Money::Scatter(float force, const Vec3& explosionDirection) {
  if (moveCor_) moveCor_->Stop();
  transform()->SetParent(nullptr, true);
  // PickUp left the trigger off, so the bundle lies out of reach until this delay has passed.
  Invoke("ActivateTrigger", _scatterPickUpDelay);
  if (_collider) _collider->setEnabled(true);
  if (platform::RigidBody* body = _rigidBody.get()) {
    // Must come before AddForce, as a kinematic body does not respond to forces.
    body->setIsKinematic(false);
    body->setInterpolation(platform::BodyInterpolation::Interpolate);
    body->AddForce(explosionDirection * force, platform::ForceMode::Impulse);
  }
}

// ---------------- MoneyHolder ----------------

void MoneyHolder::Reflect(platform::TypeBuilder<MoneyHolder>& b) {
  b.field("_maxMoneyHeight", &MoneyHolder::_maxMoneyHeight)
      .field("_scatterForce", &MoneyHolder::_scatterForce)
      .field("_pickUpVerticalTrajectory", &MoneyHolder::_pickUpVerticalTrajectory)
      .field("_pickUpHorizontalTrajectory", &MoneyHolder::_pickUpHorizontalTrajectory);
}

// The bundle flies to the current _offset, which is then advanced for the next one. With
// _maxMoneyHeight 3, the first three sit at heights 0, h and 2h, and the fourth starts a new
// column at height 0. A limit of zero or less gives one endless column. OnFill is raised for each
// bundle, not just the first.
void MoneyHolder::PickUp(Money* money) {
  if (!money) throw platform::ArgumentNullException("money");
  const bool arc = !_pickUpVerticalTrajectory.keys().empty() || !_pickUpHorizontalTrajectory.keys().empty();
  money->MoveToCollector(transform(), _offset, nullptr, arc ? &_pickUpVerticalTrajectory : nullptr,
                         arc ? &_pickUpHorizontalTrajectory : nullptr, false);
  _money.emplace_back(money);
  const int32_t n = static_cast<int32_t>(_money.size());
  const Vec3 size = money->GetBoundsSize();
  if (_maxMoneyHeight <= 0 || n % _maxMoneyHeight != 0) {
    _offset.y += size.y;
  } else {
    _offset.x += size.x;
    _offset.y = 0;
  }
  OnFill.Invoke();
}

Money* MoneyHolder::GetMoney() {
  // Bundles destroyed meanwhile are skipped.
  while (!_money.empty() && !_money.back()) _money.pop_back();
  if (_money.empty()) {
    OnEmpty.Invoke();
    return nullptr;
  }
  // The count before removal tells which step of PickUp to undo. With a height of 3, taking the
  // third bundle steps x back and sets y to 2h, the slot it occupied; this relies on bundles of
  // equal size.
  const int32_t k = static_cast<int32_t>(_money.size());
  Money* m = _money.back().get();
  _money.pop_back();
  const Vec3 size = m->GetBoundsSize();
  if (_maxMoneyHeight <= 0 || k % _maxMoneyHeight != 0) {
    _offset.y -= size.y;
  } else {
    _offset.x -= size.x;
    _offset.y = size.y * static_cast<float>(_maxMoneyHeight - 1);
  }
  // Raised before the last bundle is returned, so listeners run while the caller has yet to
  // receive it.
  if (_money.empty()) OnEmpty.Invoke();
  return m;
}

void MoneyHolder::ScatterMoney(const Vec3& direction) {
  if (_money.empty()) return;
  for (auto it = _money.rbegin(); it != _money.rend(); ++it)
    if (Money* m = it->get()) m->Scatter(_scatterForce, direction);
  _money.clear();
  _offset = Vec3(0);
  OnEmpty.Invoke();
}

// ---------------- MoneyCollector ----------------

void MoneyCollector::Reflect(platform::TypeBuilder<MoneyCollector>& b) {
  b.field("_moveVerticalTrajectory", &MoneyCollector::_moveVerticalTrajectory)
      .field("_moveHorizontalTrajectory", &MoneyCollector::_moveHorizontalTrajectory)
      .field("_minMoneyPoint", &MoneyCollector::_minMoneyPoint)
      .field("_maxMoneyPoint", &MoneyCollector::_maxMoneyPoint);
}

void MoneyCollector::Start() { _curMoneyPoint = _minMoneyPoint; }

// The bundle takes the current point and the current _limitExceeded; both are updated afterwards
// for the next one. The bundle that fills the last slot therefore stays visible, and those after
// it vanish on landing.
void MoneyCollector::Collect(Money* money) {
  if (!money) throw platform::ArgumentNullException("money");
  const bool arc = !_moveVerticalTrajectory.keys().empty() || !_moveHorizontalTrajectory.keys().empty();
  money->MoveToCollector(
      transform(), _curMoneyPoint, [this](int32_t count) { Collected(count); },
      arc ? &_moveVerticalTrajectory : nullptr, arc ? &_moveHorizontalTrajectory : nullptr, _limitExceeded);
  const Vec3 size = money->GetBoundsSize();
  const float s = money->transform()->lossyScale().x;
  // Divides the world scale out of the measured box: a width of 0.5 at scale 0.5 counts as 1. Only
  // the x scale is read, so this assumes uniform scaling; a zero scale keeps the world size.
  const float w = s != 0 ? size.x / s : size.x;
  const float d = s != 0 ? size.z / s : size.z;
  const float h = s != 0 ? size.y / s : size.y;
  Vec3 p = _curMoneyPoint + Vec3(w, 0, 0);
  // Overflow carries from x to z to y. A point exactly on the maximum is still used: with corners
  // 0 and 1 and a size of 0.5, a row holds three bundles at 0, 0.5 and 1.
  if (p.x > _maxMoneyPoint.x) p = Vec3(_minMoneyPoint.x, _curMoneyPoint.y, _curMoneyPoint.z + d);
  if (p.z > _maxMoneyPoint.z) p = Vec3(_minMoneyPoint.x, _curMoneyPoint.y + h, _minMoneyPoint.z);
  if (p.y > _maxMoneyPoint.y) {
    p = _minMoneyPoint;
    _limitExceeded = true;
  }
  _curMoneyPoint = p;
}

// Runs on landing, so bundles in flight are not yet banked. Without a current level the landing is
// counted but no money is credited.
void MoneyCollector::Collected(int32_t count) {
  ++landed_;
  if (PlayedLevel* level = PlayedLevel::current()) level->CollectMoney(count);
}

// ---------------- CollectArea ----------------

void CollectArea::Reflect(platform::TypeBuilder<CollectArea>& b) {
  b.field("_collectMinSpeed", &CollectArea::_collectMinSpeed)
      .field("_collectMaxSpeed", &CollectArea::_collectMaxSpeed)
      .field("_acceleration", &CollectArea::_acceleration)
      .field("_moneyCollector", &CollectArea::_moneyCollector)
      .field("_sprite", &CollectArea::_sprite)
      .field("_text", &CollectArea::_text)
      .field("_fadeTime", &CollectArea::_fadeTime)
      .field("_iridescentTime", &CollectArea::_iridescentTime)
      .field("_enabledColor", &CollectArea::_enabledColor);
}

// These events outlive the area, so OnDisable must remove the same three handlers. OnFill and
// OnEmpty are shared by all holders, so any holder's change reaches this area.
void CollectArea::OnEnable() {
  GameManager::OnCompleted.Add(this, &CollectArea::Hide);
  MoneyHolder::OnEmpty.Add(this, &CollectArea::Disable);
  MoneyHolder::OnFill.Add(this, &CollectArea::Enabled);
}

void CollectArea::OnDisable() {
  GameManager::OnCompleted.Remove(this, &CollectArea::Hide);
  MoneyHolder::OnEmpty.Remove(this, &CollectArea::Disable);
  MoneyHolder::OnFill.Remove(this, &CollectArea::Enabled);
}

void CollectArea::Start() {
  _curCollectSpeed = _collectMinSpeed;
  if (_sprite) _baseColor = _sprite->color();
}

void CollectArea::SetColors(const Color& sprite, const Color& text) {
  if (_sprite) _sprite->setColor(sprite);
  if (_text) _text->setColor(text);
}

void CollectArea::Enabled() { _enabled = true; }

// Leaves _moneyHolder set: a character who runs empty is still collecting until he steps out, and
// unloading continues if he gains bundles inside.
void CollectArea::Disable() {
  _enabled = false;
  SetColors(_baseColor, _baseColor);
}

void CollectArea::OnTriggerEnter(Collider& other) {
  if (!_enabled || _moneyHolder || other.isTrigger()) return;
  CharacterController* ch = other.GetComponentInParent<CharacterController>();
  if (!ch) return;
  _moneyHolder = platform::Ref<MoneyHolder>(ch->MoneyHolder());
  // Starting from zero makes the first bundle wait for a full unit of progress, about 0.2 seconds
  // at a speed of 5.
  _curCollectProgress = 0;
  OnStartCollect.Invoke();
}

void CollectArea::OnTriggerExit(Collider& other) {
  if (other.isTrigger() || !_moneyHolder) return;
  if (!other.GetComponentInParent<CharacterController>()) return;
  _moneyHolder.reset();
  _curCollectSpeed = _collectMinSpeed;
  OnStopCollect.Invoke();
}

void CollectArea::Update() {
  const float dt = platform::Time::deltaTime();
  if (MoneyHolder* holder = _moneyHolder.get()) {
    _curCollectSpeed = std::clamp(_curCollectSpeed + _acceleration * dt, _collectMinSpeed, _collectMaxSpeed);
    // Speed is in bundles per second. At most one bundle leaves per frame and only the fraction
    // carries over: progress 2.5 releases one and keeps 0.5.
    _curCollectProgress += dt * _curCollectSpeed;
    if (_curCollectProgress >= 1) {
      _curCollectProgress = std::fmod(_curCollectProgress, 1.f);
      if (Money* bundle = holder->GetMoney(); bundle && _moneyCollector) _moneyCollector->Collect(bundle);
    }
  }
  // Blinks after unloading, so when the last bundle raises OnEmpty and Disable restores the base
  // colour, this frame does not paint over it. A full cycle takes twice _iridescentTime.
  if (_enabled) {
    const float t = PingPong(static_cast<float>(platform::Time::time()) / _iridescentTime, 1);
    const Color c = Color::Lerp(_baseColor, _enabledColor, t);
    SetColors(c, c);
  }
}

void CollectArea::Hide() {
  FadeOutMarking(this, _sprite, _text, _baseColor, _fadeTime, hideCor_);
}

}  // namespace game::heist
