/*
 * Connects a scene's views to the shared manager for as long as the component is enabled. Enabling
 * registers the views and switches to the default one, and disabling clears the manager. The
 * manager keeps the addresses of the elements of _views, so that vector must not grow, shrink or
 * be reassigned in between.
 */
#include "game/camera/controller_virtual_cameras.h"

#include "platform/core/log.h"

namespace engine::camera {

ControllerVirtualCameras::ControllerVirtualCameras() { RegisterOperations(); }

// The copy has its own view objects but refers to the same manager, and it registers its own
// "SwitchTo" operation.
ControllerVirtualCameras::ControllerVirtualCameras(const ControllerVirtualCameras& o)
    : Component(o), _camerasInfo(o._camerasInfo), _defaultSwitch(o._defaultSwitch), _views(o._views) {
  RegisterOperations();
}

void ControllerVirtualCameras::RegisterOperations() {
  RegisterOperation("SwitchTo", &ControllerVirtualCameras::SwitchTo);
}

void ControllerVirtualCameras::OnEnable() { Initialize(); }

void ControllerVirtualCameras::Initialize() {
  // Views must be registered before the switch, which looks the tag up among them; the other way
  // round the default would not be found.
  _camerasInfo->AddCameraView(_views);
  _camerasInfo->SwitchTo(_defaultSwitch);
}

void ControllerVirtualCameras::OnDisable() {
  if (VirtualCamerasManager* m = _camerasInfo.get()) m->Deinitialize();
}

void ControllerVirtualCameras::Validate() {
  for (CameraView& v : _views)
    if (v.isEnable()) v.Off();
  // The first view with the default tag decides, even if it has no rig. This acts on the views
  // directly, so the manager's current view does not change.
  for (CameraView& v : _views)
    if (v.tag() == _defaultSwitch) {
      if (v.isEnable()) v.On();
      return;
    }
  platform::Log::Error("ControllerVirtualCameras: no view is tagged \"" + _defaultSwitch + "\".");
}

void ControllerVirtualCameras::SwitchTo(const std::string& tag) { _camerasInfo->SwitchTo(tag); }

void RegisterCameraTypes() {
  auto& r = platform::TypeRegistry::get();
  r.Struct<CameraView>("CameraView");
  r.Asset<VirtualCamerasManager>("VirtualCamerasManager");
  r.Component<ControllerVirtualCameras>("ControllerVirtualCameras");
}

}  // namespace engine::camera
