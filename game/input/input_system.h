#pragma once
#include <functional>

#include "platform/assets/registry.h"
#include "platform/runtime/component.h"
#include "platform/ui/ui.h"

namespace engine::input {

// Sets the scene's input layer up when created and runs the pointer-gesture recogniser
// every frame. It also hands the pointer to the UI elements of its canvas (the scene needs no
// other event system), and while presses over the UI are kept out (`_passThroughUI` false)
// the on-screen joystick does not start on a press over the UI either.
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
  void OnDestroy() override;
  // Without a raycaster, takes the scene's first one.
  void Validate() override;

  platform::Ref<platform::GraphicRaycaster> _mainGraphicRaycaster;
  bool _initEnableInput = false;
  bool _passThroughUI = true;
  float _smoothDrag = 0;

 private:
  // The joystick's press filter before this one took over, given back at the end.
  std::function<bool(const platform::Vec2&)> previousFilter_;
  // The input system whose filter the joystick uses now.
  static inline const InputSystem* s_filterOwner = nullptr;
};

// Registers the pointer-event components.
void RegisterInputTypes();

}  // namespace engine::input
