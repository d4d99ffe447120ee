/*
 * Runs a guard from patrol to being blown away. Update drives the state machine, then counts down
 * the delays that the chase and shot methods set. A shot goes round through the animation:
 * StartShot fires the trigger and adds handlers to OnShot, the clip calls back at its firing
 * moment, and EnemyController::Shot fires the weapon and removes the handlers. StartBlow turns off
 * the agent and the main body, hands the motion to the ragdoll through EnemyAnimationController,
 * and lerps until BlowOut starts the second, fading lerp. Start has to come first, since it
 * creates the machine and fills the property block used for colouring.
 */
#include "game/guards/enemy_controller.h"

#include <cmath>

#include "game/flow/coroutine_template.h"
#include "game/guards/ragdoll_helper.h"
#include "game/heist/action_loading_bar.h"
#include "game/heist/character_controller.h"
#include "platform/core/random.h"
#include "platform/core/time.h"

namespace game::guards {

using platform::Color;
using platform::Vec3;
using States::Enemy::ChaseStatus;

// ================================================================ EnemyAnimationController

void EnemyAnimationController::Reflect(platform::TypeBuilder<EnemyAnimationController>& b) {
  b.field("_animator", &EnemyAnimationController::_animator)
      .field("_ragdollHelper", &EnemyAnimationController::_ragdollHelper);
}

EnemyAnimationController::EnemyAnimationController() { RegisterOperations(); }

EnemyAnimationController::EnemyAnimationController(const EnemyAnimationController& o)
    : heist::AnimationController(o) {
  RegisterOperations();
}

void EnemyAnimationController::RegisterOperations() {
  // The shot clip reaches the method through this string, so renaming either one alone cuts the
  // link and no shot is fired.
  RegisterOperation("Shot", &EnemyAnimationController::Shot);
}

void EnemyAnimationController::Awake() {
  heist::AnimationController::Awake();
  // Aim and StartShot fire triggers by these ids, which stay 0 until Awake has run.
  _aimParamID = platform::Animator::ParameterId("aim");
  _shotParamID = platform::Animator::ParameterId("shot");
}

// The field names the ragdoll's object in the assets; the helper is the ragdoll component on it.
RagdollHelper* EnemyAnimationController::ragdoll() const {
  // Looked up afresh on each call and possibly null, so the four forwarding methods below do
  // nothing for a guard without a ragdoll.
  platform::Component* c = _ragdollHelper.get();
  if (!c) return nullptr;
  if (auto* r = dynamic_cast<RagdollHelper*>(c)) return r;
  return c->GetComponent<RagdollHelper>();
}

void EnemyAnimationController::Aim() {
  if (_animator) _animator->FireTrigger(_aimParamID);
}

void EnemyAnimationController::StartShot() {
  if (_animator) _animator->FireTrigger(_shotParamID);
}

// Passes the clip's firing moment on to whoever has subscribed; EnemyController::StartShot
// subscribes for one shot at a time.
void EnemyAnimationController::Shot() { OnShot.Invoke(); }

void EnemyAnimationController::StartBlow() {
  if (auto* r = ragdoll()) r->StartBlow();
}

void EnemyAnimationController::Blowing(const Vec3& force, const Vec3& torque, platform::ForceMode mode) {
  if (auto* r = ragdoll()) r->Blowing(force, torque, mode);
}

void EnemyAnimationController::BlowOut() {
  if (auto* r = ragdoll()) r->BlowOut();
}

void EnemyAnimationController::BlowingOff(const Vec3& force, const Vec3& position, platform::ForceMode mode) {
  if (auto* r = ragdoll()) r->BlowingOff(force, position, mode);
}

// ================================================================ AgroSign

void AgroSign::Reflect(platform::TypeBuilder<AgroSign>& b) {
  b.field("_showDuration", &AgroSign::_showDuration)
      .field("_fadeTime", &AgroSign::_fadeTime)
      .field("_scaleIncrease", &AgroSign::_scaleIncrease)
      .field("_renderers", &AgroSign::_renderers);
}

// Records the resting colour and scale that Show animates from, then hides the sign. The colour
// comes from the first renderer's shared material, so one sign is expected to use one colour
// throughout.
void AgroSign::Start() {
  _propertyBlock = platform::MaterialPropertyBlock();
  if (!_renderers.empty() && _renderers.front())
    _color = _renderers.front()->sharedMaterial()->GetColor(colorPropertyName);
  _startScale = transform()->localScale();
  for (auto& r : _renderers)
    if (r) r->GetPropertyBlock(_propertyBlock);
  // Tells Show that the resting values are known, so that it does not take them again.
  started_ = true;
  sceneObject()->SetActive(false);
}

void AgroSign::Show() {
  // Shown before its first frame (spotted at once): take the resting values now.
  if (!started_) Start();
  sceneObject()->SetActive(true);
  // Same colour with zero alpha, so the sign fades in without a shift in hue.
  const Color fromColor(_color.r, _color.g, _color.b, 0);
  const Vec3 fromScale = transform()->localScale();
  const Vec3 toScale = _startScale + Vec3(_scaleIncrease);
  auto settings = std::make_shared<CoroutineTemplate::Settings>(false, 0.f, true);
  // The lerp value runs from 0 to 1 over _showDuration, and _fadeTime is a share of that value,
  // not seconds. With the default 0.1, a = 0.05 gives half the opacity and everything from a = 0.1
  // on is fully opaque, while the scale keeps growing until a = 1. The completion handler hides
  // the sign again.
  CoroutineTemplate::LerpCoroutine(
      this, _showDuration, 0.f, 1.f,
      [this, fromColor, fromScale, toScale](float a) {
        transform()->setLocalScale(fromScale + (toScale - fromScale) * platform::Clamp01(a));
        const Color c = Color::Lerp(fromColor, _color, platform::Clamp01(a / _fadeTime));
        _propertyBlock.SetColor(colorPropertyName, c);
        for (auto& r : _renderers)
          if (r) r->SetPropertyBlock(_propertyBlock);
      },
      [this] { sceneObject()->SetActive(false); }, settings);
}

// ================================================================ EnemyController

void EnemyController::Reflect(platform::TypeBuilder<EnemyController>& b) {
  // Only authored values are listed. The running timers, _isWaiting and _startChasingPos are left
  // out here and in the copy constructor alike, so a new authored field has to be added in both
  // places.
  b.field("_agent", &EnemyController::_agent)
      .field("_animationController", &EnemyController::_animationController)
      .field("_fieldOfView", &EnemyController::_fieldOfView)
      .field("_renderer", &EnemyController::_renderer)
      .field("_rigidBody", &EnemyController::_rigidBody)
      .field("_collider", &EnemyController::_collider)
      .field("_ropeRigidBody", &EnemyController::_ropeRigidBody)
      .field("_ropeCollider", &EnemyController::_ropeCollider)
      .field("_patrolPoints", &EnemyController::_patrolPoints)
      .field("_patrolingSpeed", &EnemyController::_patrolingSpeed)
      .field("_minWaitTime", &EnemyController::_minWaitTime)
      .field("_maxWaitTime", &EnemyController::_maxWaitTime)
      .field("_curPointIndex", &EnemyController::_curPointIndex)
      .field("_agroSign", &EnemyController::_agroSign)
      .field("_chasingSpeed", &EnemyController::_chasingSpeed)
      .field("_scanRadius", &EnemyController::_scanRadius)
      .field("_scanAngle", &EnemyController::_scanAngle)
      .field("_posCheckFrequency", &EnemyController::_posCheckFrequency)
      .field("_chasingMaxDistance", &EnemyController::_chasingMaxDistance)
      .field("_chaseDelay", &EnemyController::_chaseDelay)
      .field("_weapon", &EnemyController::_weapon)
      .field("_aimDistance", &EnemyController::_aimDistance)
      .field("_aimingRotationSpeed", &EnemyController::_aimingRotationSpeed)
      .field("_minAimingTime", &EnemyController::_minAimingTime)
      .field("_maxAimingTime", &EnemyController::_maxAimingTime)
      .field("_delayAfterShot", &EnemyController::_delayAfterShot)
      .field("_hoseAttachPoint", &EnemyController::_hoseAttachPoint)
      .field("_blowingOffParticle", &EnemyController::_blowingOffParticle)
      .field("_blowPrepareLoadingBar", &EnemyController::_blowPrepareLoadingBar)
      .field("_blowTime", &EnemyController::_blowTime)
      .field("_flyingForce", &EnemyController::_flyingForce)
      .field("_flyingTorque", &EnemyController::_flyingTorque)
      .field("_blowOffTime", &EnemyController::_blowOffTime)
      .field("_blowOffForce", &EnemyController::_blowOffForce)
      .field("_blowOffColor", &EnemyController::_blowOffColor)
      .field("_blowOutMask", &EnemyController::_blowOutMask)
      .field("_bodyRenderers", &EnemyController::_bodyRenderers);
}

// Wait and OnStateSwitched name the method by this same string when they schedule and cancel it.
EnemyController::EnemyController() { RegisterOperation("MoveToNextPoint", &EnemyController::MoveToNextPoint); }

// A copy keeps the authored values; its machine, timers and blow state start afresh.
EnemyController::EnemyController(const EnemyController& o)
    : Component(o),
      _agent(o._agent),
      _animationController(o._animationController),
      _fieldOfView(o._fieldOfView),
      _renderer(o._renderer),
      _rigidBody(o._rigidBody),
      _collider(o._collider),
      _ropeRigidBody(o._ropeRigidBody),
      _ropeCollider(o._ropeCollider),
      _patrolPoints(o._patrolPoints),
      _patrolingSpeed(o._patrolingSpeed),
      _minWaitTime(o._minWaitTime),
      _maxWaitTime(o._maxWaitTime),
      _curPointIndex(o._curPointIndex),
      _agroSign(o._agroSign),
      _chasingSpeed(o._chasingSpeed),
      _scanRadius(o._scanRadius),
      _scanAngle(o._scanAngle),
      _posCheckFrequency(o._posCheckFrequency),
      _chasingMaxDistance(o._chasingMaxDistance),
      _chaseDelay(o._chaseDelay),
      _weapon(o._weapon),
      _aimDistance(o._aimDistance),
      _aimingRotationSpeed(o._aimingRotationSpeed),
      _minAimingTime(o._minAimingTime),
      _maxAimingTime(o._maxAimingTime),
      _delayAfterShot(o._delayAfterShot),
      _hoseAttachPoint(o._hoseAttachPoint),
      _blowingOffParticle(o._blowingOffParticle),
      _blowPrepareLoadingBar(o._blowPrepareLoadingBar),
      _blowTime(o._blowTime),
      _flyingForce(o._flyingForce),
      _flyingTorque(o._flyingTorque),
      _blowOffTime(o._blowOffTime),
      _blowOffForce(o._blowOffForce),
      _blowOffColor(o._blowOffColor),
      _blowOutMask(o._blowOutMask),
      _bodyRenderers(o._bodyRenderers) {}

EnemyController::~EnemyController() = default;

// Sets up what the other methods rely on: the machine in its Patrol state, the cone's size taken
// from the guard's own tuning, and the property block.
void EnemyController::Start() {
  _stateMachine = std::make_unique<States::StateMachine>(*this);
  _stateMachine->SetState<States::Enemy::Patrol>();
  // Added after SetState, so the handler misses anything that first call raises and cannot cancel
  // a move scheduled by it.
  _stateMachine->OnStateSwitched.Add(this, &EnemyController::OnStateSwitched);
  if (_fieldOfView) {
    _fieldOfView->ViewAngle = _scanAngle;
    _fieldOfView->ViewRadius = _scanRadius;
  }
  _propertyBlock = platform::MaterialPropertyBlock();
  // Starts from the renderer's current block, so that SetBodyColor later changes the colour and
  // keeps the other properties.
  if (_renderer) _renderer->GetPropertyBlock(_propertyBlock);
  // Hands over the guard's own collider as the one its bullets have to ignore.
  if (_weapon) _weapon->Init(_collider.get());
}

void EnemyController::Update() {
  // The states run before the timers are reduced, so a delay set by a state in this frame already
  // loses this frame's time below.
  if (_stateMachine) _stateMachine->Update();
  if (_animationController) {
    const float speed = _agent && _agent->isActiveAndEnabled() ? glm::length(_agent->velocity()) : 0.f;
    // Speed is given as a share of the chasing speed: with the defaults, patrolling at 2 gives
    // 0.25 and chasing at 8 gives 1. A disabled agent, as during a blow, counts as standing still.
    // _chasingSpeed must not be 0.
    _animationController->SetSpeed(speed / _chasingSpeed);
  }
  const float dt = platform::Time::deltaTime();
  // The delays run on below zero; their readers here only test whether they are still above it.
  _curPosCheckDelay -= dt;
  _curChaseDelay -= dt;
  CurDelayAfterShot_ -= dt;
}

void EnemyController::OnDestroy() {
  if (_stateMachine) _stateMachine->OnStateSwitched.Remove(this, &EnemyController::OnStateSwitched);
  // A shot may be pending, with its clip not yet at the firing moment; its handlers point at this
  // guard and must not outlive it.
  if (_animationController) {
    _animationController->OnShot.Remove(this, &EnemyController::Shot);
    if (shotActionId_) _animationController->OnShot.Remove(shotActionId_);
  }
  // The machine leaves the guard's event before the guard goes.
  _stateMachine.reset();
}

// ---------------------------------------------------------------- route

void EnemyController::MoveToNextPoint() {
  // The cone was hidden by CheckTarget when it saw someone; setting off along the route brings it
  // back.
  if (_fieldOfView && _fieldOfView->IsHided) _fieldOfView->Show();
  _isWaiting = false;
  // Leaves before the modulo below, which would divide by zero on an empty route.
  if (_patrolPoints.empty()) return;
  if (_agent) {
    _agent->setSpeed(_patrolingSpeed);
    // The modulo also brings an authored index beyond the list into range: 5 with three points
    // heads for point 2, and the index then becomes (5 + 1) % 3 = 0. An unset point is skipped
    // over, as the index still advances.
    if (auto& p = _patrolPoints[static_cast<size_t>(_curPointIndex) % _patrolPoints.size()])
      _agent->SetDestination(p->position());
  }
  _curPointIndex = (_curPointIndex + 1) % static_cast<int32_t>(_patrolPoints.size());
}

void EnemyController::Wait() {
  // Raised until MoveToNextPoint runs, so IsDestinationReached does not report the same arrival
  // again during the pause.
  _isWaiting = true;
  Invoke("MoveToNextPoint", platform::Random::Range(_minWaitTime, _maxWaitTime));
}

bool EnemyController::IsDestinationReached() const {
  if (_isWaiting) return false;
  if (!_agent || !_agent->isActiveAndEnabled()) return false;
  // The remaining distance does not yet describe the new destination while its path is being
  // computed.
  if (_agent->pathPending()) return false;
  if (_agent->remainingDistance() > _agent->stoppingDistance()) return false;
  // Within stopping distance, an agent that has a path has arrived; one without a path must also
  // have come to rest.
  if (_agent->hasPath()) return true;
  return _agent->velocity() == Vec3(0);
}

// Drops a wait left over from the previous state. Otherwise the delayed call would send a chasing
// or aiming guard back to a patrol point at patrol speed.
void EnemyController::OnStateSwitched() { CancelInvoke("MoveToNextPoint"); }

// ---------------------------------------------------------------- sight and chase

bool EnemyController::CheckTarget() {
  // Tells whether a chase should begin, and has side effects: it hides the cone whenever it finds
  // a living target, and shows the alert sign if that target is a character who is not shocked.
  // While the chase delay runs it does neither.
  if (_curChaseDelay > 0) return false;
  if (!_fieldOfView || _fieldOfView->VisibleTargets().empty()) return false;
  platform::Transform* first = _fieldOfView->VisibleTargets().front().get();
  // Gone since the scan: nothing seen.
  if (!first) return false;
  auto* player = first->sceneObject()->GetComponent<heist::CharacterController>();
  // A robber who is already shocked is not chased again; the cone is hidden even so, until
  // MoveToNextPoint shows it.
  if (player && player->Shocked()) {
    _fieldOfView->Hide();
    return false;
  }
  if (player && _agroSign) _agroSign->Show();
  _fieldOfView->Hide();
  return true;
}

platform::Transform* EnemyController::GetTarget() {
  // The spot from which ChaseTarget measures how far the guard has strayed. It is recorded even
  // when null is returned, so call this once at the start of a chase and not during it.
  _startChasingPos = transform()->position();
  if (!_fieldOfView || _fieldOfView->VisibleTargets().empty()) return nullptr;
  return _fieldOfView->VisibleTargets().front().get();
}

// Needs a live target, as it is not checked here. Being close enough is tested before having gone
// too far: with the defaults, a guard 10 from its start and 4 from the target has caught up, but 6
// from the target it aborts.
ChaseStatus EnemyController::ChaseTarget(platform::Transform* target) {
  const Vec3 pos = transform()->position();
  if (glm::distance(pos, target->position()) <= _aimDistance) return ChaseStatus::CuaghtUp;
  if (glm::distance(_startChasingPos, pos) >= _chasingMaxDistance) return ChaseStatus::Abort;
  // Only the path request is throttled, to about five a second with the default 0.2; both distance
  // tests above run on every call.
  if (_curPosCheckDelay > 0) return ChaseStatus::Chase;
  _curPosCheckDelay = _posCheckFrequency;
  if (_agent) {
    _agent->setSpeed(_chasingSpeed);
    _agent->SetDestination(target->position());
  }
  return ChaseStatus::Chase;
}

void EnemyController::SetChaseDelay() { _curChaseDelay = _chaseDelay; }

// ---------------------------------------------------------------- aim and shot

void EnemyController::StartAim() {
  if (_animationController) _animationController->Aim();
  // Sending the agent to where it stands stops it without disabling it.
  if (_agent && _agent->isActiveAndEnabled()) _agent->SetDestination(transform()->position());
  _aimingTime = platform::Random::Range(_minAimingTime, _maxAimingTime);
}

// Turns the guard towards the target and reports when the aiming time is over. Only time decides:
// the guard may still be turning when this returns true. StartAim must have set the time before.
bool EnemyController::Aiming(platform::Transform* target) {
  _aimingTime -= platform::Time::deltaTime();
  const Vec3 to = target->position() - transform()->position();
  // Normalizing a zero vector gives no usable direction, so a guard standing on its target keeps
  // its rotation.
  if (glm::length(to) > 1e-6f) {
    const platform::Quat look = platform::LookRotation(glm::normalize(to), platform::axis::up);
    // Turns by at most the given degrees per second: at 180 and a frame of 0.02 s that is 3.6
    // degrees, so facing about takes one second.
    transform()->setRotation(platform::RotateTowards(transform()->rotation(), look,
                                                     _aimingRotationSpeed * platform::Time::deltaTime()));
  }
  return _aimingTime <= 0;
}

void EnemyController::StartShot(platform::Transform* target, std::function<void()> action) {
  // Kept for Shot, because the weapon fires only when the clip reaches its firing moment. Without
  // an animation controller nothing is subscribed and no shot follows.
  _shotTarget = target;
  if (!_animationController) return;
  _animationController->StartShot();
  _animationController->OnShot.Add(this, &EnemyController::Shot);
  // The id is kept because a plain function can only be removed by it; 0 means there is none.
  if (action) shotActionId_ = _animationController->OnShot.Add(std::move(action));
}

void EnemyController::Shot() {
  // Both delays count from the firing moment. With the defaults CurDelayAfterShot_ starts at 1 s
  // and the chase delay at 1 + 2 = 3 s, so a new chase waits 2 s beyond the recovery.
  CurDelayAfterShot_ = _delayAfterShot;
  _curChaseDelay = _delayAfterShot + _chaseDelay;
  if (_weapon && _shotTarget) {
    // Aimed at where the target is now, not where it was when StartShot was called. A target
    // destroyed meanwhile costs the shot, but the delays and the clean-up still apply.
    const Vec3 to = _shotTarget->position() - transform()->position();
    if (glm::length(to) > 1e-6f) _weapon->Shot(glm::normalize(to));
  }
  if (_animationController) {
    _animationController->OnShot.Remove(this, &EnemyController::Shot);
    // The state's handler still hears this shot (the event walks a snapshot) and then leaves,
    // so handlers of old shots do not pile up.
    if (shotActionId_) _animationController->OnShot.Remove(shotActionId_);
  }
  shotActionId_ = 0;
  _shotTarget = nullptr;
}

// ---------------------------------------------------------------- blowable

void EnemyController::PrepareBlow(float duration, std::function<void()> onComplete) {
  // The bar does the timing and is given the callback; with no bar set the callback is dropped.
  if (_blowPrepareLoadingBar) _blowPrepareLoadingBar->StartLoading(duration, std::move(onComplete));
}

void EnemyController::CancelPrepare() {
  if (_blowPrepareLoadingBar) _blowPrepareLoadingBar->Hide();
}

void EnemyController::SetBodyColor(const Color& c) {
  _propertyBlock.SetColor(materialColorName, c);
  if (_renderer) _renderer->SetPropertyBlock(_propertyBlock);
}

void EnemyController::StartBlow() {
  // Set before anything else, so code reached from here already sees the guard as being blown.
  state_ = heist::BlowState::Blowing;
  if (_fieldOfView) _fieldOfView->Hide();
  // Chosen once per blow, so the torque keeps one direction through the whole lerp instead of
  // jittering from step to step.
  _torqueDirection = Vec3(platform::Random::Range(-1.f, 1.f), platform::Random::Range(-1.f, 1.f),
                          platform::Random::Range(-1.f, 1.f));
  // The agent, the main body and its collider would hold the guard in place or push against the
  // ragdoll's own bodies, so they are switched off before the ragdoll takes over.
  if (_agent) _agent->setEnabled(false);
  if (_rigidBody) _rigidBody->setIsKinematic(true);
  if (_collider) _collider->setEnabled(false);
  if (_ropeRigidBody) _ropeRigidBody->kinematicForParticles = true;
  if (_ropeCollider) _ropeCollider->setEnabled(false);
  if (_animationController) _animationController->StartBlow();

  const bool morphs = _renderer && _renderer->blendShapeCount() > 0;
  const float startWeight = morphs ? _renderer->GetBlendShapeWeight(0) : 0.f;
  constexpr float kTargetWeight = 100;
  // Ends the guard's running routines, so none of them competes with the blow. It must come before
  // the lerp below, or it would stop that too.
  StopAllRoutines();
  auto settings = std::make_shared<CoroutineTemplate::Settings>(false, 0.f, false, false, 0.f, nullptr, false, true);
  CoroutineTemplate::LerpCoroutine(
      this, _blowTime, 0.f, 1.f,
      [this, morphs, startWeight](float a) {
        // Swells from the current weight up to 100: starting at 20, a = 0.5 gives 20 + 80 * 0.5 =
        // 60.
        if (morphs && _renderer) _renderer->SetBlendShapeWeight(0, startWeight + (kTargetWeight - startWeight) * a);
        if (_animationController)
          _animationController->Blowing(platform::axis::up * _flyingForce, _torqueDirection * _flyingTorque,
                                        platform::ForceMode::Acceleration);
      },
      [this] { BlowOut(); }, settings);
  // Raised last, when the ragdoll has already been released; the cap's Detach hangs on this event.
  OnStartBlow_.Invoke();
}

// Normally reached as the completion of StartBlow's lerp. It turns the ragdoll's gravity on, moves
// the guard to another layer, and starts the lerp that greys and deflates the body while the
// escaping air drives it.
void EnemyController::BlowOut() {
  state_ = heist::BlowState::Blowed;
  OnBlowOut_.Invoke();
  if (_blowingOffParticle) _blowingOffParticle->Play();
  if (_animationController) _animationController->BlowOut();
  if (_blowOutMask > 0) {
    // Turns the mask into a layer number: 256 gives log2 = 8. With several bits set the fraction
    // is cut off and the highest bit counts, so 384 also gives 8. A mask of 0 has no logarithm and
    // leaves the layers alone.
    const int layer = static_cast<int>(std::log2(static_cast<double>(static_cast<uint32_t>(_blowOutMask))));
    SetLayerToChilds(transform(), layer);
  }
  const Color startColor =
      _renderer ? _renderer->sharedMaterial()->GetColor(materialColorName) : Color::white();
  const bool morphs = _renderer && _renderer->blendShapeCount() > 0;
  const float startWeight = morphs ? _renderer->GetBlendShapeWeight(0) : 0.f;
  // The other body parts fade from their own colours in blocks of their own.
  auto others = std::make_shared<std::vector<std::pair<platform::Renderer*, Color>>>();
  // The main renderer is left out because SetBodyColor already fades it through the guard's own
  // block.
  for (auto& r : _bodyRenderers)
    if (r && r.get() != _renderer.get()) others->emplace_back(r.get(), r->sharedMaterial()->GetColor(materialColorName));
  auto settings = std::make_shared<CoroutineTemplate::Settings>(false, 0.f, false, false, 0.f, nullptr, false, true);
  CoroutineTemplate::LerpCoroutine(
      this, _blowOffTime, 0.f, 1.f,
      [this, startColor, morphs, startWeight, others](float a) {
        SetBodyColor(Color::Lerp(startColor, _blowOffColor, a));
        for (auto& [r, c] : *others) {
          platform::MaterialPropertyBlock block;
          // Reads the part's block before writing it back, so properties other than the colour
          // survive.
          r->GetPropertyBlock(block);
          block.SetColor(materialColorName, Color::Lerp(c, _blowOffColor, a));
          r->SetPropertyBlock(block);
        }
        if (_animationController && _hoseAttachPoint)
          _animationController->BlowingOff(-_hoseAttachPoint->forward() * _blowOffForce, _hoseAttachPoint->position(),
                                           platform::ForceMode::Acceleration);
        // Lets the swelling down to nothing over the same time: from 100, a = 0.25 leaves 75.
        if (morphs && _renderer) _renderer->SetBlendShapeWeight(0, startWeight * (1 - a));
      },
      [this] {
        if (_blowingOffParticle) _blowingOffParticle->Stop();
      },
      settings);
}

void EnemyController::IgnoreCollisionsWith(platform::Collider& part) {
  // A part still attached to the guard turns up among the children, so it is kept from being
  // paired with itself.
  for (platform::Collider* c : GetComponentsInChildren<platform::Collider>())
    if (c != &part) platform::Physics::IgnoreCollision(part, *c);
}

void EnemyController::SetLayerToChilds(platform::Transform* parent, int layer) {
  if (!parent) return;
  // Changes the given object too, then goes down through its whole subtree.
  parent->sceneObject()->setLayer(layer);
  for (platform::Transform* child : parent->children()) SetLayerToChilds(child, layer);
}

}  // namespace game::guards
