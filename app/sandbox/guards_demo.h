#pragma once
#include "platform/assets/registry.h"
#include "platform/runtime/runtime.h"

namespace game::guards {
class EnemyController;
}
namespace game::heist {
class CharacterController;
class IBlowable;
}

// Plays the robber's part in the guards sandbox: he stands in a guard's way and is shot, gets up,
// slips off to a hiding place, then runs up behind the guard once it walks away; when the bar over
// the guard is full, the nozzle "flies" (a short wait stands in for the hose here) and the blow
// throws the guard off as a ragdoll.
namespace sandbox {

class GuardsDemoRobber : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<GuardsDemoRobber>& b);
  GuardsDemoRobber();
  GuardsDemoRobber(const GuardsDemoRobber& o)
      : Component(o),
        _robber(o._robber),
        _guard(o._guard),
        _hidePoint(o._hidePoint),
        _runSpeed(o._runSpeed),
        _flightTime(o._flightTime) {}

  enum class Phase { WaitForShot, Down, Hide, Lurk, Approach, Done };
  Phase phase() const { return phase_; }

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  platform::Ref<game::heist::CharacterController> _robber;
  platform::Ref<game::guards::EnemyController> _guard;
  platform::Ref<platform::Transform> _hidePoint;
  float _runSpeed = 4;
  float _flightTime = 0.3f;

 private:
  void Attach(game::heist::IBlowable* target);
  void Arrive();
  game::heist::IBlowable* target_ = nullptr;
  platform::Ref<platform::Component> targetOwner_;
  // Walks toward `target`; true once there.
  bool RunTo(const platform::Vec3& target, float stopAt);
  Phase phase_ = Phase::WaitForShot;
};

void RegisterGuardsDemoTypes();

}  // namespace sandbox
