#pragma once
#include <cstdint>

#include "platform/runtime/component.h"
#include "platform/ui/ui.h"

namespace engine::coin {

// Counts a coin label up to a new total in small timed steps run on the label itself,
// so the count stops with the label.
class CoinsCounter {
 public:
  CoinsCounter(platform::Text* text, int32_t totalCoins, float timeFinished, float deltaTimeUpdate);
  virtual ~CoinsCounter();
  CoinsCounter(const CoinsCounter&) = delete;
  CoinsCounter& operator=(const CoinsCounter&) = delete;

  // `amount` > 0 counts up to `totalCoins`; a negative one shows `totalCoins` at once.
  virtual bool UpdateCount(int32_t totalCoins, int32_t amount);

  bool isCounting() const { return isCounting_; }
  int32_t totalCoins() const { return _totalCoins; }
  int32_t nextTarget = 0;
  int32_t step = 0;

 protected:
  // One counting step.
  virtual platform::Routine UpdateEvery();
  void Show(int32_t value);

  platform::Ref<platform::Text> _text;
  int32_t _totalCoins;
  float _timeFinished;
  float _deltaTimeUpdate;

 private:
  bool isCounting_ = false;
};

}  // namespace engine::coin
