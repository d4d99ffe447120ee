/*
 * Gives buttons their action, their feel and their keyboard keys as separate components on one
 * object. ButtonCall and PressFeedback each subscribe to the button's click in Start and
 * unsubscribe in OnDestroy. ButtonKeys ends in the button's own Click, so a key press takes the
 * same route as a tap. Resizing is polled in LateUpdate, apart from the click.
 */
#include "game/ui/buttons.h"

#include "game/senser/game_sounds.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/runtime/scene_object.h"

namespace game::ui {

void ButtonCall::Start() {
  button_ = platform::Ref<platform::Button>(GetComponent<platform::Button>());
  if (auto* b = button_.get()) b->onClick.Add(this, &ButtonCall::Clicked);
}

void ButtonCall::OnDestroy() {
  if (auto* b = button_.get()) b->onClick.Remove(this, &ButtonCall::Clicked);
}

bool ButtonCall::Call() {
  platform::SceneObject* target = _target.get();
  // A button without a target does nothing quietly; a target lacking the operation is logged
  // below.
  if (!target) return false;
  for (platform::Component* c : target->GetComponents<platform::Component>())
    if (c->HasOperation(_operation)) return c->CallOperation(_operation);
  platform::Log::Warning("Button " + sceneObject()->name() + ": no operation " + _operation + " on " + target->name());
  return false;
}

void PressFeedback::Awake() {
  // Taken as the object wakes, before anything (a pop-in) plays with its size.
  rect_ = platform::Ref<platform::UIRect>(GetComponent<platform::UIRect>());
  if (auto* r = rect_.get()) base_ = r->_size;
}

void PressFeedback::Start() {
  button_ = platform::Ref<platform::Button>(GetComponent<platform::Button>());
  if (auto* b = button_.get()) b->onClick.Add(this, &PressFeedback::Clicked);
}

void PressFeedback::OnDestroy() {
  if (auto* b = button_.get()) b->onClick.Remove(this, &PressFeedback::Clicked);
}

void PressFeedback::OnDisable() {
  // LateUpdate does not run while disabled, so a button hidden under a finger would otherwise come
  // back small.
  if (auto* r = rect_.get(); r && shrunk_) r->_size = base_;
  shrunk_ = false;
}

void PressFeedback::LateUpdate() {
  auto* b = button_.get();
  auto* r = rect_.get();
  if (!b || !r) return;
  const bool down = b->isPressed() && b->isInteractable();
  // The size is written only when the press begins or ends, leaving it free for other animations
  // in between.
  if (down == shrunk_) return;
  shrunk_ = down;
  // Scaling from base_ keeps repeated presses from adding up: a width of 200 at 0.95 goes to 190
  // and back to 200.
  r->_size = down ? base_ * _pressedScale : base_;
}

void PressFeedback::Clicked() {
  if (!_sound.empty()) senser::GameSounds::Play(_sound);
}

bool ButtonKeys::Reachable() const {
  auto* b = GetComponent<platform::Button>();
  auto* r = GetComponent<platform::UIRect>();
  if (!b || !r || !b->isActiveAndEnabled() || !b->isInteractable()) return false;
  const auto c = r->ScreenCorners();
  // Midpoint of two opposite corners: (0, 0) and (100, 40) give (50, 20).
  const platform::Vec2 centre = (c[0] + c[2]) * 0.5f;
  std::vector<platform::UIRaycastResult> hits;
  platform::GraphicRaycaster::RaycastAll(centre, hits);
  // The front hit may be a label or icon inside the button, so children count as the button.
  return !hits.empty() && hits.front().object->transform()->IsChildOf(transform());
}

void ButtonKeys::Update() {
  bool pressed = false;
  // Several keys pressed in the same frame still make one click.
  for (const std::string& k : _keys) pressed = pressed || platform::Input::GetKeyDown(k);
  if (pressed && Reachable()) GetComponent<platform::Button>()->Click();
}

}  // namespace game::ui
