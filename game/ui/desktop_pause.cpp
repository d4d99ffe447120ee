/*
 * Pauses and resumes the game by watching focus and input each frame. Pause and Resume ignore a
 * repeated call, so time, sound and overlay change together once per pause.
 */
#include "game/ui/desktop_pause.h"

#include "game/core/time_manager.h"
#include "game/flow/manager/game_manager.h"
#include "platform/audio/audio.h"
#include "platform/core/application.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/runtime/scene_object.h"

namespace game::ui {

using platform::Input;

void DesktopPause::Start() {
  if (auto* o = _overlay.get()) o->SetActive(false);
  wasFocused_ = platform::Application::isFocused();
}

void DesktopPause::Pause() {
  if (paused_) return;
  paused_ = true;
  pausedFrame_ = platform::Time::frameCount();
  TimeManager::PauseGame();
  // Sounds are stopped, not held; Resume restarts none of them.
  platform::Audio::StopAll();
  if (auto* o = _overlay.get()) o->SetActive(true);
}

void DesktopPause::Resume() {
  if (!paused_) return;
  paused_ = false;
  TimeManager::ContinueGame();
  if (auto* o = _overlay.get()) o->SetActive(false);
}

void DesktopPause::Update() {
  const bool focused = platform::Application::isFocused();
  const bool lostFocus = wasFocused_ && !focused;
  const bool gotFocus = !wasFocused_ && focused;
  // Stored before the early returns, so each focus change is seen in one frame only.
  wasFocused_ = focused;
  if (!paused_) {
    if (GameManager::isPlaying() && (lostFocus || Input::GetKeyDown("escape"))) Pause();
    return;
  }
  // Matters when Pause was called from elsewhere earlier in this frame, as the same press would
  // resume at once.
  if (pausedFrame_ == platform::Time::frameCount()) return;
  bool anyKey = false;
  for (const std::string& k : Input::Capture().keys) anyKey = anyKey || Input::GetKeyDown(k);
  if (gotFocus || Input::GetPointerDown() || Input::GetKeyDown("escape") || anyKey) Resume();
}

// Time would stay stopped if this went away while paused, with no Update left to resume it.
void DesktopPause::OnDisable() { Resume(); }

}  // namespace game::ui
