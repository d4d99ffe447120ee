#pragma once
#include <string>
#include <vector>

#include "game/camera/camera_view.h"
#include "platform/assets/registry.h"

namespace engine::camera {

// The views of the running scene and the current one. A shared asset: scenes register their
// views while their controller is enabled. It holds the views, it does not own them.
class VirtualCamerasManager : public platform::Asset {
 public:
  static void Reflect(platform::TypeBuilder<VirtualCamerasManager>&) {}

  void AddCameraView(CameraView* view);
  void AddCameraView(std::vector<CameraView>& views);
  // The first registered view with this tag, or null.
  CameraView* FindCameraView(const std::string& tag) const;

  // Turns the current view off and the new one on; false (and no view on) when the new one
  // is missing or has no rig, which becomes current all the same.
  bool SwitchTo(const std::string& tag);
  bool SwitchTo(CameraView* view);
  void AddCameraViewAndSwitch(CameraView* view);

  static bool SetFollow(platform::Transform* follow, CameraView* view);
  static bool SetLookAt(platform::Transform* lookAt, CameraView* view);
  bool SetFollow(platform::Transform* follow) { return SetFollow(follow, _currentView); }
  bool SetLookAt(platform::Transform* lookAt) { return SetLookAt(lookAt, _currentView); }
  bool SetFollow(platform::Transform* follow, const std::string& tag) { return SetFollow(follow, FindCameraView(tag)); }
  bool SetLookAt(platform::Transform* lookAt, const std::string& tag) { return SetLookAt(lookAt, FindCameraView(tag)); }

  platform::VirtualCamera* GetVirtualCamera() const;
  CameraView* GetCurrentCameraView() const { return _currentView; }
  const std::vector<CameraView*>& views() const { return _camerasViews; }

  // Forgets the current view and every registered one.
  void Deinitialize();

 private:
  std::vector<CameraView*> _camerasViews;
  CameraView* _currentView = nullptr;
};

}  // namespace engine::camera
