#pragma once
#include <string>
#include <vector>

#include "platform/assets/registry.h"
#include "platform/runtime/component.h"

namespace sandbox {

// Runs its object round a circle about where it started and tells the animator on it how
// fast it goes ("speed" as a fraction of `_fullSpeed`, "carry_hose" as set). For showcase
// scenes without input.
class AnimDemoRunner : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<AnimDemoRunner>& b) {
    b.field("_radius", &AnimDemoRunner::_radius)
        .field("_speed", &AnimDemoRunner::_speed)
        .field("_fullSpeed", &AnimDemoRunner::_fullSpeed)
        .field("_carryHose", &AnimDemoRunner::_carryHose);
  }
  void Start() override;
  void Update() override;

  float _radius = 4;
  float _speed = 6;
  float _fullSpeed = 6;
  bool _carryHose = true;

 private:
  platform::Vec3 center_{0};
  float angle_ = 0;
};

struct TimedTrigger {
  static void Reflect(platform::TypeBuilder<TimedTrigger>& b) {
    b.field("_time", &TimedTrigger::_time).field("_trigger", &TimedTrigger::_trigger);
  }
  float _time = 0;
  std::string _trigger;
};

// Fires animator triggers at set times of a repeating cycle (a guard that idles, aims and
// shoots, again and again).
class AnimDemoCycle : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<AnimDemoCycle>& b) {
    b.field("_period", &AnimDemoCycle::_period).field("_cues", &AnimDemoCycle::_cues);
  }
  AnimDemoCycle();
  AnimDemoCycle(const AnimDemoCycle& o);
  void Update() override;
  // Hears the clips' events, so a showcase guard without its game behaviour stays quiet.
  void Shot() { ++shotsHeard; }
  void GotUp() { ++gotUpHeard; }

  float _period = 5;
  std::vector<TimedTrigger> _cues;
  int shotsHeard = 0;
  int gotUpHeard = 0;

 private:
  float time_ = 0;
};

}  // namespace sandbox
