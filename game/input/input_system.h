#pragma once
#include "platform/assets/registry.h"
#include "platform/runtime/component.h"
#include "platform/ui/ui.h"

namespace engine::input {

// Sets the scene's input layer up when created and runs the pointer-gesture recogniser
// every frame.
class InputSystem : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<InputSystem>& b) {
    b.field("_mainGraphicRaycaster", &InputSystem::_mainGraphicRaycaster)
        .field("_initEnableInput", &InputSystem::_initEnableInput)
        .field("_passThroughUI", &InputSystem::_passThroughUI)
        .field("_smoothDrag", &InputSystem::_smoothDrag);
  }
  void Awake() override;
  void Update() override;
  // Without a raycaster, takes the scene's first one.
  void Validate() override;

  platform::Ref<platform::GraphicRaycaster> _mainGraphicRaycaster;
  bool _initEnableInput = false;
  bool _passThroughUI = true;
  float _smoothDrag = 0;
};

// Registers the pointer-event components.
void RegisterInputTypes();

}  // namespace engine::input
