#pragma once
#include <string>
#include <vector>

#include "game/camera/virtual_cameras_manager.h"
#include "platform/assets/registry.h"
#include "platform/core/event.h"
#include "platform/runtime/runtime.h"

namespace game::heist {

class LeaveArea;

// Frames the getaway: while the robber stands in an open leave area the camera blends to the
// leave view, placed by that area and looking up the street past the van; stepping out before
// the bar fills blends back to the play view. The views are switched by name through the
// scene's camera views.
class LeaveCamera : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<LeaveCamera>& b);

  void Start() override;
  void OnDestroy() override;

  platform::Ref<engine::camera::VirtualCamerasManager> _camerasInfo;
  std::string _playView = "Play";
  std::string _leaveView = "Leave";

 private:
  struct Watched {
    platform::Ref<LeaveArea> area;
    platform::Event<>::Id start = 0, cancel = 0;
  };
  void ToLeave(LeaveArea& area);
  void ToPlay();
  std::vector<Watched> watched_;
};

}  // namespace game::heist
