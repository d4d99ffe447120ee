/*
 * Enters the records and assets of levels, coins, the store and senser data in the shared type
 * registry, each under a fixed name.
 */
#include "game/level/flow_core_types.h"

#include "game/coin/coins_data.h"
#include "game/level/levels_data.h"
#include "game/senser/senser_info.h"
#include "game/store/store.h"
#include "platform/curve/curve.h"

namespace game {

void RegisterFlowCoreTypes() {
  platform::RegisterCurveTypes();
  auto& r = platform::TypeRegistry::get();
  // This name equals level::Data::kTypeName but is written separately, so the two strings have to
  // change together.
  r.Struct<level::Data>("main.level.Data");
  r.Asset<GameSettings>("GameSettings");
  r.Asset<level::LevelContainer>("LevelContainer");
  r.Asset<level::LevelsData>("LevelsData");
  r.Struct<engine::coin::Data>("engine.coin.Data");
  r.Asset<engine::coin::CoinsData>("CoinsData");
  r.Struct<engine::store::StoreData>("engine.store.StoreData");
  r.Asset<engine::store::Store>("Store");
  r.Asset<game::store::ProductSO>("ProductSO");
  r.Struct<engine::senser::Data>("engine.senser.Data");
  r.Asset<engine::senser::SenserInfo>("SenserInfo");
}

}  // namespace game
