/*
 * Connects the input code to a scene: waking sets up the pointer queries and the event recognisers
 * with the scene's raycaster, and each update runs both recognisers. It also installs the
 * joystick's press filter and puts the earlier one back on destruction.
 */
#include "game/input/input_system.h"

#include "game/input/controller_inputs.h"
#include "game/input/input_events.h"
#include "platform/core/log.h"
#include "platform/input/joystick.h"
#include "platform/runtime/world.h"

namespace engine::input {

void InputSystem::Awake() {
  if (!_mainGraphicRaycaster) throw platform::NullReferenceException("Graphic Raycaster has null reference.");
  ControllerInputs::Initialize(_mainGraphicRaycaster.get(), _initEnableInput);
  InputEvents::Initialize(_mainGraphicRaycaster.get(), _passThroughUI, _smoothDrag);
  previousFilter_ = platform::Joystick::pressFilter();
  // Records who installed the filter last. If another InputSystem wakes before this one is
  // destroyed, OnDestroy here leaves the newer filter in place.
  s_filterOwner = this;
  if (_passThroughUI) {
    platform::Joystick::SetPressFilter(nullptr);
  } else {
    platform::Joystick::SetPressFilter([](const platform::Vec2& p) { return InputEvents::IsOverUI(p); });
  }
  // Both would hand every press to the buttons: one tap, two clicks.
  if (platform::World* w = world(); w && w->FindFirst<platform::EventSystem>())
    platform::Log::Warning("InputSystem: the scene also has an EventSystem; the UI gets each press twice.");
}

void InputSystem::Update() {
  // The UI goes first, so a handler that changes the input switch already affects the scene
  // gestures of the same frame.
  InputEvents::UpdateUI();
  InputEvents::Update();
}

void InputSystem::OnDestroy() {
  if (s_filterOwner != this) return;
  platform::Joystick::SetPressFilter(previousFilter_);
  s_filterOwner = nullptr;
}

void InputSystem::Validate() {
  // A raycaster that is already assigned is kept; the search only fills an empty field.
  if (_mainGraphicRaycaster) return;
  if (platform::World* w = world()) _mainGraphicRaycaster = w->FindFirst<platform::GraphicRaycaster>();
}

void RegisterInputTypes() { platform::TypeRegistry::get().Component<InputSystem>("InputSystem"); }

}  // namespace engine::input
