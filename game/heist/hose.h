#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "game/flow/coroutine_item.h"
#include "game/heist/blowable.h"
#include "platform/assets/registry.h"
#include "platform/core/event.h"
#include "platform/fx/particles.h"
#include "platform/rope/attachment.h"
#include "platform/rope/blueprint.h"
#include "platform/rope/cursor.h"
#include "platform/rope/proxies.h"
#include "platform/rope/rope.h"
#include "platform/rope/smoother.h"
#include "platform/rope/solver.h"
#include "platform/runtime/runtime.h"

namespace game::heist {

class CharacterController;
class HosePoint;
class HosePump;

// The water hose: laid as a rope from the hydrant to the nozzle in the robber's hand, it grows
// when dragged taut and shrinks when slack, between its laid length and _maxLength; it pumps
// while the nozzle is on a target and rolls up when the level is completed.
class Hose : public platform::Component {
 public:
  enum class ChangeStatus : int32_t { Idle = 0, Increase = 1, Decrease = 2 };

  static void Reflect(platform::TypeBuilder<Hose>& b);
  Hose() = default;
  Hose(const Hose& o);

  static inline platform::Ref<Hose> Instance;

  void Init(platform::Transform* startPoint, platform::RopeCollider* startRopeCollider,
            CharacterController* playerController);
  platform::Routine GenerateBlueprint(platform::Ref<platform::Transform> target);
  void ChangeLength();
  // The length control's decision for a stretch (current / rest length), as ChangeLength takes it.
  void ChangeLengthFor(float stretch);
  // Spare particles the blueprint of a hose laid `laidLength` long needs to reach the longest
  // length the level allows (_maxLength plus the level's length pickups).
  int32_t PoolSizeFor(float laidLength) const;
  void RollUp();
  void OnAttach(IBlowable* blowableObject);
  void OnDetach();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void FixedUpdate() override { ChangeLength(); }

  bool ropeGenerated() const { return _ropeGenerated; }
  float minLength() const { return _minLength; }
  float curLength() const { return _curLength; }
  ChangeStatus changeStatus() const { return _changeStatus; }
  platform::Rope* rope() const { return _rope.get(); }

  // Authored fields.
  platform::Ref<platform::RopeSolver> _solver;
  platform::Ref<HosePoint> _hosePoint;
  float _maxLength = 50;
  float _increaseLength = 2;
  float _decreaseLength = 1;
  float _changeLengthTime = 0.25f;
  float _resolution = 0.1f;
  float _particleMass = 2;
  int32_t _particlePoolSize = 100;
  platform::Ref<platform::Rope> _rope;
  platform::Ref<platform::RopeCursor> _cursor;
  platform::Ref<HosePump> _hosePump;

 private:
  void StartChange(float from, float to);
  float _minLength = 0;
  float _curLength = 0;
  std::shared_ptr<platform::RopeBlueprint> _blueprint;
  std::vector<platform::Ref<platform::ParticleAttachment>> _particleAttachments;
  platform::Ref<CharacterController> _playerController;
  platform::Ref<platform::Transform> _startPoint;
  platform::Ref<platform::RopeCollider> _startRopeCollider;
  std::shared_ptr<CoroutineItem> _changeLengthCor;
  ChangeStatus _changeStatus = ChangeStatus::Idle;
  IBlowable* _blowableObject = nullptr;
  platform::Ref<platform::Component> blowableOwner_;
  bool _ropeGenerated = false;
  bool removed_ = false;
};

// Starts laying the hose when the level's objects start.
class HoseInitializer : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<HoseInitializer>& b);
  void Start() override;

  platform::Ref<platform::Transform> _hoseStartPoint;
  platform::Ref<CharacterController> _playerController;
  platform::Ref<platform::RopeCollider> _hoseStartRopeCollider;
};

// A pickup that announces extra hose length to whoever listens.
class LengthIncreaser : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<LengthIncreaser>& b);
  static inline platform::Event<float> OnIncreased;
  void OnCollisionEnter(const platform::Collision& collision) override;

  int32_t _playerLayer = 0;
  float _length = 1;
};

// Water pulsing along the hose while it pumps: bulges travel along the rope (radius and colour
// per particle) and the jet at the nozzle pulses with the bulge that reaches it.
class HosePump : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<HosePump>& b);
  HosePump() = default;
  HosePump(const HosePump& o);

  bool Activated() const { return _activated; }
  void setActivated(bool value);
  // Every pump from its Awake to its OnDestroy, in any world and active or not: who asks each
  // frame need not walk the scene.
  static const std::vector<HosePump*>& woken();

  void Awake() override;
  void OnDestroy() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  float pumpSpeed = 5;
  float bulgeFrequency = 3;
  float baseThickness = 0.04f;
  float bulgeThickness = 0.06f;
  platform::Color bulgeColor{0, 1, 1, 1};
  platform::Ref<platform::ParticleEffect> waterEmitter;
  float flowSpeedMin = 0.5f;
  float flowSpeedMax = 7;
  float minEmitRate = 100;
  float maxEmitRate = 1000;
  platform::Ref<platform::Rope> rope;
  platform::Ref<platform::RopePathSmoother> smoother;
  float time = 0;

 private:
  void Step(float stepTime);
  void Subscribe(bool on);
  bool _activated = false;
  bool subscribed_ = false;
  // The jet's authored resting rate, taken back when the pump stops: the last pumped step leaves
  // it at full strength, and a jet left so would spray from the robber's hand for the rest of the level.
  float restRate_ = 0;
};

}  // namespace game::heist

PLATFORM_ENUM_NAMES(game::heist::Hose::ChangeStatus, {"Idle", game::heist::Hose::ChangeStatus::Idle},
                    {"Increase", game::heist::Hose::ChangeStatus::Increase},
                    {"Decrease", game::heist::Hose::ChangeStatus::Decrease})
