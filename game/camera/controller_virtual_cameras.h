#pragma once
#include <string>
#include <vector>

#include "game/camera/camera_view.h"
#include "game/camera/virtual_cameras_manager.h"
#include "game/core/contracts.h"
#include "platform/runtime/component.h"

namespace engine::camera {

// Registers this scene's views with the shared manager while enabled and starts on the
// default view. Switch views by name through the manager, or through the operations
// "SwitchTo" (a tag) of this component from authored events.
class ControllerVirtualCameras : public platform::Component, public core::IValidate {
 public:
  static void Reflect(platform::TypeBuilder<ControllerVirtualCameras>& b) {
    b.field("_camerasInfo", &ControllerVirtualCameras::_camerasInfo)
        .field("_defaultSwitch", &ControllerVirtualCameras::_defaultSwitch)
        .field("_views", &ControllerVirtualCameras::_views);
  }
  ControllerVirtualCameras();
  ControllerVirtualCameras(const ControllerVirtualCameras& o);

  void OnEnable() override;
  void OnDisable() override;
  void Initialize();
  // Scene-editor tool: every view off, then the default one on.
  void Validate() override;
  // For authored events and buttons: the manager's switch by tag.
  void SwitchTo(const std::string& tag);

  platform::Ref<VirtualCamerasManager> _camerasInfo;
  std::string _defaultSwitch = "Default";
  std::vector<CameraView> _views;

 private:
  void RegisterOperations();
};

void RegisterCameraTypes();

}  // namespace engine::camera
