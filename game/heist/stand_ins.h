#pragma once
#include "platform/assets/registry.h"
#include "platform/runtime/runtime.h"

namespace game::heist {

// Stands in for the menu's play button: the first touch, click, key or stick push starts the level.
class StartOnFirstInput : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<StartOnFirstInput>& b) { b.field("_hint", &StartOnFirstInput::_hint); }
  void Update() override;
  // Shown until the level starts ("tap to play").
  platform::Ref<platform::SceneObject> _hint;
};

}  // namespace game::heist
