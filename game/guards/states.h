#pragma once
#include <cstdint>

#include "game/guards/state_machine.h"
#include "platform/assets/registry.h"

namespace game::guards::States::Enemy {

// The guard's answer to one chase step.
enum class ChaseStatus : int32_t { Chase = 0, Abort = 1, CuaghtUp = 2 };

// Walks the route; a seen robber starts a chase.
class Patrol : public State {
 public:
  using State::State;
  void Enter() override;
  void Update() override;
};

// Runs after the robber until close enough to aim, too far from where the chase began, or he is
// shocked.
class Chase : public State {
 public:
  using State::State;
  void Enter() override;
  void Update() override;
  void Exit() override;
  void CancelChase();
  heist::CharacterController* target() const { return _target.get(); }

 private:
  platform::Ref<heist::CharacterController> _target;
};

// Stands and turns toward the robber for the aim time.
class Aim : public State {
 public:
  Aim(StateMachine& machine, EnemyController& enemy, heist::CharacterController* target);
  void Enter() override;
  void Update() override;
  void Exit() override;
  void CancelAim();

 private:
  platform::Ref<heist::CharacterController> _target;
};

// Fires once, then waits the delay after the shot and goes back to patrol.
class Shoot : public State {
 public:
  Shoot(StateMachine& machine, EnemyController& enemy, heist::CharacterController* target);
  void Enter() override;
  void Update() override;
  void Shot();
  bool isShooted() const { return _isShooted; }

 private:
  bool _isShooted = false;
  platform::Ref<heist::CharacterController> _target;
};

// Blown away: the final state.
class Blow : public State {
 public:
  using State::State;
};

}  // namespace game::guards::States::Enemy

// The states that take no robber have no such factory.
namespace game::guards::States {
template <>
struct StateFactory<Enemy::Patrol> {
  static std::unique_ptr<State> Make(StateMachine& m, EnemyController& e) { return std::make_unique<Enemy::Patrol>(m, e); }
};
template <>
struct StateFactory<Enemy::Chase> {
  static std::unique_ptr<State> Make(StateMachine& m, EnemyController& e) { return std::make_unique<Enemy::Chase>(m, e); }
};
template <>
struct StateFactory<Enemy::Blow> {
  static std::unique_ptr<State> Make(StateMachine& m, EnemyController& e) { return std::make_unique<Enemy::Blow>(m, e); }
};
template <>
struct StateFactory<Enemy::Aim> {
  static std::unique_ptr<State> Make(StateMachine& m, EnemyController& e, heist::CharacterController* t) {
    return std::make_unique<Enemy::Aim>(m, e, t);
  }
};
template <>
struct StateFactory<Enemy::Shoot> {
  static std::unique_ptr<State> Make(StateMachine& m, EnemyController& e, heist::CharacterController* t) {
    return std::make_unique<Enemy::Shoot>(m, e, t);
  }
};
}  // namespace game::guards::States

PLATFORM_ENUM_NAMES(game::guards::States::Enemy::ChaseStatus,
                    {"Chase", game::guards::States::Enemy::ChaseStatus::Chase},
                    {"Abort", game::guards::States::Enemy::ChaseStatus::Abort},
                    {"CuaghtUp", game::guards::States::Enemy::ChaseStatus::CuaghtUp})
