/*
 * Switches one camera rig by activating or deactivating its scene object, and forwards follow and
 * look-at targets to it. The four forwarding methods use the rig without a check, so callers test
 * isEnable first.
 */
#include "game/camera/camera_view.h"

#include "platform/core/log.h"
#include "platform/runtime/scene_object.h"

namespace engine::camera {

CameraView::CameraView(std::string tag, platform::VirtualCamera* virtualCamera) {
  // Returning before the tag is stored leaves the view untagged too, so a search for the intended
  // tag will not find it.
  if (!virtualCamera) {
    platform::Log::Error("CameraView: the virtualCamera parameter is missing.");
    return;
  }
  _tag = std::move(tag);
  _virtualCamera = virtualCamera;
  Off();
}

void CameraView::On() { _virtualCamera->sceneObject()->SetActive(true); }
void CameraView::Off() { _virtualCamera->sceneObject()->SetActive(false); }
void CameraView::SetFollow(platform::Transform* follow) { _virtualCamera->setFollow(follow); }
void CameraView::SetLookAt(platform::Transform* lookAt) { _virtualCamera->setLookAt(lookAt); }

}  // namespace engine::camera
