#pragma once
#include <cstdint>
#include <string>

#include "game/data/saved_data.h"
#include "platform/assets/registry.h"
#include "platform/core/event.h"

namespace engine::coin {

// The saved wallet.
struct Data {
  static constexpr const char* kTypeName = "engine.coin.Data";
  int32_t totalCoins = 0;

  static void Reflect(platform::TypeBuilder<Data>& b) { b.field("totalCoins", &Data::totalCoins); }
};

enum class OperationType : int32_t { Add = 0, Minus = 1 };

// What listeners hear after a change: the new total and the positive amount moved.
struct ParametersUpdate {
  int32_t total = 0;
  int32_t amount = 0;
  OperationType operation = OperationType::Add;
};

// The player's coins: every change saves at once, then tells the listeners.
class CoinsData : public data::SavedData<Data> {
 public:
  platform::Event<ParametersUpdate> onUpdate;

  CoinsData() : SavedData("Coins.") {}
  int32_t totalCoins() const { return _data.totalCoins; }
  void ResetData() override { _data.totalCoins = initCoins; }

  // The total stops at the largest 32-bit value; an add that moves nothing is refused.
  virtual bool AddCoins(int32_t amount);
  virtual bool RemoveCoins(int32_t amount);

  static void Reflect(platform::TypeBuilder<CoinsData>& b) {
    b.field("_data", &CoinsData::_data).field("initCoins", &CoinsData::initCoins);
  }

  // Authored fields; the asset file sets them.
  int32_t initCoins = 0;

 protected:
  // The total stays in memory; the next change tries again.
  std::string NotSavedMessage() override { return "The coins were not saved: "; }
  std::string Impossible(const Data& d) const override {
    return d.totalCoins < 0 ? "a wallet total below zero (" + std::to_string(d.totalCoins) + ")" : "";
  }
};

}  // namespace engine::coin
