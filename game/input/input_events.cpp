/*
 * Runs two recognisers over the same pointer, each called once per frame after Initialize. Update
 * turns presses on the scene into click and drag events for subscribers and obeys the input
 * switch. UpdateUI sends hover, press, drag and click calls straight to the handler found under
 * the pointer. They keep separate press states but share the raycaster and the s_SmoothDrag
 * threshold. All state is static, so Initialize clears it to keep a gesture from carrying over
 * into the next set-up.
 */
#include "game/input/input_events.h"

#include <glm/geometric.hpp>

#include "game/input/controller_inputs.h"
#include "game/physic/raycast_hits.h"
#include "platform/input/input.h"
#include "platform/runtime/scene_object.h"
#include "platform/ui/ui.h"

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
  ForgetUI();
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
  ForgetUI();
  s_IsInited = false;
}

void InputEvents::InvokeClick(InputInfo data) {
  // Handlers take the data by value, so a change made by one subscriber does not reach the next.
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
  // Holds and releases count only after a press that was accepted. One rejected for being over UI
  // never sets the flag, so the rest of that gesture is ignored.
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
  // Measured from the last drag event, not from the press. With a threshold of 10 and a press at x
  // = 100, x = 108 gives nothing, x = 112 gives begin-drag and drag, and the next drag needs a
  // move of more than 10 from 112. With a threshold of 0, a still pointer sends nothing.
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
  // A gesture ends as either a drag or a click, not both. Without a drag, a release over UI
  // produces no scene event at all.
  if (s_isDragging) {
    InvokeEndDrag(s_DragingData);
  } else if (!ControllerInputs::IsRaycastedUI(s_GraphicRaycaster())) {
    s_isClicked = true;
    InvokeClick(s_DragingData);
  }
  s_isDragging = false;
}

// ---------------- UI elements ----------------

void InputEvents::ForgetUI() {
  // Drops the references without sending exit or up calls to the handlers they named.
  s_uiPressed.reset();
  s_uiPressedTarget = nullptr;
  s_uiHover.reset();
  s_uiHoverTarget = nullptr;
  s_uiPressPoint = platform::Vec3(0);
  s_uiDragging = false;
  s_uiLooked = false;
}

platform::SceneObject* InputEvents::uiPressed() { return Live(s_uiPressed, s_uiPressedTarget) ? s_uiPressed.get() : nullptr; }

bool InputEvents::IsOverUI(const platform::Vec2& p) {
  platform::UIRaycaster* r = s_GraphicRaycaster();
  return r && !physic::RaycastHits::GetRaycastResults(r, platform::Vec3(p, 0)).empty();
}

// Returns the handler that answers at the point and stores its object in the out parameter, or
// null in both when there is none.
platform::UIPointerTarget* InputEvents::UITargetAt(const platform::Vec3& p, platform::SceneObject** object) {
  *object = nullptr;
  platform::UIRaycaster* r = s_GraphicRaycaster();
  if (!r) return nullptr;
  const auto hits = physic::RaycastHits::GetRaycastResults(r, p);
  // Only the front hit is considered. If nothing on its parent chain handles the pointer, elements
  // behind it are not tried.
  if (hits.empty() || !hits.front().object || !hits.front().object->isAlive()) return nullptr;
  // The top-most element takes the pointer; a handler on it or on an object above it, up to
  // its canvas, answers.
  for (platform::Transform* t = hits.front().object->transform(); t; t = t->parent()) {
    for (auto& c : t->sceneObject()->components())
      if (auto* h = dynamic_cast<platform::UIPointerTarget*>(c.get()); h && c->enabled()) {
        *object = t->sceneObject();
        return h;
      }
    // Tested after the components of the same object, so a handler on the canvas itself can still
    // answer.
    if (t->sceneObject()->GetComponent<platform::Canvas>()) break;
  }
  return nullptr;
}

