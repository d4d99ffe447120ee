#pragma once
#include "platform/assets/registry.h"
#include "platform/runtime/component.h"

namespace game::ui {

// Desktop habits: Esc or the window losing focus pauses the game while a level is played,
// with `_overlay` shown; the next press (pointer or key) or the focus coming back resumes it.
class DesktopPause : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<DesktopPause>& b) { b.field("_overlay", &DesktopPause::_overlay); }
  void Start() override;
  void Update() override;
  void OnDisable() override;
  bool isPaused() const { return paused_; }
  void Pause();
  void Resume();

  platform::Ref<platform::SceneObject> _overlay;

 private:
  bool paused_ = false;
  bool wasFocused_ = true;
  // The press that paused is not also the press that resumes.
  int64_t pausedFrame_ = -1;
};

}  // namespace game::ui
