#pragma once
#include "game/core/game_statue.h"
#include "game/flow/manager/ilevel_started.h"

namespace engine {
// Inputs on, then every ILevelStarted listener is told.
class LevelStatueStarted : public core::GameStatue<ILevelStarted> {
 public:
  void Start() override;
};
}  // namespace engine
