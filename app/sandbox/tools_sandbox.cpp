/*
 * Turns pointer drag events into movement of one tagged object while the component is enabled.
 * OnBeginDrag sets dragged_ and probe_ together, OnDrag measures with them, and OnEndDrag or
 * OnDisable clears both. Outside a drag they are empty, so OnDrag and Update return without doing
 * anything.
 */
#include "app/sandbox/tools_sandbox.h"

#include "game/input/input_events.h"
#include "game/physic/raycast_hits.h"
#include "platform/physics/physics.h"

namespace sandbox {

using engine::input::InputEvents;
using engine::input::InputInfo;

void TagDragger::OnEnable() {
  InputEvents::SubscribeBegineDrag(this);
  InputEvents::SubscribeDrag(this);
  InputEvents::SubscribeEndDrag(this);
}

void TagDragger::OnDisable() {
  InputEvents::UnsubscribeBegineDrag(this);
  InputEvents::UnsubscribeDrag(this);
  InputEvents::UnsubscribeEndDrag(this);
  dragged_.reset();
  probe_.reset();
}

void TagDragger::Update() {
  if (dragged_ && probe_) probe_->OnDrawGizmosSelected();
}

void TagDragger::OnBeginDrag(InputInfo data) {
  const platform::Camera* cam = _camera ? _camera.get() : platform::Camera::main();
  if (!cam) return;
  platform::SceneObject* hit =
      engine::physic::RaycastHits::GetColliderHitedRaycast(*cam, data.initPoint, platform::Physics::DefaultRaycastLayers);
  if (!hit || !hit->CompareTag(_tag)) return;
  dragged_ = hit;
  probe_.emplace(cam, engine::physic::NormalAxis::Horizontal, _height);
}

void TagDragger::OnDrag(InputInfo data) {
  platform::SceneObject* o = dragged_.get();
  if (!o || !probe_) return;
  // By the pointer's movement since the last drag event, seen through the camera as it is now:
  // a view that changes under a still finger leaves the object where it is.
  probe_->ThrowRaycast(data.lastPosition);
  // Without a hit on the plane there is no point to measure from, so this event moves nothing.
  if (!probe_->isReached()) return;
  // Kept as a copy because the next cast gives the probe a new point.
  const platform::Vec3 from = probe_->point();
  probe_->ThrowRaycast(data.currentPosition());
  if (!probe_->isReached()) return;
  platform::Vec3 step = probe_->point() - from;
  // The object keeps its own height, whatever the two points say.
  step.y = 0;
  const platform::Vec3 to = o->transform()->position() + step;
  if (auto* rb = o->GetComponent<platform::RigidBody>())
    rb->MovePosition(to);
  else
    o->transform()->setPosition(to);
}

void TagDragger::OnEndDrag(InputInfo) {
  dragged_.reset();
  probe_.reset();
}

void RegisterToolsSandboxTypes() { platform::TypeRegistry::get().Component<TagDragger>("TagDragger"); }

}  // namespace sandbox
