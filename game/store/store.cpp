/*
 * Keeps the record of bought and selected products and has each product copy its state from it.
 * Awake loads and repairs the record, then hands every product its index, at which point the
 * product asks for its state. Selecting and buying check permission, release the old selection,
 * update the record, tell the product, invoke handleRefresh and save, in that order. ProductSO
 * announces a state only when it differs from the one it holds.
 */
#include "game/store/store.h"

#include "game/coin/coins_data.h"
#include "game/data/object_saver.h"
#include "platform/core/log.h"

namespace engine::store {

std::string Store::SavePath() { return data::ObjectSaver::GetSavingPathFile<engine::coin::Data>(GetKey()); }

void Store::Awake() {
  // Has to come first: initializing a product asks for its state, which throws for an index the
  // record does not cover.
  LoadData();
  InitializeProducts();
}

void Store::LoadData() {
  Initialize();
  // A catalogue that grew since the save: new products start for buy, and a selection
  // beyond the list means none, so every product can be asked for its state.
  const size_t n = _products.size();
  // Only grows: 3 saved flags and 5 products give two new false flags, while flags beyond a
  // shorter catalogue stay.
  if (_data.isBoughtProducts.size() < n) _data.isBoughtProducts.resize(n, false);
  if (_data.idSelectedProduct >= static_cast<int32_t>(n)) _data.idSelectedProduct = -1;
}

void Store::InitializeProducts() {
  // Empty slots are skipped but still count, so an id is always the position in _products.
  for (size_t i = 0; i < _products.size(); ++i)
    if (Product* p = _products[i].get()) p->Initialize(this, static_cast<int32_t>(i));
}

void Store::RefreshProducts() {
  for (auto& p : _products)
    if (p) p->UpdateState();
}

void Store::ResetData() {
  if (_products.empty()) return;
  // The first product starts owned and selected: three products give id 0 and flags true, false,
  // false. Products show this only after RefreshProducts.
  _data.idSelectedProduct = 0;
  _data.isBoughtProducts.assign(_products.size(), false);
  _data.isBoughtProducts[0] = true;
}

void Store::Validate() {
  if (_data.isBoughtProducts.size() != _products.size()) ResetData();
}

bool Store::InRange(int32_t idProduct) const {
  const auto n = static_cast<int32_t>(_products.size());
  if (idProduct >= 0 && idProduct < n) return true;
  platform::Log::Error("The id is out of array lenght: ID " + std::to_string(idProduct) +
                       ", Array Lenght: " + std::to_string(n));
  return false;
}

IProduct* Store::GetProduct(int32_t idProduct) {
  if (!InRange(idProduct)) return nullptr;
  return _products[static_cast<size_t>(idProduct)].get();
}

ProductStatue Store::GetProductState(int32_t idProduct) {
  // Selection outranks the bought flag. With id 2 selected and flags true, false, true, product 0
  // is Bought, 1 is ForBuy, 2 is Selected, and 3 throws.
  if (idProduct == _data.idSelectedProduct) return ProductStatue::Selected;
  if (idProduct < 0 || idProduct >= static_cast<int32_t>(_data.isBoughtProducts.size()))
    throw platform::ArgumentOutOfRangeException("idProduct");
  return _data.isBoughtProducts[static_cast<size_t>(idProduct)] ? ProductStatue::Bought : ProductStatue::ForBuy;
}

bool Store::AllowSelect(int32_t idProduct) {
  if (!InRange(idProduct)) return false;
  IProduct* p = _products[static_cast<size_t>(idProduct)].get();
  // An id the record does not cover counts as not bought.
  const bool bought = static_cast<size_t>(idProduct) < _data.isBoughtProducts.size() &&
                      _data.isBoughtProducts[static_cast<size_t>(idProduct)];
  return p && bought && idProduct != _data.idSelectedProduct && p->AllowSelect();
}

bool Store::AllowBuy(int32_t idProduct) {
  if (!InRange(idProduct)) return false;
  IProduct* p = _products[static_cast<size_t>(idProduct)].get();
  const bool bought = static_cast<size_t>(idProduct) < _data.isBoughtProducts.size() &&
                      _data.isBoughtProducts[static_cast<size_t>(idProduct)];
  return p && !bought && p->AllowBuy();
}

// Changes the record in memory without saving; SelectProduct and BuyProduct save once the new
// selection is in place.
bool Store::DeselectProduct() {
  if (_data.idSelectedProduct < 0) return false;
  IProduct* p = _products[static_cast<size_t>(_data.idSelectedProduct)].get();
  if (p) p->Deselect();
  handleRefresh.Invoke(p, ProductStatue::Bought);
  _data.idSelectedProduct = -1;
  return true;
}

bool Store::SelectProduct(int32_t idProduct) {
  // Checked before deselecting, so a refused request leaves the old selection alone.
  if (!AllowSelect(idProduct)) return false;
  DeselectProduct();
  _data.idSelectedProduct = idProduct;
  IProduct* p = _products[static_cast<size_t>(idProduct)].get();
  p->Selected();
  handleRefresh.Invoke(p, ProductStatue::Selected);
  SaveData();
  return true;
}

bool Store::BuyProduct(int32_t idProduct) {
  if (!AllowBuy(idProduct)) return false;
  DeselectProduct();
  // A purchase also selects. The record is written before Buy, so a listener that asks the store
  // during the state change gets the new answer.
  _data.idSelectedProduct = idProduct;
  _data.isBoughtProducts[static_cast<size_t>(idProduct)] = true;
  IProduct* p = _products[static_cast<size_t>(idProduct)].get();
  p->Buy();
  handleRefresh.Invoke(p, ProductStatue::Selected);
  SaveData();
  return true;
}

}  // namespace engine::store

namespace game::store {

using engine::store::ProductStatue;

void ProductSO::Initialize(engine::store::IStore* store, int32_t id) {
  id_ = id;
  store_ = store;
  UpdateState();
}

bool ProductSO::UpdateState() {
  // A product has no state to ask for until Initialize has given it a store.
  if (!store_) throw platform::NullReferenceException("The product " + name() + " has no store.");
  return ChangeState(store_->GetProductState(id_));
}

bool ProductSO::ChangeState(ProductStatue newState) {
  // Refreshing an unchanged product stays silent, so views are not redrawn for nothing.
  if (newState == state_) return false;
  state_ = newState;
  handleStateChanged.Invoke(newState);
  return true;
}

}  // namespace game::store
