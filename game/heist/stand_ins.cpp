#include "game/heist/stand_ins.h"

#include "game/flow/game_manager.h"
#include "platform/input/input.h"
#include "platform/input/joystick.h"

namespace game::heist {

void StartOnFirstInput::Update() {
  if (GameManager::isStarted() || GameManager::isFinished()) {
    if (_hint && _hint->activeSelf()) _hint->SetActive(false);
    return;
  }
  GameManager* gm = GameManager::Instance.get();
  if (!gm) return;
  platform::Joystick* stick = platform::Joystick::instance();
  const bool stickPushed = stick && stick->isDragging();
  if (platform::Input::GetPointerDown() || stickPushed || platform::Input::GetKeyDown("space") ||
      platform::Input::GetKeyDown("return"))
    gm->MakeStarted();
}

}  // namespace game::heist
