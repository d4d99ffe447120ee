#pragma once

namespace engine {
// Told when a level fails.
class ILevelFailed {
 public:
  virtual ~ILevelFailed() = default;
  virtual void LevelFailed() = 0;
};
}  // namespace engine
