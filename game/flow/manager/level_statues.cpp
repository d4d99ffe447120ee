/*
 * Switches player input and notifies listeners when a level starts, fails or completes. The input
 * flag is set before the listeners run, so they already see the new state and may override it.
 */
#include "game/flow/manager/level_statue_completed.h"
#include "game/flow/manager/level_statue_failed.h"
#include "game/flow/manager/level_statue_started.h"
#include "game/input/controller_inputs.h"

namespace engine {

using input::ControllerInputs;

void LevelStatueStarted::Start() {
  ControllerInputs::s_EnableInputs = true;
  Invoke([](ILevelStarted* l) { l->LevelStarted(); });
}

void LevelStatueFailed::Start() {
  ControllerInputs::s_EnableInputs = false;
  Invoke([](ILevelFailed* l) { l->LevelFailed(); });
}

void LevelStatueCompleted::Start() {
  ControllerInputs::s_EnableInputs = false;
  Invoke([](ILevelCompleted* l) { l->LevelCompleted(); });
}

}  // namespace engine
