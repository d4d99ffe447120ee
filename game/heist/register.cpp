/*
 * Fills the shared type registry with the heist components, each under a string name, and then
 * adds the pause-signal marker to the separate marker registry.
 */
#include "game/heist/register.h"

#include "game/heist/action_loading_bar.h"
#include "game/heist/animation_controller.h"
#include "game/heist/atm.h"
#include "game/heist/camera_controller.h"
#include "game/heist/character_controller.h"
#include "game/heist/leave_area.h"
#include "game/heist/leave_camera.h"
#include "game/heist/money.h"
#include "game/heist/pause_signal_emitter.h"
#include "game/heist/hose.h"
#include "game/heist/hose_point.h"
#include "game/heist/timeline_pauses_manager.h"
#include "platform/curve/curve.h"

namespace game::heist {

void RegisterHeistTypes() {
  platform::RegisterCurveTypes();
  // Bound by reference, so the registrations below land in the shared registry and not in a local
  // copy.
  auto& r = platform::TypeRegistry::get();
  // Each string is passed by hand and equals its class name here. Renaming a class in C++ alone
  // therefore leaves its registered name unchanged.
  r.Component<ActionLoadingBar>("ActionLoadingBar");
  r.Component<PlayerAnimationController>("PlayerAnimationController");
  r.Component<CharacterController>("CharacterController");
  r.Component<CameraController>("CameraController");
  r.Component<ATM>("ATM");
  r.Component<Money>("Money");
  r.Component<MoneyHolder>("MoneyHolder");
  r.Component<MoneyCollector>("MoneyCollector");
  r.Component<CollectArea>("CollectArea");
  r.Component<LeaveArea>("LeaveArea");
  r.Component<LeaveCamera>("LeaveCamera");
  r.Component<Van>("Van");
  r.Component<Reward>("Reward");
  r.Component<TargetPointer>("TargetPointer");
  r.Component<TimelinePausesManager>("TimelinePausesManager");
  r.Component<Hose>("Hose");
  r.Component<HoseInitializer>("HoseInitializer");
  r.Component<LengthIncreaser>("LengthIncreaser");
  r.Component<HosePump>("HosePump");
  r.Component<HosePoint>("HosePoint");
  r.Component<Hydrant>("Hydrant");
  r.Component<CutsceneResumer>("CutsceneResumer");
  // Make serves here only as a test of whether the name is already known. On a later call it
  // yields a result, and the marker kind is not registered a second time.
  if (!platform::MarkerTypes::Make("PauseSignalEmitter"))
    platform::MarkerTypes::Register<PauseSignalEmitter>("PauseSignalEmitter");
}

}  // namespace game::heist
