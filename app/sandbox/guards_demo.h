#pragma once
#include "platform/assets/registry.h"
#include "platform/runtime/runtime.h"

namespace game::guards {
class EnemyController;
}
namespace game::heist {
class CharacterController;
}

// Plays the robber's part in the guards sandbox: he stands in a guard's way and is shot, gets up,
// slips off to a hiding place, then runs up behind the guard once it walks away, so the blow
// (through the nozzle's stand-in) throws the guard off as a ragdoll.
namespace sandbox {

class GuardsDemoRobber : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<GuardsDemoRobber>& b);
  GuardsDemoRobber() = default;
  GuardsDemoRobber(const GuardsDemoRobber& o)
      : Component(o), _robber(o._robber), _guard(o._guard), _hidePoint(o._hidePoint), _runSpeed(o._runSpeed) {}

  enum class Phase { WaitForShot, Down, Hide, Lurk, Approach, Done };
  Phase phase() const { return phase_; }

  void Update() override;

  platform::Ref<game::heist::CharacterController> _robber;
  platform::Ref<game::guards::EnemyController> _guard;
  platform::Ref<platform::Transform> _hidePoint;
  float _runSpeed = 4;

 private:
  // Walks toward `target`; true once there.
  bool RunTo(const platform::Vec3& target, float stopAt);
  Phase phase_ = Phase::WaitForShot;
};

void RegisterGuardsDemoTypes();

}  // namespace sandbox
