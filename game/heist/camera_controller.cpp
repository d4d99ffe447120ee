#include "game/heist/camera_controller.h"

#include "game/flow/manager/game_manager.h"

namespace game::heist {

void CameraController::Reflect(platform::TypeBuilder<CameraController>& b) {
  b.field("_virtualCamera", &CameraController::_virtualCamera);
}

void CameraController::OnEnable() { GameManager::OnCompleted.Add(this, &CameraController::Detach); }
void CameraController::OnDisable() { GameManager::OnCompleted.Remove(this, &CameraController::Detach); }

void CameraController::Detach() {
  platform::VirtualCamera* rig = _virtualCamera.get();
  if (!rig) return;
  // A rig without targets sits at its own pose: put it where the camera is looking from now,
  // so the camera stays put instead of jumping to the rig's authored place.
  const platform::Vec3 pos = rig->DesiredPosition();
  rig->transform()->SetPositionAndRotation(pos, rig->DesiredRotation(pos));
  rig->setFollow(nullptr);
  rig->setLookAt(nullptr);
}

}  // namespace game::heist
