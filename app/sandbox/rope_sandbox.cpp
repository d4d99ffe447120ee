/*
 * Shows a rope following a moving end. The runner shuttles between two points, while the hose lays
 * its rope once in a routine and then adjusts the rest length on every physics step. The laid_
 * flag joins the two halves of the hose: FixedUpdate stays idle until Lay has generated the rope
 * and pinned it.
 */
#include "app/sandbox/rope_sandbox.h"

#include <algorithm>
#include <limits>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/runtime/scene_object.h"

namespace sandbox {

using namespace platform;

void RopeSandboxRunner::Start() { transform()->setPosition(_from); }

void RopeSandboxRunner::Update() {
  // The frame that uses up the pause does not move; running resumes on the next one.
  if (wait_ > 0) {
    wait_ -= Time::deltaTime();
    return;
  }
  const Vec3 goal = outbound_ ? _to : _from;
  const Vec3 p = MoveTowards(transform()->position(), goal, _speed * Time::deltaTime());
  transform()->setPosition(p);
  if (glm::length(goal - p) < 1e-4f) {
    outbound_ = !outbound_;
    wait_ = _pause;
  }
}

void RopeSandboxRunner::Reflect(TypeBuilder<RopeSandboxRunner>& b) {
  b.field("_from", &RopeSandboxRunner::_from)
      .field("_to", &RopeSandboxRunner::_to)
      .field("_speed", &RopeSandboxRunner::_speed)
      .field("_pause", &RopeSandboxRunner::_pause);
}

void RopeSandboxHose::Start() {
  // With any of the four missing the routine is not started, so laid_ stays false and the length
  // is left alone.
  if (!_start || !_end || !_startCollider || !_endCollider) {
    Log::Warning("RopeSandboxHose on " + sceneObject()->name() + ": its ends and their colliders must be set.");
    return;
  }
  StartRoutine(Lay());
}

Routine RopeSandboxHose::Lay() {
  Rope* rope = GetComponent<Rope>();
  if (!rope) {
    Log::Warning("RopeSandboxHose on " + sceneObject()->name() + " has no rope.");
    co_return;
  }
  // The path is built in this object's local space, so both world positions are converted first.
  const Vec3 start = transform()->InverseTransformPoint(_start->position());
  const Vec3 end = transform()->InverseTransformPoint(_end->position());
  const float distance = glm::length(end - start);
  // Ends at the same spot would divide by zero, so an arbitrary direction is used.
  const Vec3 dir = distance > 0 ? (end - start) / distance : Vec3(1, 0, 0);
  blueprint_ = std::make_shared<RopeBlueprint>(0.1f, _resolution, _pool);
  const struct {
    const char* name;
    float at;
  } points[] = {{"start", 0}, {"start2", 0.1f}, {"end2", 0.9f}, {"end", 1}};
  // The points lie at fractions of the distance: for 8 metres at 0, 0.8, 7.2 and 8.
  for (auto& p : points)
    blueprint_->path().AddControlPoint(start + dir * distance * p.at, Vec3(0), Vec3(0), Vec3(0, 1, 0), 0.1f, 0.1f, 1,
                                       ropefilter::Default, Color(0.85f, 0.2f, 0.15f, 1), p.name);
  blueprint_->path().FlushEvents();
  // The routine is suspended here, so frames may pass before the rope takes its blueprint.
  co_await blueprint_->Generate();
  rope->setRopeBlueprint(blueprint_);
  RopePinBatch pins;
  const float inf = std::numeric_limits<float>::infinity();
  // The first element's first particle and the last element's second are the rope's two ends. Each
  // offset is in its collider's own space, so the pin moves with that collider.
  pins.AddConstraint(rope->elements().front().particle1, _startCollider.get(),
                     _startCollider->transform()->InverseTransformPoint(_start->position()), Quat(1, 0, 0, 0), 0, 0, inf);
  pins.AddConstraint(rope->elements().back().particle2, _endCollider.get(),
                     _endCollider->transform()->InverseTransformPoint(_end->position()), Quat(1, 0, 0, 0), 0, 0, inf);
  rope->pinConstraints().Clear();
  rope->pinConstraints().AddBatch(pins);
  rope->SetPinConstraintsDirty();
  // The laid distance becomes the floor below which shrinking does not go.
  minLength_ = distance;
  laid_ = true;
}

void RopeSandboxHose::FixedUpdate() {
  Rope* rope = GetComponent<Rope>();
  RopeCursor* cursor = GetComponent<RopeCursor>();
  if (!laid_ || !rope || !cursor || rope->restLength() <= 0) return;
  // The check above rules out a rest length of zero or less, which this divides by.
  const float stretch = rope->CalculateLength() / rope->restLength();
  const float rest = rope->restLength();
  const float dt = Time::fixedDeltaTime();
  // A rope lying slack on the ground keeps its length, so much more rope than the ends' distance
  // counts as slack too.
  const float span = glm::length(_end->position() - _start->position());
  // Between 0.98 and 1.02 the length is left alone, which avoids constant small corrections. A
  // rest of 10 stretched to 10.3 grows by 8 * 0.02 = 0.16 in a 0.02 s step; with the ends 10
  // apart, a rest above 13 shrinks even when unstretched.
  if (stretch > 1.02f)
    cursor->ChangeLength(std::min(_maxLength, rest + _growSpeed * dt));
  else if (stretch < 0.98f || rest > _slack * span)
    cursor->ChangeLength(std::max(minLength_, rest - _shrinkSpeed * dt));
}

void RopeSandboxHose::Reflect(TypeBuilder<RopeSandboxHose>& b) {
  b.field("_start", &RopeSandboxHose::_start)
      .field("_startCollider", &RopeSandboxHose::_startCollider)
      .field("_end", &RopeSandboxHose::_end)
      .field("_endCollider", &RopeSandboxHose::_endCollider)
      .field("_resolution", &RopeSandboxHose::_resolution)
      .field("_pool", &RopeSandboxHose::_pool)
      .field("_maxLength", &RopeSandboxHose::_maxLength)
      .field("_growSpeed", &RopeSandboxHose::_growSpeed)
      .field("_shrinkSpeed", &RopeSandboxHose::_shrinkSpeed)
      .field("_slack", &RopeSandboxHose::_slack);
}

}  // namespace sandbox
