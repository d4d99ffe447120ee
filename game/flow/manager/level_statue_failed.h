#pragma once
#include "game/core/game_statue.h"
#include "game/flow/manager/ilevel_failed.h"

namespace engine {
// Inputs off, then every ILevelFailed listener is told.
class LevelStatueFailed : public core::GameStatue<ILevelFailed> {
 public:
  void Start() override;
};
}  // namespace engine
