/*
 * Declares the contract between a store and its products, and the saved store and product that
 * fulfil it. Products are addressed by their index in the catalogue, and that same index finds
 * their bought flag in the record. Calls go both ways: the store tells products when they are
 * bought, selected or deselected, and products ask the store for their state when initialized or
 * refreshed. Views can listen to one product through handleStateChanged or to the whole store
 * through handleRefresh.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/core/contracts.h"
#include "game/data/saved_data.h"
#include "platform/assets/registry.h"
#include "platform/core/event.h"

namespace engine::store {

// Selected implies owned, so Bought means owned but not in use. Non is what a product holds before
// its first update; GetProductState does not return it.
enum class ProductStatue : int32_t { Non = -1, Selected = 0, Bought = 1, ForBuy = 2 };

// Declared ahead because the two interfaces refer to each other.
class IProduct;

// What a product or a screen may ask of a store; every idProduct is a zero-based catalogue index.
class IStore {
 public:
  virtual ~IStore() = default;
  virtual bool DeselectProduct() = 0;
  virtual bool AllowSelect(int32_t idProduct) = 0;
  virtual bool SelectProduct(int32_t idProduct) = 0;
  virtual bool AllowBuy(int32_t idProduct) = 0;
  virtual bool BuyProduct(int32_t idProduct) = 0;
  virtual int32_t GetTotalProducts() = 0;
  virtual int32_t GetIDSelectedProduct() = 0;
  virtual IProduct* GetProduct(int32_t idProduct) = 0;
  // Throws for an id outside the record instead of returning Non.
  virtual ProductStatue GetProductState(int32_t idProduct) = 0;
};

// The product's side of a purchase or selection. AllowBuy and AllowSelect let it veto what the
// store would permit; in ProductSO the other bool results tell whether the state really changed.
class IProduct {
 public:
  virtual ~IProduct() = default;
  virtual void Initialize(IStore* store, int32_t id) = 0;
  virtual bool AllowBuy() = 0;
  virtual bool Buy() = 0;
  virtual bool Selected() = 0;
  virtual bool AllowSelect() = 0;
  virtual bool Deselect() = 0;
  virtual bool UpdateState() = 0;
};

// A product asset of the store's catalogue.
class Product : public platform::Asset, public IProduct {};

// Which products are bought and which one is selected.
struct StoreData {
  static constexpr const char* kTypeName = "engine.store.StoreData";
  // Index of the selected product, or -1 for none.
  int32_t idSelectedProduct = -1;
  // One flag per catalogue index, so reordering _products would hand saved purchases to other
  // products.
  std::vector<bool> isBoughtProducts;

  static void Reflect(platform::TypeBuilder<StoreData>& b) {
    b.field("idSelectedProduct", &StoreData::idSelectedProduct).field("isBoughtProducts", &StoreData::isBoughtProducts);
  }
};

// The saved catalogue state. Its record is the truth; products mirror it.
class Store : public data::SavedData<StoreData>, public IStore {
 public:
  // Replacing a selection invokes this twice: first the old product with Bought, then the new one
  // with Selected. The product is null if the old slot is empty.
  platform::Event<IProduct*, ProductStatue> handleRefresh;

  Store() : SavedData("Store.") {}
  void Awake() override;
  void LoadData();
  // Makes products read the record again; needed after ResetData, which changes only the record.
  void RefreshProducts();
  void ResetData() override;
  // Editor check: a record that does not match the catalogue is reset.
  void Validate();

  bool DeselectProduct() override;
  bool AllowSelect(int32_t idProduct) override;
  bool SelectProduct(int32_t idProduct) override;
  bool AllowBuy(int32_t idProduct) override;
  bool BuyProduct(int32_t idProduct) override;
  int32_t GetTotalProducts() override { return static_cast<int32_t>(_products.size()); }
  int32_t GetIDSelectedProduct() override { return _data.idSelectedProduct; }
  IProduct* GetProduct(int32_t idProduct) override;
  ProductStatue GetProductState(int32_t idProduct) override;

  static void Reflect(platform::TypeBuilder<Store>& b) {
    b.field("_products", &Store::_products).field("_data", &Store::_data);
  }

  // Authored field; the asset file sets it.
  std::vector<platform::Ref<Product>> _products;

 protected:
  // The file is named after the wallet's record type, as earlier saves of the game are.
  std::string SavePath() override;
  std::string NotSavedMessage() override { return "The store was not saved: "; }
  // Describes a record that cannot be right: -2 is reported, -1 is a normal "none". An id past the
  // end of the catalogue is left to LoadData, which turns it into -1.
  std::string Impossible(const StoreData& d) const override {
    return d.idSelectedProduct < -1 ? "a selected product below -1 (" + std::to_string(d.idSelectedProduct) + ")" : "";
  }

 private:
  void InitializeProducts();
  bool InRange(int32_t idProduct) const;
};

}  // namespace engine::store

namespace game::store {

// The game's product: mirrors its state from the store and tells its view of changes.
class ProductSO : public engine::store::Product {
 public:
  // Invoked after state() already returns the new value.
  platform::Event<engine::store::ProductStatue> handleStateChanged;

  int32_t id() const { return id_; }
  int32_t price() const { return _price; }
  engine::store::IStore* store() const { return store_; }
  engine::store::ProductStatue state() const { return state_; }

  void Initialize(engine::store::IStore* store, int32_t id) override;
  // No veto of its own, so the store's check of ownership decides; the price is not consulted.
  bool AllowBuy() override { return true; }
  // Goes straight to Selected because Store::BuyProduct selects what it buys.
  bool Buy() override { return ChangeState(engine::store::ProductStatue::Selected); }
  bool Selected() override { return ChangeState(engine::store::ProductStatue::Selected); }
  bool AllowSelect() override { return true; }
  // Falls back to Bought, since only an owned product can have been selected.
  bool Deselect() override { return ChangeState(engine::store::ProductStatue::Bought); }
  bool UpdateState() override;

  static void Reflect(platform::TypeBuilder<ProductSO>& b) { b.field("price", &ProductSO::_price); }

 protected:
  // Stores and announces a new state; false when it is the one already held.
  bool ChangeState(engine::store::ProductStatue newState);

  // Authored field.
  int32_t _price = 0;

 private:
  int32_t id_ = 0;
  // Not owned; null until Initialize, and UpdateState throws while it is.
  engine::store::IStore* store_ = nullptr;
  // Differs from every state the store reports, so the first update is always announced.
  engine::store::ProductStatue state_ = engine::store::ProductStatue::Non;
};

}  // namespace game::store

PLATFORM_ENUM_NAMES(engine::store::ProductStatue, {"Non", engine::store::ProductStatue::Non},
                    {"Selected", engine::store::ProductStatue::Selected},
                    {"Bought", engine::store::ProductStatue::Bought},
                    {"ForBuy", engine::store::ProductStatue::ForBuy})
