/*
 * Shows the wallet's total on a label, written at once or counted up. Both labels subscribe to the
 * wallet while enabled, and its updates arrive through Changed, which calls the virtual
 * OnUpdateCoins, so the counting label replaces only that step.
 */
#include "game/ui/coin_texts.h"

#include <algorithm>

#include "game/coin/normalization.h"

namespace game::ui::coin {

using engine::coin::OperationType;
using engine::coin::ParametersUpdate;

void TotalCoinsText::OnEnable() {
  auto* wallet = _coinsInfo.get();
  if (!wallet) return;
  if (auto* t = _textTotalCoins.get())
    t->setText(engine::coin::Normalization::NormalizeScore(static_cast<float>(wallet->totalCoins()), "0.0"));
  wallet->onUpdate.Add(this, &TotalCoinsText::Changed);
}

void TotalCoinsText::OnDisable() {
  if (auto* wallet = _coinsInfo.get()) wallet->onUpdate.Remove(this, &TotalCoinsText::Changed);
}

void TotalCoinsText::OnUpdateCoins(ParametersUpdate data) {
  if (auto* t = _textTotalCoins.get()) t->setText(std::to_string(data.total));
}

void TotalCoinsCountText::OnEnable() {
  const int32_t total = _coinsInfo ? _coinsInfo->totalCoins() : 0;
  // Made anew from the current total and before the base class subscribes, so the first update
  // already finds a counter.
  m_Counter = std::make_unique<engine::coin::CoinsCounter>(_textTotalCoins.get(), total, _timeCounting, _smouth);
  TotalCoinsText::OnEnable();
}

void TotalCoinsCountText::Start() { _collectParamID = platform::Animator::ParameterId("collect"); }

void TotalCoinsCountText::Validate() {
  // A counting time of 0 becomes 0.1 and 20 becomes 10.
  _timeCounting = std::clamp(_timeCounting, 0.1f, 10.f);
  _smouth = std::clamp(_smouth, 0.03f, 0.4f);
}

void TotalCoinsCountText::OnUpdateCoins(ParametersUpdate data) {
  if (m_Counter) {
    // The amount carries no sign, so spending 30 of 100 is passed on as total 70 and change -30.
    if (data.operation == OperationType::Minus)
      m_Counter->UpdateCount(data.total, -data.amount);
    else
      m_Counter->UpdateCount(data.total, data.amount);
  }
  // Runs for every wallet update, spending included.
  if (auto* a = _animator.get()) a->FireTrigger(_collectParamID);
  ++collects_;
  if (auto* r = _popTarget.get()) pop_.Play(*this, r, 0.25f, 1.25f);
}

}  // namespace game::ui::coin
