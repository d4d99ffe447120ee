#pragma once
#include <string>

#include "platform/assets/registry.h"
#include "platform/render/camera.h"

namespace engine::camera {

// A name for one camera rig.
class CameraView {
 public:
  static void Reflect(platform::TypeBuilder<CameraView>& b) {
    b.field("_tag", &CameraView::_tag).field("_virtualCamera", &CameraView::_virtualCamera);
  }
  CameraView() = default;
  // Without a rig the view stays empty (an error is logged); with one it starts off.
  CameraView(std::string tag, platform::VirtualCamera* virtualCamera);

  const std::string& tag() const { return _tag; }
  platform::VirtualCamera* virtualCamera() const { return _virtualCamera.get(); }
  // The rig is set and not destroyed.
  bool isEnable() const { return _virtualCamera.get() != nullptr; }

  void On();
  void Off();
  void SetFollow(platform::Transform* follow);
  void SetLookAt(platform::Transform* lookAt);

  std::string _tag;
  platform::Ref<platform::VirtualCamera> _virtualCamera;
};

}  // namespace engine::camera
