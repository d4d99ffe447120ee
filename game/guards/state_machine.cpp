/*
 * Replaces a guard's states in a fixed order: the old one exits and is marked destroyed, the new
 * one enters, then listeners are told. The guard's blow event forces the Blow state whatever is
 * current.
 */
#include "game/guards/state_machine.h"

#include "game/guards/enemy_controller.h"
#include "game/guards/states.h"

namespace game::guards::States {

StateMachine::StateMachine(EnemyController& enemy) : _enemy(&enemy), enemyLife_(enemy.life()) {
  enemy.OnStartBlow().Add(this, &StateMachine::OnStartBlow);
}

StateMachine::~StateMachine() {
  // The guard may be destroyed first; the life record shared at construction tells whether its
  // event still exists.
  if (enemyLife_->alive) _enemy->OnStartBlow().Remove(this, &StateMachine::OnStartBlow);
}

void StateMachine::OnStartBlow() { SetState<Enemy::Blow>(); }

void StateMachine::Switch(std::unique_ptr<State> next) {
  if (_state) _state->Exit();
  retired_ = std::move(_state);
  if (retired_) retired_->MarkDestroyed();
  _state = std::move(next);
  State* entered = _state.get();
  entered->Enter();
  OnStateSwitched.Invoke();
}

void StateMachine::Update() {
  if (_state) _state->Update();
}

}  // namespace game::guards::States
