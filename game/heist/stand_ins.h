#pragma once
#include "platform/assets/registry.h"
#include "platform/runtime/runtime.h"

namespace game::heist {

class CharacterController;
class IBlowable;

// Stands in for the nozzle's flight until the hose comes: when a preparation completes, the
// target starts blowing after a short flight time; once it has blown out, or once the robber is
// back on his feet after a shock, the nozzle is back in his hand.
class NozzleFlightStandIn : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<NozzleFlightStandIn>& b);
  NozzleFlightStandIn();
  NozzleFlightStandIn(const NozzleFlightStandIn& o);

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  platform::Ref<CharacterController> _playerController;
  float _flightTime = 0.3f;

 private:
  void Attach(IBlowable* target);
  void Arrive();
  void TargetBlownOut();
  IBlowable* target_ = nullptr;
  platform::Ref<platform::Component> targetOwner_;
  bool subscribed_ = false;
};

// Stands in for the menu's play button: the first touch, click, key or stick push starts the level.
class StartOnFirstInput : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<StartOnFirstInput>& b) { b.field("_hint", &StartOnFirstInput::_hint); }
  void Update() override;
  // Shown until the level starts ("tap to play").
  platform::Ref<platform::SceneObject> _hint;
};

// Stands in for the win panel's next-level button: once the level is over and `_delay` seconds
// of the cut-scene have played, a new touch, click, key or stick push reloads the main scene,
// which places the level the progress now names.
class NextLevelOnInput : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<NextLevelOnInput>& b) {
    b.field("_delay", &NextLevelOnInput::_delay).field("_hint", &NextLevelOnInput::_hint);
  }
  void Update() override;
  float _delay = 2.5f;
  // Shown once a push moves on.
  platform::Ref<platform::SceneObject> _hint;

 private:
  float waited_ = 0;
  bool wasPushed_ = true;
  bool reloading_ = false;
};

}  // namespace game::heist
