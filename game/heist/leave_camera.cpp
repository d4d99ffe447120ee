#include "game/heist/leave_camera.h"

#include "game/heist/character_controller.h"
#include "game/heist/leave_area.h"
#include "platform/runtime/world.h"

namespace game::heist {

void LeaveCamera::Reflect(platform::TypeBuilder<LeaveCamera>& b) {
  b.field("_camerasInfo", &LeaveCamera::_camerasInfo)
      .field("_playView", &LeaveCamera::_playView)
      .field("_leaveView", &LeaveCamera::_leaveView);
}

void LeaveCamera::Start() {
  // The level is in the scene by now: its loader places it when the scene loads.
  for (LeaveArea* a : world()->FindAll<LeaveArea>()) {
    Watched w;
    w.area = platform::Ref<LeaveArea>(a);
    platform::Ref<LeaveCamera> self(this);
    platform::Ref<LeaveArea> area(a);
    w.start = a->OnStartLeave.Add([self, area] {
      if (LeaveCamera* c = self.get(); c && area) c->ToLeave(*area.get());
    });
    w.cancel = a->OnCancelLeave.Add([self] {
      if (LeaveCamera* c = self.get()) c->ToPlay();
    });
    watched_.push_back(std::move(w));
  }
}

void LeaveCamera::OnDestroy() {
  for (Watched& w : watched_)
    if (LeaveArea* a = w.area.get()) {
      a->OnStartLeave.Remove(w.start);
      a->OnCancelLeave.Remove(w.cancel);
    }
  watched_.clear();
}

void LeaveCamera::ToLeave(LeaveArea& area) {
  engine::camera::VirtualCamerasManager* m = _camerasInfo.get();
  if (!m) return;
  // Placed by the area the robber stands in, looking the way the rig is turned: up the street,
  // where the van drives off above the win panel.
  m->SetFollow(area.transform(), _leaveView);
  m->SwitchTo(_leaveView);
}

void LeaveCamera::ToPlay() {
  // The area also says "cancel" when the robber's collider goes off as he gets into the van;
  // that is no step out, the van leaves in this view.
  for (CharacterController* ch : world()->FindAll<CharacterController>())
    if (ch->isLeaving()) return;
  if (engine::camera::VirtualCamerasManager* m = _camerasInfo.get()) m->SwitchTo(_playView);
}

}  // namespace game::heist
