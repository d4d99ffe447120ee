#pragma once
#include "game/core/game_statue.h"
#include "game/flow/manager/ilevel_completed.h"

namespace engine {
// Inputs off, then every ILevelCompleted listener is told.
class LevelStatueCompleted : public core::GameStatue<ILevelCompleted> {
 public:
  void Start() override;
};
}  // namespace engine
