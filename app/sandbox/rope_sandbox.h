#pragma once
// Sandbox pieces that show the rope at work: a capsule running back and forth and a hose-like rope
// from a hydrant to it that grows when stretched and shrinks when slack.
#include <memory>

#include "platform/assets/registry.h"
#include "platform/rope/rope_types.h"

namespace sandbox {

// Runs its object from `_from` to `_to` and back at `_speed`, waiting `_pause` seconds at each end.
class RopeSandboxRunner : public platform::Component {
 public:
  platform::Vec3 _from{0, 1, 0};
  platform::Vec3 _to{8, 1, 0};
  float _speed = 3;
  float _pause = 1;

  void Start() override;
  void Update() override;
  static void Reflect(platform::TypeBuilder<RopeSandboxRunner>& b);

 private:
  bool outbound_ = true;
  float wait_ = 0;
};

// Lays a rope (on this object, with its solver and cursor) from `_start` to `_end`, pins its ends to
// their rope colliders and keeps its rest length near the distance the rope has to cover: it grows
// while stretched and shrinks while bunched up or much longer than the ends' distance.
class RopeSandboxHose : public platform::Component {
 public:
  platform::Ref<platform::Transform> _start;
  platform::Ref<platform::RopeCollider> _startCollider;
  platform::Ref<platform::Transform> _end;
  platform::Ref<platform::RopeCollider> _endCollider;
  float _resolution = 0.2f;
  int32_t _pool = 200;
  float _maxLength = 40;
  float _growSpeed = 8;    // metres per second while stretched
  float _shrinkSpeed = 3;  // metres per second while slack
  float _slack = 1.3f;     // rest length over the ends' distance above which the rope is slack

  bool laid() const { return laid_; }
  float laidLength() const { return minLength_; }

  void Start() override;
  void FixedUpdate() override;
  static void Reflect(platform::TypeBuilder<RopeSandboxHose>& b);

 private:
  platform::Routine Lay();
  std::shared_ptr<platform::RopeBlueprint> blueprint_;
  bool laid_ = false;
  float minLength_ = 0;
};

}  // namespace sandbox
