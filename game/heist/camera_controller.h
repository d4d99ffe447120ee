#pragma once
#include "platform/assets/registry.h"
#include "platform/render/camera.h"
#include "platform/runtime/runtime.h"

namespace game::heist {

// Stops the game camera following the robber once the level is completed.
class CameraController : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<CameraController>& b);

  void OnEnable() override;
  void OnDisable() override;
  void Detach();

  platform::Ref<platform::VirtualCamera> _virtualCamera;
};

}  // namespace game::heist
