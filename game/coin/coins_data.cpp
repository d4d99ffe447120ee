#include "game/coin/coins_data.h"

#include <limits>


namespace engine::coin {

bool CoinsData::AddCoins(int32_t amount) {
  if (amount <= 0) return false;
  const int32_t room = std::numeric_limits<int32_t>::max() - _data.totalCoins;
  const int32_t added = amount < room ? amount : room;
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
