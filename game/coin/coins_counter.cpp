/*
 * Animates a coin label from the total it shows to a new one. UpdateCount picks a step size and
 * starts UpdateEvery on the label; each run waits, adds the step and starts the next run until the
 * target is reached. A negative amount cancels the queued steps and jumps to the total.
 */
#include "game/coin/coins_counter.h"

#include "game/coin/normalization.h"

namespace engine::coin {

CoinsCounter::CoinsCounter(platform::Text* text, int32_t totalCoins, float timeFinished, float deltaTimeUpdate)
    : _text(text), _totalCoins(totalCoins), _timeFinished(timeFinished), _deltaTimeUpdate(deltaTimeUpdate) {}

CoinsCounter::~CoinsCounter() {
  // Steps still queued on the label point at this counter.
  if (_text) _text->StopAllRoutines();
}

void CoinsCounter::Show(int32_t value) {
  if (_text) _text->setText(Normalization::NormalizeScore(static_cast<float>(value), "0.0"));
}

bool CoinsCounter::UpdateCount(int32_t totalCoins, int32_t amount) {
  if (amount < 0) {
    if (_text) _text->StopAllRoutines();
    _totalCoins = totalCoins;
    Show(totalCoins);
    isCounting_ = false;
    return true;
  }
  isCounting_ = true;
  nextTarget = totalCoins;
  const double gap = static_cast<double>(totalCoins) - static_cast<double>(_totalCoins);
  // The added 1 keeps the step above zero when a small gap truncates to nothing. A gap of 100 with
  // 0.5 s steps over 2 s gives 0.5 * 100 / 2 + 1 = 26.
  step = static_cast<int32_t>(static_cast<double>(_deltaTimeUpdate) * gap / static_cast<double>(_timeFinished)) + 1;
  if (_text) _text->StartRoutine(UpdateEvery());
  return true;
}

platform::Routine CoinsCounter::UpdateEvery() {
  co_await platform::Seconds{_deltaTimeUpdate};
  _totalCoins += step;
  if (isCounting_ && _totalCoins < nextTarget) {
    if (_text) _text->StartRoutine(UpdateEvery());
    Show(_totalCoins);
  } else {
    _totalCoins = nextTarget;
    isCounting_ = false;
    Show(nextTarget);
  }
}

}  // namespace engine::coin
