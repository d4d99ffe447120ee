#pragma once
#include <memory>

#include "platform/core/event.h"
#include "platform/core/object.h"

namespace game::heist {
class CharacterController;
}

namespace game::guards {
class EnemyController;
}

namespace game::guards::States {

class StateMachine;

// One behaviour of a guard. States hold no tuning and no timers: they ask the guard and tell it
// to act. A state is an engine object so that a handler it left in an event is skipped once the
// machine has replaced it.
class State : public platform::Object {
 public:
  State(StateMachine& machine, EnemyController& enemy) : _machine(&machine), _enemy(&enemy) {}
  ~State() override = default;
  virtual void Enter() {}
  virtual void Update() {}
  virtual void Exit() {}

 protected:
  StateMachine* _machine;
  EnemyController* _enemy;
};

// Builds a state of kind T (one factory per kind, in states.h); the kinds that aim at the robber
// take him as well.
template <class T>
struct StateFactory;

// The guard's state machine: one current state, replaced by a fresh object at every switch.
class StateMachine {
 public:
  explicit StateMachine(EnemyController& enemy);
  ~StateMachine();
  StateMachine(const StateMachine&) = delete;
  StateMachine& operator=(const StateMachine&) = delete;

  template <class T>
  void SetState() {
    Switch(StateFactory<T>::Make(*this, *_enemy));
  }
  template <class T>
  void SetState(heist::CharacterController* target) {
    Switch(StateFactory<T>::Make(*this, *_enemy, target));
  }
  void Update();

  State* current() const { return _state.get(); }
  template <class T>
  bool Is() const {
    return dynamic_cast<T*>(_state.get()) != nullptr;
  }

  platform::Event<> OnStateSwitched;

 private:
  void Switch(std::unique_ptr<State> next);
  void OnStartBlow();

  std::unique_ptr<State> _state;
  // The state replaced last: its memory lives until the next switch, as the switch may come from
  // inside one of its own operations; its handlers are already dead.
  std::unique_ptr<State> retired_;
  EnemyController* _enemy;
  std::shared_ptr<platform::detail::Life> enemyLife_;
};

}  // namespace game::guards::States
