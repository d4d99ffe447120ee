/*
 * Adds and removes coins in the saved total, refusing amounts of zero or less; a change is made in
 * memory, saved, then announced to listeners.
 */
#include "game/coin/coins_data.h"

#include <algorithm>
#include <limits>


namespace engine::coin {

bool CoinsData::AddCoins(int32_t amount) {
  if (amount <= 0) return false;
  // In 64 bits: the room left cannot overflow whatever the total.
  const int64_t room = int64_t{std::numeric_limits<int32_t>::max()} - std::max<int64_t>(_data.totalCoins, 0);
  // With 2147483600 coins, adding 100 finds room for 47, so 47 is stored and announced.
  const auto added = static_cast<int32_t>(std::min<int64_t>(amount, room));
  if (added <= 0) return false;
  _data.totalCoins += added;
  SaveData();
  onUpdate.Invoke(ParametersUpdate{_data.totalCoins, added, OperationType::Add});
  return true;
}

bool CoinsData::RemoveCoins(int32_t amount) {
  if (amount <= 0) return false;
  if (_data.totalCoins < amount) return false;
  _data.totalCoins -= amount;
  SaveData();
  onUpdate.Invoke(ParametersUpdate{_data.totalCoins, amount, OperationType::Minus});
  return true;
}

}  // namespace engine::coin
