/*
 * Drives animators without player input: one component circles its object and reports its speed,
 * the other fires triggers on a repeating clock.
 */
#include "app/sandbox/anim_showcase.h"

#include <cmath>

#include "platform/anim/animator.h"
#include "platform/core/time.h"
#include "platform/runtime/scene_object.h"

namespace sandbox {

using namespace platform;

void AnimDemoRunner::Start() {
  // Puts the centre one radius towards -x, so angle 0 is the starting place: from x = 10 with
  // radius 4 the centre is at 6.
  center_ = transform()->position() - Vec3(_radius, 0, 0);
  angle_ = 0;
}

void AnimDemoRunner::Update() {
  if (_radius <= 0) return;
  angle_ += _speed / _radius * Time::deltaTime();
  const Vec3 p = center_ + Vec3(std::cos(angle_), 0, std::sin(angle_)) * _radius;
  const Vec3 tangent(-std::sin(angle_), 0, std::cos(angle_));
  transform()->SetPositionAndRotation(p, LookRotation(_speed >= 0 ? tangent : -tangent, axis::up));
  if (auto* a = GetComponent<Animator>()) {
    a->SetFloatParameter(Animator::ParameterId("speed"),
                         _fullSpeed > 0 ? std::fabs(_speed) / _fullSpeed : 0.f);
    a->SetBoolParameter(Animator::ParameterId("carry_hose"), _carryHose);
  }
}

AnimDemoCycle::AnimDemoCycle() {
  RegisterOperation("Shot", &AnimDemoCycle::Shot);
  RegisterOperation("GotUp", &AnimDemoCycle::GotUp);
}

AnimDemoCycle::AnimDemoCycle(const AnimDemoCycle& o) : Component(o), _period(o._period), _cues(o._cues) {}

void AnimDemoCycle::Update() {
  if (_period <= 0) return;
  const float before = time_;
  time_ += Time::deltaTime();
  auto* a = GetComponent<Animator>();
  // A cue fires on the frame that passes it: 1.0 fires as time_ goes from 0.99 to 1.01.
  for (const auto& cue : _cues)
    if (cue._time > before && cue._time <= time_ && a) a->FireTrigger(Animator::ParameterId(cue._trigger));
  // Subtracting keeps the overshoot, 5.02 becoming 0.02, so the cycle does not drift.
  if (time_ >= _period) time_ -= _period;
}

}  // namespace sandbox
