/*
 * Finds the selected product as a skin, or null; the id is checked first because Store::GetProduct
 * logs an error for -1.
 */
#include "game/store/skin_product.h"

namespace game::store {

const SkinProduct* SelectedSkin(engine::store::Store* store) {
  if (!store) return nullptr;
  const int32_t id = store->GetIDSelectedProduct();
  if (id < 0 || id >= store->GetTotalProducts()) return nullptr;
  return dynamic_cast<const SkinProduct*>(store->GetProduct(id));
}

}  // namespace game::store
