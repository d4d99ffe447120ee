/*
 * Lays a simulated hose from a start point to the nozzle, changes its length in play, and makes it
 * bulge and spray while a target is blown. HoseInitializer passes the level's objects to
 * Hose::Init, whose coroutine builds the rope over several frames and raises _ropeGenerated last;
 * until then length changes are ignored. ChangeLength grows or shrinks the rope through the
 * cursor. The player's OnAttach switches the pump on, and the target's blow-out switches it off.
 */
#include "game/heist/hose.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/flow/coroutine_template.h"
#include "game/flow/manager/game_manager.h"
#include "game/heist/character_controller.h"
#include "game/heist/hose_point.h"
#include "game/heist/played_level.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/rope/mesh_renderer.h"

namespace game::heist {

using platform::Quat;
using platform::Ref;
using platform::Routine;
using platform::Transform;
using platform::Vec3;
using platform::Vec4;

// ---------------- Hose ----------------

void Hose::Reflect(platform::TypeBuilder<Hose>& b) {
  b.field("_solver", &Hose::_solver)
      .field("_hosePoint", &Hose::_hosePoint)
      .field("_maxLength", &Hose::_maxLength)
      .field("_increaseLength", &Hose::_increaseLength)
      .field("_decreaseLength", &Hose::_decreaseLength)
      .field("_changeLengthTime", &Hose::_changeLengthTime)
      .field("_resolution", &Hose::_resolution)
      .field("_particleMass", &Hose::_particleMass)
      .field("_particlePoolSize", &Hose::_particlePoolSize)
      .field("_rope", &Hose::_rope)
      .field("_cursor", &Hose::_cursor)
      .field("_hosePump", &Hose::_hosePump);
}

// A copy keeps the authored values and starts unlaid.
Hose::Hose(const Hose& o)
    : platform::Component(o),
      _solver(o._solver),
      _hosePoint(o._hosePoint),
      _maxLength(o._maxLength),
      _increaseLength(o._increaseLength),
      _decreaseLength(o._decreaseLength),
      _changeLengthTime(o._changeLengthTime),
      _resolution(o._resolution),
      _particleMass(o._particleMass),
      _particlePoolSize(o._particlePoolSize),
      _rope(o._rope),
      _cursor(o._cursor),
      _hosePump(o._hosePump) {}

void Hose::Awake() {
  if (Hose* live = Instance.get(); live && live != this) {
    // OnEnable tests this flag, so a duplicate waiting to be destroyed does not subscribe RollUp.
    removed_ = true;
    world()->Destroy(this);
    return;
  }
  Instance = Ref<Hose>(this);
  platform::Time::setTargetFrameRate(0);
}

void Hose::OnEnable() {
  if (!removed_) GameManager::OnCompleted.Add(this, &Hose::RollUp);
}
void Hose::OnDisable() { GameManager::OnCompleted.Remove(this, &Hose::RollUp); }

void Hose::OnDestroy() {
  // The owner Ref is tested before the raw pointer is used, since the target may have been
  // destroyed earlier.
  if (blowableOwner_ && _blowableObject) _blowableObject->OnBlowOut().Remove(this, &Hose::OnDetach);
  if (_playerController) _playerController->OnAttach.Remove(this, &Hose::OnAttach);
  // A discarded duplicate also comes through here and must not clear the live hose's entry.
  if (Instance.get() == this) Instance.reset();
}

void Hose::Init(Transform* startPoint, platform::RopeCollider* startRopeCollider, CharacterController* playerController) {
  // A second Init would otherwise leave the previous player still able to start the pump.
  if (_playerController) _playerController->OnAttach.Remove(this, &Hose::OnAttach);
  _playerController = Ref<CharacterController>(playerController);
  if (playerController) playerController->OnAttach.Add(this, &Hose::OnAttach);
  _startPoint = Ref<Transform>(startPoint);
  _startRopeCollider = Ref<platform::RopeCollider>(startRopeCollider);
  if (!_hosePoint) throw platform::NullReferenceException("The hose has no nozzle (_hosePoint).");
  StartRoutine(GenerateBlueprint(Ref<Transform>(_hosePoint->transform())));
}

// Counts the spare particles needed to grow from the laid length to the longest possible one. With
// 5 laid, 15 possible and a _resolution of 0.1 that is ceil(100 - 0.0001) + 2 = 102; the small
// subtraction keeps a rounding error just above 100 from adding a particle.
int32_t Hose::PoolSizeFor(float laidLength) const {
  // The longest hose this level can ask for: its maximum, and what every length pickup lying in it adds.
  float longest = _maxLength;
  if (const platform::World* w = world())
    for (const LengthIncreaser* pickup : w->FindAll<LengthIncreaser>(true))
      if (pickup->_length > 0 && std::isfinite(pickup->_length)) longest += pickup->_length;
  // Written as a negation so that a NaN resolution is caught as well as zero and negative ones;
  // the authored pool size is used then.
  if (!(_resolution > 0) || !std::isfinite(longest)) return _particlePoolSize;
  // The cursor grows the rope one spacing per spare particle and keeps at most its own element part-grown.
  const double spare = std::ceil(std::max(0.0, double(longest) - double(laidLength)) / _resolution - 1e-4) + 2;
  // Limited before the cast, because converting a double beyond the int32_t range is undefined.
  return static_cast<int32_t>(std::min<double>(spare, std::numeric_limits<int32_t>::max()));
}

Routine Hose::GenerateBlueprint(Ref<Transform> target) {
  _blueprint = std::make_shared<platform::RopeBlueprint>(0.1f, _resolution, _particlePoolSize);
  if (!target || !_startPoint) co_return;
  const Transform* self = transform();
  // Both ends are taken into the hose's local space, so the distance and the path below are local
  // too.
  const Vec3 start = self->InverseTransformPoint(_startPoint->position());
  const Vec3 end = self->InverseTransformPoint(target->position());
  const float distance = glm::length(end - start);
  // If both ends coincide there is no direction to normalise, and the x axis stands in to avoid
  // dividing by zero.
  const Vec3 dir = distance > 0 ? (end - start) / distance : Vec3(1, 0, 0);
  // The pool fits the longest hose the level allows, whatever the authored count.
  _blueprint->pooledParticles = PoolSizeFor(distance);
  if (distance > _maxLength) {
    // Nothing is laid; say why, since the level cannot be played with its nozzle out of reach.
    const auto* level = PlayedLevel::current();
    platform::Log::Warning("The hose of level \"" + (level ? level->sceneObject()->name() : std::string("?")) +
                           "\" is not laid: the nozzle is " +
                           std::to_string(distance) + " from its start, beyond _maxLength " +
                           std::to_string(_maxLength));
    co_return;
  }
  co_await platform::NextFrame{};
  platform::Rope* rope = _rope.get();
  if (!rope) co_return;
  rope->pinConstraints().Clear();
  auto& path = _blueprint->path();
  path.Clear();
  const int32_t filter = -65535;
  // Fractions of the straight line between the ends: for a distance of 10 the points lie at 0, 1,
  // 9 and 10. The attachments further down refer to these names as particle groups, so both tables
  // must agree.
  const struct {
    const char* name;
    float at;
  } points[] = {{"start", 0}, {"start2", 0.1f}, {"end2", 0.9f}, {"end", 1}};
  for (const auto& p : points)
    path.AddControlPoint(start + dir * distance * p.at, Vec3(0), Vec3(0), Vec3(0, 1, 0), _particleMass, 0.1f, 1, filter,
                         platform::Color::white(), p.name);
  path.FlushEvents();
  // The rope is given the blueprint after this wait, when its particles have been generated.
  co_await _blueprint->Generate();
  rope->setRopeBlueprint(_blueprint);
  co_await platform::NextFrame{};
  if (auto* renderer = rope->meshRenderer()) renderer->setEnabled(true);
  platform::RopeSolver* solver = rope->solver();
  if (!solver) co_return;
  auto& inv = solver->invMasses();
  auto setInverseMass = [&](float value) {
    for (int i : rope->solverIndices())
      if (solver->isActive(i)) inv[static_cast<size_t>(i)] = value;
  };
  // An inverse mass of 0 means an immovable particle, which holds the rope still while its
  // positions are rewritten.
  setInverseMass(0);
  float c = 0;
  auto& pos = solver->positions();
  auto& prev = solver->prevPositions();
  auto& vel = solver->velocities();
  // The previous position is set along with the current one and the velocity is zeroed, so the
  // solver sees no movement and the rope does not jump when released.
  auto place = [&](int i, const Vec3& p) {
    pos[static_cast<size_t>(i)] = Vec4(p, 0);
    prev[static_cast<size_t>(i)] = Vec4(p, 0);
    vel[static_cast<size_t>(i)] = Vec4(0);
  };
  // Lays the rope out straight at its rest lengths, with c as the distance covered so far. Two
  // elements of 0.5 put particles at 0 and 0.5, then at 0.5 and 1; the shared particle is written
  // twice at the same place.
  for (const auto& e : rope->elements()) {
    place(e.particle1, start + dir * c);
    place(e.particle2, start + dir * (c + e.restLength));
    c += e.restLength;
  }
  // Frees the active particles again with a mass of 0.1 (1 / 10), whatever _particleMass says.
  setInverseMass(10);
  platform::RopePinBatch pins;
  const float inf = std::numeric_limits<float>::infinity();
  platform::RopeCollider* endCollider = target->sceneObject()->GetComponent<platform::RopeCollider>();
  // A rope without elements has no end particles, and calling front() or back() on an empty
  // container is undefined.
  if (!rope->elements().empty()) {
    pins.AddConstraint(rope->elements().front().particle1, _startRopeCollider.get(), transform()->localPosition(),
                       Quat(1, 0, 0, 0), 0, 0, inf);
    pins.AddConstraint(rope->elements().back().particle2, endCollider, Vec3(0), Quat(1, 0, 0, 0), 0, 0, inf);
  }
  rope->pinConstraints().AddBatch(pins);
  rope->SetPinConstraintsDirty();
  // The laid distance becomes the shortest length in play. It was checked against _maxLength
  // above, which keeps the bounds of the clamps in ChangeLengthFor in order.
  _minLength = _curLength = distance;
  if (_cursor) _cursor->ChangeLength(distance);
  const struct {
    const char* group;
    Transform* to;
    float compliance;
  } attachments[] = {{"start", _startPoint.get(), 0},
                     {"start2", _startPoint.get(), 1},
                     {"end2", target.get(), 0},
                     {"end", target.get(), 0}};
  // Ties the four groups to the two ends. Zero compliance is rigid, while the 1 of "start2" lets
  // the hose give a little just after its start.
  _particleAttachments.clear();
  for (const auto& a : attachments) {
    auto* att = sceneObject()->AddComponent<platform::ParticleAttachment>();
    att->setParticleGroup(a.group);
    att->setAttachmentType(platform::ParticleAttachment::AttachmentType::Dynamic);
    att->setCompliance(a.compliance);
    att->setTarget(a.to);
    _particleAttachments.emplace_back(att);
  }
  if (_hosePoint) _hosePoint->Init(_playerController.get());
  // The rope gets a second to settle before its stretch counts; otherwise the swinging after
  // layout could already change its length.
  co_await platform::Seconds{1.0};
  _ropeGenerated = true;
}

void Hose::StartChange(float from, float to) {
  if (_changeLengthCor) _changeLengthCor->Stop();
  _changeLengthCor = CoroutineTemplate::LerpCoroutine(
      this, _changeLengthTime, from, to,
      [this](float v) {
        if (_cursor) _cursor->ChangeLength(v);
      },
      [this] { _changeStatus = ChangeStatus::Idle; });
}

void Hose::ChangeLength() {
  if (!_ropeGenerated || !GameManager::isPlaying()) return;
  platform::Rope* rope = _rope.get();
  if (!rope || rope->restLength() <= 0) return;
  // Above 1 the rope is stretched beyond its rest length, below 1 it is slack. The test before it
  // also prevents a division by zero.
  ChangeLengthFor(rope->CalculateLength() / rope->restLength());
}

// Stretch between 0.98 and 1.02 changes nothing, so small wobbles do not make the hose pump in and
// out. With a current length of 5 and an _increaseLength of 1, a stretch of 1.05 asks for 6, or
// for _maxLength if that is less.
void Hose::ChangeLengthFor(float stretch) {
  if (!_ropeGenerated || !GameManager::isPlaying()) return;
  float to = _curLength;
  if (stretch > 1.02f)
    to = std::clamp(_curLength + _increaseLength, _minLength, _maxLength);
  else if (stretch < 0.98f)
    to = std::clamp(_curLength - _decreaseLength, _minLength, _maxLength);
  if (to == _curLength) return;
  // A running increase is allowed to finish before the hose shrinks, whereas an increase may
  // interrupt a decrease.
  if (to < _curLength && _changeStatus == ChangeStatus::Increase) return;
  _changeStatus = to > _curLength ? ChangeStatus::Increase : ChangeStatus::Decrease;
  StartChange(_curLength, to);
  // Holds the length being aimed at, not the one reached so far, and is set after StartChange has
  // taken the old value as its starting point.
  _curLength = to;
}

void Hose::RollUp() {
  if (_changeLengthCor) _changeLengthCor->Stop();
  // Goes to 0 directly, past the _minLength that limits changes during play.
  StartChange(_curLength, 0);
}

// Keeps a Ref to the component beside the raw interface pointer, so that OnDetach and OnDestroy
// can tell whether the target still exists.
void Hose::OnAttach(IBlowable* blowableObject) {
  _blowableObject = blowableObject;
  blowableOwner_ = Ref<platform::Component>(dynamic_cast<platform::Component*>(blowableObject));
  if (blowableObject) blowableObject->OnBlowOut().Add(this, &Hose::OnDetach);
  if (_hosePump) _hosePump->setActivated(true);
}

// Called from the target's blow-out event. It unsubscribes and forgets the target, so the next
// OnAttach starts afresh.
void Hose::OnDetach() {
  if (blowableOwner_ && _blowableObject) {
    _blowableObject->OnBlowOut().Remove(this, &Hose::OnDetach);
  }
  _blowableObject = nullptr;
  blowableOwner_.reset();
  if (_hosePump) _hosePump->setActivated(false);
}

// ---------------- HoseInitializer ----------------

void HoseInitializer::Reflect(platform::TypeBuilder<HoseInitializer>& b) {
  b.field("_hoseStartPoint", &HoseInitializer::_hoseStartPoint)
      .field("_playerController", &HoseInitializer::_playerController)
      .field("_hoseStartRopeCollider", &HoseInitializer::_hoseStartRopeCollider);
}

// Hose::Instance is set in Awake, so it is looked up in Start, the later stage.
void HoseInitializer::Start() {
  if (Hose* hose = Hose::Instance.get())
    hose->Init(_hoseStartPoint.get(), _hoseStartRopeCollider.get(), _playerController.get());
}

// ---------------- LengthIncreaser ----------------

void LengthIncreaser::Reflect(platform::TypeBuilder<LengthIncreaser>& b) {
  b.field("_playerLayer", &LengthIncreaser::_playerLayer).field("_length", &LengthIncreaser::_length);
}

void LengthIncreaser::OnCollisionEnter(const platform::Collision& collision) {
  if (!collision.sceneObject) return;
  // _playerLayer is a bit mask: an object on layer 3 tests bit 1 << 3 = 8, so a mask of 8 lets it
  // through and a mask of 4 does not.
  if ((_playerLayer & (int32_t(1) << collision.sceneObject->layer())) == 0) return;
  OnIncreased.Invoke(_length);
  world()->Destroy(sceneObject());
}

// ---------------- HosePump ----------------

void HosePump::Reflect(platform::TypeBuilder<HosePump>& b) {
  b.field("pumpSpeed", &HosePump::pumpSpeed)
      .field("bulgeFrequency", &HosePump::bulgeFrequency)
      .field("baseThickness", &HosePump::baseThickness)
      .field("bulgeThickness", &HosePump::bulgeThickness)
      .field("bulgeColor", &HosePump::bulgeColor)
      .field("waterEmitter", &HosePump::waterEmitter)
      .field("flowSpeedMin", &HosePump::flowSpeedMin)
      .field("flowSpeedMax", &HosePump::flowSpeedMax)
      .field("minEmitRate", &HosePump::minEmitRate)
      .field("maxEmitRate", &HosePump::maxEmitRate);
}

// Copies the authored values alone. The rope, the smoother and the subscription belong to the
// source object; OnEnable looks the first two up for the copy.
HosePump::HosePump(const HosePump& o)
    : platform::Component(o),
      pumpSpeed(o.pumpSpeed),
      bulgeFrequency(o.bulgeFrequency),
      baseThickness(o.baseThickness),
      bulgeThickness(o.bulgeThickness),
      bulgeColor(o.bulgeColor),
      waterEmitter(o.waterEmitter),
      flowSpeedMin(o.flowSpeedMin),
      flowSpeedMax(o.flowSpeedMax),
      minEmitRate(o.minEmitRate),
      maxEmitRate(o.maxEmitRate) {}

namespace {
std::vector<HosePump*>& WokenPumps() {
  static auto* pumps = new std::vector<HosePump*>();  // never freed: pumps may go after statics do
  return *pumps;
}
}  // namespace

const std::vector<HosePump*>& HosePump::woken() { return WokenPumps(); }

// Listed from Awake until OnDestroy, so a disabled pump stays in the list.
void HosePump::Awake() { WokenPumps().push_back(this); }

void HosePump::OnDestroy() {
  auto& pumps = WokenPumps();
  pumps.erase(std::remove(pumps.begin(), pumps.end(), this), pumps.end());
}

void HosePump::OnEnable() {
  rope = Ref<platform::Rope>(GetComponent<platform::Rope>());
  smoother = Ref<platform::RopePathSmoother>(GetComponent<platform::RopePathSmoother>());
}

void HosePump::OnDisable() { Subscribe(false); }

// Repeated calls with the same value do nothing. Without subscribed_, a second "on" would add Step
// twice and save the pulsing emission rate as restRate_, the rate to be restored when the pump
// goes off.
void HosePump::Subscribe(bool on) {
  platform::Rope* r = rope.get();
  if (!r) return;
  platform::ParticleEffect* jet = waterEmitter.get();
  if (on && !subscribed_) {
    if (jet) restRate_ = jet->rateOverTime();
    r->OnBeginStep.Add(this, &HosePump::Step);
  }
  if (!on && subscribed_) {
    r->OnBeginStep.Remove(this, &HosePump::Step);
    if (jet) jet->setRateOverTime(restRate_);
  }
  subscribed_ = on;
}

// Switching off lowers _activated at once but unsubscribes a fixed frame later. That leaves room
// for a Step with b = 1 throughout, which gives the hose one even thickness and colour instead of
// freezing the bulges in place.
void HosePump::setActivated(bool value) {
  if (value)
    Subscribe(true);
  else
    CoroutineTemplate::DoAfterNextFixedFrameCoroutine(this, [this] { Subscribe(false); });
  _activated = value;
}

// Sends a sine wave along the rope. The phase is d * bulgeFrequency - time, where d is the length
// measured particle by particle, so the crests travel toward the far end as time grows. Negative
// halves are cut to 0, leaving plain hose between bulges. With a base of 0.1 and a bulge of 0.2, b
// = 0.5 gives a radius of 0.15.
void HosePump::Step(float stepTime) {
  platform::Rope* r = rope.get();
  platform::RopeSolver* solver = r ? r->solver() : nullptr;
  if (!solver) return;
  time += stepTime * pumpSpeed;
  const auto order = r->ParticlesInOrder();
  const auto& pos = solver->positions();
  auto& radii = solver->principalRadii();
  auto& colors = solver->colors();
  float d = 0, b = 0;
  for (size_t k = 0; k < order.size(); ++k) {
    const auto i = static_cast<size_t>(order[k]);
    if (k > 0) d += glm::length(Vec3(pos[i]) - Vec3(pos[static_cast<size_t>(order[k - 1])]));
    b = _activated ? std::max(0.f, std::sin(d * bulgeFrequency - time)) : 1.f;
    radii[i] = Vec3(baseThickness + (bulgeThickness - baseThickness) * b);
    colors[i] = platform::Color::Lerp(platform::Color::white(), bulgeColor, b);
  }
  // After the loop b belongs to the last particle, so the jet surges when a bulge reaches the end.
  // With speeds from 2 to 6, b = 0.5 gives 4.
  if (platform::ParticleEffect* jet = waterEmitter.get()) {
    jet->setStartSpeed(flowSpeedMin + (flowSpeedMax - flowSpeedMin) * b);
    jet->setRateOverTime(minEmitRate + (maxEmitRate - minEmitRate) * b);
  }
}

// Keeps the jet on the end of the smoothed rope, after the frame's updates have moved things. The
// section is in the rope's local space, so position and rotation are both taken to world space,
// with the jet facing along the tangent.
void HosePump::LateUpdate() {
  platform::RopePathSmoother* s = smoother.get();
  platform::ParticleEffect* jet = waterEmitter.get();
  if (!s || !jet || !rope || !rope->isLoaded()) return;
  const platform::RopeSection end = s->GetEndSection();
  const Transform* self = transform();
  jet->transform()->SetPositionAndRotation(self->TransformPoint(end.position),
                                           self->rotation() * platform::LookRotation(end.tangent, end.binormal));
}

}  // namespace game::heist
