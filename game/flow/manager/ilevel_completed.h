#pragma once

namespace engine {
// Told when a level is completed.
class ILevelCompleted {
 public:
  virtual ~ILevelCompleted() = default;
  virtual void LevelCompleted() = 0;
};
}  // namespace engine
