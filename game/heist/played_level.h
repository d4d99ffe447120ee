#pragma once
#include <cstdint>

#include "platform/core/event.h"
#include "platform/runtime/runtime.h"

namespace game::heist {

// The level being played, as the gameplay sees it: the money banked so far, the progress towards
// all of it, and word of each banking. The level object (game/level/scene) is one; it sums this
// library's cash machines, so it sits above it, and its loader says which level is current.
class PlayedLevel : public platform::Component {
 public:
  // The level being played; null when none is loaded.
  static PlayedLevel* current() { return s_current.get(); }
  // Only the level loader makes a level current.
  static void SetCurrent(PlayedLevel* level) { s_current = platform::Ref<PlayedLevel>(level); }

  virtual int32_t CurrentMoney() const = 0;
  // What must be banked before the level can be left.
  virtual int32_t MinMoney() const = 0;
  // CurrentMoney over all the money of the level; 0 for a level without money.
  virtual float LevelProgress() const = 0;
  // Banks money a collector received, then tells the listeners.
  virtual void CollectMoney(int32_t count) = 0;

  // Raised after each banking with the new CurrentMoney.
  platform::Event<int32_t> OnCollectMoney;

 private:
  static inline platform::Ref<PlayedLevel> s_current;
};

}  // namespace game::heist
