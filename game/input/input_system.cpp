#include "game/input/input_system.h"

#include "game/input/controller_inputs.h"
#include "game/input/input_events.h"
#include "platform/runtime/world.h"

namespace engine::input {

void InputSystem::Awake() {
  if (!_mainGraphicRaycaster) throw platform::NullReferenceException("Graphic Raycaster has null reference.");
  ControllerInputs::Initialize(_mainGraphicRaycaster.get(), _initEnableInput);
  InputEvents::Initialize(_mainGraphicRaycaster.get(), _passThroughUI, _smoothDrag);
}

void InputSystem::Update() { InputEvents::Update(); }

void InputSystem::Validate() {
  if (_mainGraphicRaycaster) return;
  if (platform::World* w = world()) _mainGraphicRaycaster = w->FindFirst<platform::GraphicRaycaster>();
}

void RegisterInputTypes() { platform::TypeRegistry::get().Component<InputSystem>("InputSystem"); }

}  // namespace engine::input
