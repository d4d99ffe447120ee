#include "game/input/input_events.h"

#include <glm/geometric.hpp>

#include "game/input/controller_inputs.h"
#include "game/physic/raycast_hits.h"

namespace engine::input {

platform::Vec3 InputInfo::currentPosition() const { return physic::RaycastHits::PointerPosition(); }

float InputInfo::lengthDrag() const { return glm::distance(initPoint, currentPosition()); }

platform::UIRaycaster* InputEvents::s_GraphicRaycaster() {
  if (s_raycasterLife && !s_raycasterLife->alive) return nullptr;
  return s_raycaster;
}

void InputEvents::Initialize(platform::UIRaycaster* graphicRaycaster, bool passThroughUI, float smoothDrag) {
  _click.CleanSubscribes();
  _beginDrag.CleanSubscribes();
  _drag.CleanSubscribes();
  _endDrag.CleanSubscribes();
  s_raycaster = graphicRaycaster;
  s_raycasterLife.reset();
  if (auto* o = dynamic_cast<platform::Object*>(graphicRaycaster)) s_raycasterLife = o->life();
  s_PassThroughUI = passThroughUI;
  s_SmoothDrag = smoothDrag;
  s_IsClickedDown = false;
  s_isClicked = false;
  s_isDragging = false;
  s_DragingData = InputInfo{};
  s_IsInited = true;
}

void InputEvents::Reset() {
  _click.UnsubscribeAll();
  _beginDrag.UnsubscribeAll();
  _drag.UnsubscribeAll();
  _endDrag.UnsubscribeAll();
  s_raycaster = nullptr;
  s_raycasterLife.reset();
  s_PassThroughUI = true;
  s_SmoothDrag = 0;
  s_IsClickedDown = false;
  s_isClicked = false;
  s_isDragging = false;
  s_DragingData = InputInfo{};
  s_IsInited = false;
}

void InputEvents::InvokeClick(InputInfo data) {
  _click.Invoke([&data](IClick* h) { h->OnClick(data); });
}
void InputEvents::InvokeBeginDrag(InputInfo data) {
  _beginDrag.Invoke([&data](IBeginDrag* h) { h->OnBeginDrag(data); });
}
void InputEvents::InvokeDrag(InputInfo data) {
  _drag.Invoke([&data](IDrag* h) { h->OnDrag(data); });
}
void InputEvents::InvokeEndDrag(InputInfo data) {
  _endDrag.Invoke([&data](IEndDrag* h) { h->OnEndDrag(data); });
}

void InputEvents::Update() {
  // With inputs off nothing is recognised, not even the release of an earlier press.
  if (!s_IsInited || !ControllerInputs::s_EnableInputs) return;
  s_isClicked = false;
  if (ControllerInputs::OnMouse(MouseStatue::Down, s_PassThroughUI)) {
    s_IsClickedDown = true;
    OnMouseDown();
    return;
  }
  if (s_IsClickedDown && ControllerInputs::OnMouse(MouseStatue::Up)) {
    s_IsClickedDown = false;
    OnMouseUp();
  } else if (s_IsClickedDown && ControllerInputs::OnMouse(MouseStatue::Idle)) {
    OnMouse();
  }
}

void InputEvents::OnMouseDown() {
  const platform::Vec3 p = physic::RaycastHits::PointerPosition();
  s_DragingData.initPoint = p;
  s_DragingData.lastPosition = p;
  s_isDragging = false;
}

void InputEvents::OnMouse() {
  const platform::Vec3 p = physic::RaycastHits::PointerPosition();
  if (glm::distance(s_DragingData.lastPosition, p) <= s_SmoothDrag) return;
  if (!s_isDragging) {
    InvokeBeginDrag(s_DragingData);
    s_isDragging = true;
  }
  // Still the previous lastPosition, so handlers read the movement since the last drag event.
  InvokeDrag(s_DragingData);
  s_DragingData.lastPosition = p;
}

void InputEvents::OnMouseUp() {
  if (s_isDragging) {
    InvokeEndDrag(s_DragingData);
  } else if (!ControllerInputs::IsRaycastedUI(s_GraphicRaycaster())) {
    s_isClicked = true;
    InvokeClick(s_DragingData);
  }
  s_isDragging = false;
}

}  // namespace engine::input
