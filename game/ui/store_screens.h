/*
 * Declares a three-level store window: a market panel keeps a list of tab panels and a current
 * one, a tab keeps its product cards, and a card holds one product and its state. Links run both
 * ways, since a card refers back to its tab and a tab back to the market panel. In each class the
 * members with a leading underscore are registered through Reflect, while those with a trailing
 * underscore are private run-time state, read from outside through the inline accessors.
 */
#pragma once
#include <cstdint>
#include <vector>

#include "game/store/store.h"
#include "game/ui/ipanel.h"
#include "platform/assets/registry.h"
#include "platform/runtime/component.h"
#include "platform/ui/ui.h"

namespace game::store {

// Named ahead of their definitions because a card points to its tab and a tab to its market panel,
// and both of those classes come later in the header.
class MarketViewPanel;
class StoreViewPanel;

// One product card: its look follows its product's state; tapping it selects a bought product.
class ProductView : public platform::Component {
 public:
  // The string is the name the platform registers for the field and is separate from the C++
  // identifier, so renaming a member means deciding about both. storePanel_, product_ and statue_
  // are not registered.
  static void Reflect(platform::TypeBuilder<ProductView>& b) {
    b.field("_selected", &ProductView::_selected)
        .field("_unselected", &ProductView::_unselected)
        .field("_locked", &ProductView::_locked)
        .field("_hover", &ProductView::_hover)
        .field("_currentObject", &ProductView::_currentObject)
        .field("_swatch", &ProductView::_swatch)
        .field("_title", &ProductView::_title)
        .field("_accentSwatch", &ProductView::_accentSwatch)
        .field("_button", &ProductView::_button);
  }
  // The tab and the product are not among the reflected fields, so a card gets them here, after it
  // has been created.
  void Initialize(StoreViewPanel* storePanel, ProductSO* product);
  void OnDestroy() override;
  void SetHover(bool enableHover);
  void MakeSelect();

  StoreViewPanel* storePanel() const { return storePanel_.get(); }
  ProductSO* product() const { return product_.get(); }
  engine::store::ProductStatue statue() const { return statue_; }
  bool hovered() const;

  platform::Ref<platform::SceneObject> _selected, _unselected, _locked, _hover, _currentObject;
  // The card's picture of its product: tinted with its colour, and its name.
  platform::Ref<platform::Image> _swatch;
  platform::Ref<platform::Text> _title;
  // Tinted with the product's second colour (an outfit's stripe).
  platform::Ref<platform::Image> _accentSwatch;
  platform::Ref<platform::Button> _button;

 protected:
  // Protected, so code outside the card can read its state through statue() but cannot set it
  // directly.
  void UpdateStatue(engine::store::ProductStatue statue);

 private:
  platform::Ref<StoreViewPanel> storePanel_;
  platform::Ref<ProductSO> product_;
  // statue() reports Non until a state has been written here.
  engine::store::ProductStatue statue_ = engine::store::ProductStatue::Non;
};

// One tab of the store window: a grid of cards and the random-buy lottery.
class StoreViewPanel : public platform::Component, public IPanel {
 public:
  static void Reflect(platform::TypeBuilder<StoreViewPanel>& b) {
    b.field("_store", &StoreViewPanel::_store)
        .field("_contents", &StoreViewPanel::_contents)
        .field("_headerButton", &StoreViewPanel::_headerButton)
        .field("_productViewTemplate", &StoreViewPanel::_productViewTemplate)
        .field("_randomSteps", &StoreViewPanel::_randomSteps)
        .field("_updateEvery", &StoreViewPanel::_updateEvery)
        .field("_headerOn", &StoreViewPanel::_headerOn);
  }
  void Initialize(MarketViewPanel* marketView, int32_t id);
  void Show() override;
  void Hide() override;
  void RandomBuyProduct();
  void SelectProduct(int32_t idProduct);

  int32_t id() const { return id_; }
  bool isRandoming() const { return isRandoming_; }
  MarketViewPanel* marketView() const { return marketView_.get(); }
  ProductView* productView() const { return productView_.get(); }
  // Hands out the panel's own vector by reference, not a copy, so adding or removing cards while
  // iterating over it invalidates the loop.
  const std::vector<ProductView*>& productsView() const { return productsView_; }
  engine::store::Store* store() const { return _store.get(); }

  platform::Ref<engine::store::Store> _store;
  platform::Ref<platform::Transform> _contents;
  platform::Ref<platform::Button> _headerButton;
  platform::Ref<platform::SceneObject> _productViewTemplate;
  int32_t _randomSteps = 7;
  float _updateEvery = 0.5f;
  // Shown over the header while this tab is on screen.
  platform::Ref<platform::SceneObject> _headerOn;

 protected:
  // Protected: from outside, the buying call that this panel offers is RandomBuyProduct.
  void BuyProduct(ProductView* productView);
  // Returns a new list by value, so changing it leaves productsView_ alone. Its raw pointers must
  // be wrapped in Ref before they can be passed to RandomStep.
  std::vector<ProductView*> GetProductViewForBuy() const;

 private:
  // The list is taken by value because a coroutine outlives the call that starts it; a reference
  // to the caller's vector could dangle after the first suspension. Its Refs let a card be checked
  // again after a wait.
  platform::Routine RandomStep(std::vector<platform::Ref<ProductView>> list, int32_t s);
  int32_t id_ = 0;
  bool isRandoming_ = false;
  platform::Ref<MarketViewPanel> marketView_;
  platform::Ref<ProductView> productView_;
  // Raw pointers, unlike the Refs above: an entry does not clear itself when its card is
  // destroyed, so this list has to be kept in step with the cards.
  std::vector<ProductView*> productsView_;
};

// The store window with its tabs.
class MarketViewPanel : public platform::Component, public IPanel {
 public:
  static void Reflect(platform::TypeBuilder<MarketViewPanel>& b) {
    b.field("_indexDefaultPanel", &MarketViewPanel::_indexDefaultPanel)
        .field("_myPanel", &MarketViewPanel::_myPanel)
        .field("_storesPanels", &MarketViewPanel::_storesPanels)
        .field("_randomBuyButton", &MarketViewPanel::_randomBuyButton);
  }
  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void Show() override;
  void Hide() override;
  void ShowStore(int32_t idPanel);
  void OnClickRandomBuy();

  StoreViewPanel* currentPanelView() const { return currentPanelView_.get(); }
  bool isInited() const { return isInited_; }

  int32_t _indexDefaultPanel = 0;
  platform::Ref<platform::SceneObject> _myPanel;
  std::vector<platform::Ref<StoreViewPanel>> _storesPanels;
  // Greyed while the current tab has nothing to start (a lottery running, nothing left).
  platform::Ref<platform::Button> _randomBuyButton;

 private:
  // Forwards to the virtual Show, so an override in a derived class is still reached.
  void Open() { Show(); }
  void Close() { Hide(); }
  // Starts empty, so currentPanelView() has to be checked for null until a tab has been made
  // current.
  platform::Ref<StoreViewPanel> currentPanelView_;
  bool isInited_ = false;
};

}  // namespace game::store
