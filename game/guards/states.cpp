#include "game/guards/states.h"

#include "game/guards/enemy_controller.h"
#include "game/heist/character_controller.h"

namespace game::guards::States::Enemy {

// ---- Patrol

void Patrol::Enter() { _enemy->MoveToNextPoint(); }

void Patrol::Update() {
  if (_enemy->CheckTarget()) {
    _machine->SetState<Chase>();
    return;
  }
  if (_enemy->IsDestinationReached()) _enemy->Wait();
}

// ---- Chase

void Chase::Enter() {
  platform::Transform* seen = _enemy->GetTarget();
  _target = seen ? seen->sceneObject()->GetComponent<heist::CharacterController>() : nullptr;
  if (_target) _target->OnShocked.Add(this, &Chase::CancelChase);
}

void Chase::Update() {
  // Something that is not the robber (or a robber gone meanwhile) is not chased.
  if (!_target) {
    _machine->SetState<Patrol>();
    return;
  }
  switch (_enemy->ChaseTarget(_target->transform())) {
    case ChaseStatus::CuaghtUp:
      _machine->SetState<Aim>(_target.get());
      return;
    case ChaseStatus::Abort:
      _machine->SetState<Patrol>();
      return;
    case ChaseStatus::Chase:
      return;
  }
}

void Chase::Exit() {
  _enemy->SetChaseDelay();
  if (_target) _target->OnShocked.Remove(this, &Chase::CancelChase);
}

void Chase::CancelChase() { _machine->SetState<Patrol>(); }

// ---- Aim

Aim::Aim(StateMachine& machine, EnemyController& enemy, heist::CharacterController* target)
    : State(machine, enemy), _target(target) {
  if (_target) _target->OnShocked.Add(this, &Aim::CancelAim);
}

void Aim::Enter() { _enemy->StartAim(); }

void Aim::Update() {
  if (!_target) {
    _machine->SetState<Patrol>();
    return;
  }
  if (_enemy->Aiming(_target->transform())) _machine->SetState<Shoot>(_target.get());
}

void Aim::Exit() {
  if (_target) _target->OnShocked.Remove(this, &Aim::CancelAim);
}

void Aim::CancelAim() { _machine->SetState<Patrol>(); }

// ---- Shoot

Shoot::Shoot(StateMachine& machine, EnemyController& enemy, heist::CharacterController* target)
    : State(machine, enemy), _target(target) {}

void Shoot::Enter() {
  platform::Transform* t = _target ? _target->transform() : nullptr;
  // The handler is bound to this state's life: a shot that fires after the state was replaced
  // (the guard blown mid-shot) is not heard by a freed state.
  Shoot* self = this;
  auto life = this->life();
  _enemy->StartShot(t, [self, life] {
    if (life->alive) self->Shot();
  });
}

void Shoot::Update() {
  if (_isShooted && _enemy->CurDelayAfterShot() <= 0) _machine->SetState<Patrol>();
}

void Shoot::Shot() { _isShooted = true; }

}  // namespace game::guards::States::Enemy
