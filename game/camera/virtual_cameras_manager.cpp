/*
 * Keeps pointers to registered views and tracks which one is current. Tag calls look the view up
 * first and then share the pointer versions, where a failed lookup arrives as null and yields
 * false. Registered views must stay at their addresses until Deinitialize.
 */
#include "game/camera/virtual_cameras_manager.h"

namespace engine::camera {

void VirtualCamerasManager::AddCameraView(CameraView* view) { _camerasViews.push_back(view); }

void VirtualCamerasManager::AddCameraView(std::vector<CameraView>& views) {
  for (CameraView& v : views) _camerasViews.push_back(&v);
}

CameraView* VirtualCamerasManager::FindCameraView(const std::string& tag) const {
  for (CameraView* v : _camerasViews)
    if (v && v->tag() == tag) return v;
  return nullptr;
}

bool VirtualCamerasManager::SwitchTo(const std::string& tag) { return SwitchTo(FindCameraView(tag)); }

bool VirtualCamerasManager::SwitchTo(CameraView* view) {
  // The old view goes off before the new one goes on, so switching to the current view leaves it
  // on; the reverse order would leave it off. An unknown tag turns the old view off and makes the
  // current one null.
  if (_currentView && _currentView->isEnable()) _currentView->Off();
  _currentView = view;
  if (!view || !view->isEnable()) return false;
  view->On();
  return true;
}

void VirtualCamerasManager::AddCameraViewAndSwitch(CameraView* view) {
  AddCameraView(view);
  SwitchTo(view);
}

bool VirtualCamerasManager::SetFollow(platform::Transform* follow, CameraView* view) {
  if (!view || !view->isEnable()) return false;
  view->SetFollow(follow);
  return true;
}

bool VirtualCamerasManager::SetLookAt(platform::Transform* lookAt, CameraView* view) {
  if (!view || !view->isEnable()) return false;
  view->SetLookAt(lookAt);
  return true;
}

platform::VirtualCamera* VirtualCamerasManager::GetVirtualCamera() const {
  return _currentView && _currentView->isEnable() ? _currentView->virtualCamera() : nullptr;
}

void VirtualCamerasManager::Deinitialize() {
  // Only pointers are dropped: a rig that was on stays on.
  _currentView = nullptr;
  _camerasViews.clear();
}

}  // namespace engine::camera
