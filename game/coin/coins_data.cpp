#include "game/coin/coins_data.h"

#include <limits>

#include "game/data/object_saver.h"
#include "platform/core/log.h"

namespace engine::coin {

std::string CoinsData::GetKey() { return "Coins." + std::to_string(instanceId()); }

void CoinsData::Initialize() {
  _data = platform::SaveStore::LoadOrRecover(GetKey(), data::ObjectSaver::GetSavingPathFile<Data>(GetKey()), _data);
}

void CoinsData::SaveData() {
  try {
    platform::SaveStore::Save(GetKey(), _data, data::ObjectSaver::GetSavingPathFile<Data>(GetKey()));
  } catch (const platform::SaveError& e) {
    // The total stays in memory; the next change tries again.
    platform::Log::Error(std::string("The coins were not saved: ") + e.what());
  }
}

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