// Found again on its object each frame, so a destroyed handler is never called.
platform::UIPointerTarget* InputEvents::Live(const platform::Ref<platform::SceneObject>& o, platform::UIPointerTarget* t) {
  platform::SceneObject* obj = o.get();
  if (!obj || !t) return nullptr;
  // Compares the address with the handlers now on the object and does not dereference the stored
  // pointer until it has been found.
  for (auto& c : obj->components())
    if (dynamic_cast<platform::UIPointerTarget*>(c.get()) == t) return t;
  return nullptr;
}

void InputEvents::UpdateUI() {
  using platform::Input;
  if (!s_IsInited) return;
  const platform::Vec3 p = physic::RaycastHits::PointerPosition();
  const platform::Vec2 at(p);
  platform::SceneObject* over = nullptr;
  platform::UIPointerTarget* target = nullptr;
  // A still pointer with no press or release over an element that is still shown sees what it saw:
  // the walk over the canvas is kept for frames where the answer can change for the pointer.
  const bool edge = Input::GetPointerDown() || Input::GetPointerUp();
  platform::SceneObject* seen = s_uiHover.get();
  // The hidden-element test matters because an element can vanish under a resting pointer, and
  // what lies beneath must then be looked up.
  if (!edge && s_uiLooked && p == s_uiLookedAt && (!seen || seen->activeInHierarchy())) {
    target = Live(s_uiHover, s_uiHoverTarget);
    over = target ? seen : nullptr;
  } else {
    target = UITargetAt(p, &over);
    s_uiLookedAt = p;
    s_uiLooked = true;
  }
  // Runs before the press handling, so a handler gets its enter before its down. A hovered handler
  // that has since been destroyed comes back as null and gets no exit.
  if (platform::UIPointerTarget* h = Live(s_uiHover, s_uiHoverTarget); h != target) {
    if (h) h->OnUIPointerExit();
    if (target) target->OnUIPointerEnter();
  }
  s_uiHover = platform::Ref<platform::SceneObject>(over);
  s_uiHoverTarget = target;

  if (Input::GetPointerDown()) {
    s_uiPressed.reset();
    s_uiPressedTarget = nullptr;
    s_uiDragging = false;
    // A handler that refuses the pointer is not remembered as pressed, so it gets no down, drag,
    // up or click from this press.
    if (target && target->AcceptsPointer()) {
      s_uiPressed = platform::Ref<platform::SceneObject>(over);
      s_uiPressedTarget = target;
      s_uiPressPoint = p;
      target->OnUIPointerDown(at);
    }
  } else if (Input::GetPointer()) {
    if (platform::UIPointerTarget* t = Live(s_uiPressed, s_uiPressedTarget)) {
      // Measured from the press point, so slow movement adds up. With a threshold of 10, a finger
      // that creeps 4 pixels a frame in one direction becomes a drag on the third frame, at 12.
      if (!s_uiDragging && glm::distance(s_uiPressPoint, p) > s_SmoothDrag) {
        // The finger slides off the press: let the element go now, no click follows.
        s_uiDragging = true;
        t->OnUIPointerUp(at);
      }
      // Also runs in the frame where the drag begins, so the element gets its up and then its
      // first drag call together.
      if (s_uiDragging && t->AcceptsPointer()) t->OnUIPointerDrag(at);
    }
  }
  // The second condition catches a press whose release was not seen here: the pointer is no longer
  // held but a target is still remembered.
  if (Input::GetPointerUp() || (!Input::GetPointer() && s_uiPressedTarget)) {
    // A dragged element already got its up when the drag began, so it is skipped here to avoid a
    // second one.
    if (platform::UIPointerTarget* t = Live(s_uiPressed, s_uiPressedTarget); t && !s_uiDragging) {
      t->OnUIPointerUp(at);
      // Acceptance is asked again after the up call, since that call may have changed it.
      // Releasing over another element gives the up but no click.
      if (target == t && t->AcceptsPointer()) t->OnUIPointerClick(at);
    }
    s_uiPressed.reset();
    s_uiPressedTarget = nullptr;
    s_uiDragging = false;
  }
}

}  // namespace engine::input
