/*
 * Answers pointer-button queries for the current frame, reporting nothing while the global input
 * switch is off, and tests whether the pointer is over UI. The UI tests use the raycaster passed
 * in or else the default from Initialize, whose life record is kept beside the pointer so that a
 * destroyed one reads as null.
 */
#include "game/input/controller_inputs.h"

#include "game/physic/raycast_hits.h"
#include "platform/input/input.h"

namespace engine::input {

using platform::Input;
using platform::UIRaycaster;

UIRaycaster* ControllerInputs::s_raycaster = nullptr;
std::shared_ptr<platform::detail::Life> ControllerInputs::s_raycasterLife;

namespace {
// A raycaster that is a scene component reads as missing once destroyed.
bool IsLive(UIRaycaster* r) {
  if (!r) return false;
  if (auto* o = dynamic_cast<platform::Object*>(r)) return o->isAlive();
  return true;
}
}  // namespace

void ControllerInputs::Initialize(UIRaycaster* defaultGraphicRaycaster, bool enableInputs) {
  s_raycaster = defaultGraphicRaycaster;
  // Cleared first because a raycaster that is not an Object sets no new record, and the dead
  // record of an earlier one would then hide it.
  s_raycasterLife.reset();
  if (auto* o = dynamic_cast<platform::Object*>(defaultGraphicRaycaster)) s_raycasterLife = o->life();
  s_EnableInputs = enableInputs;
}

UIRaycaster* ControllerInputs::s_GraphicRaycaster() {
  if (s_raycasterLife && !s_raycasterLife->alive) return nullptr;
  return s_raycaster;
}

void ControllerInputs::Reset() {
  s_raycaster = nullptr;
  s_raycasterLife.reset();
  s_EnableInputs = false;
}

UIRaycaster& ControllerInputs::Resolve(UIRaycaster* graphicRaycaster) {
  if (IsLive(graphicRaycaster)) return *graphicRaycaster;
  if (UIRaycaster* d = s_GraphicRaycaster()) return *d;
  throw platform::ArgumentNullException();
}

// Counts the press frame as held even if GetPointer does not report it yet.
bool ControllerInputs::Held() { return Input::GetPointerDown() || Input::GetPointer(); }

MouseStatue ControllerInputs::GetMouseState() {
  if (!s_EnableInputs) return MouseStatue::Non;
  // The order decides when several states hold at once: a press and release within one frame reads
  // as Down, and Idle is reported only when neither edge occurred.
  if (Input::GetPointerDown()) return MouseStatue::Down;
  if (Input::GetPointerUp()) return MouseStatue::Up;
  if (Input::GetPointer()) return MouseStatue::Idle;
  return MouseStatue::Non;
}

bool ControllerInputs::OnMouse() {
  if (!s_EnableInputs) return false;
  return Held() || Input::GetPointerUp();
}

bool ControllerInputs::OnMouse(MouseStatue mouseType) {
  if (!s_EnableInputs) return false;
  switch (mouseType) {
    case MouseStatue::Idle: return Input::GetPointer();
    case MouseStatue::Down: return Input::GetPointerDown();
    case MouseStatue::Up: return Input::GetPointerUp();
    default: return false;
  }
}

bool ControllerInputs::OnMouse(bool passThroughUI, UIRaycaster* graphicRaycaster) {
  // Resolved before the switch is read, so a call with no raycaster available throws even when
  // inputs are off or passThroughUI is true.
  UIRaycaster& r = Resolve(graphicRaycaster);
  if (!s_EnableInputs) return false;
  if (!(Held() || Input::GetPointerUp())) return false;
  return passThroughUI || !IsRaycastedUI(&r);
}

bool ControllerInputs::OnMouse(MouseStatue mouseType, bool passThroughUI, UIRaycaster* graphicRaycaster) {
  UIRaycaster& r = Resolve(graphicRaycaster);
  // Only an enabled Down gets the UI test. Up and Idle go to the plain query, so a gesture that
  // began on the scene can continue and end over UI. A Down with inputs off also goes there and
  // returns false.
  if (mouseType == MouseStatue::Down && s_EnableInputs) {
    if (!Input::GetPointerDown()) return false;
    return passThroughUI || !IsRaycastedUI(&r);
  }
  return OnMouse(mouseType);
}

bool ControllerInputs::IsRaycastedUI(UIRaycaster* graphicRaycaster) {
  // Does not consult the input switch, so the answer is the same with inputs on or off.
  UIRaycaster& r = Resolve(graphicRaycaster);
  return !physic::RaycastHits::GetRaycastResults(&r).empty();
}

}  // namespace engine::input
