/*
 * Runs the shop as three layers: the market holds the store tabs, a tab holds one card per
 * product, and a card shows its product's state. Requests go down to the store by product id, and
 * the result comes back through the product's handleStateChanged, which makes the card switch its
 * picture. The random purchase is a routine on the tab that moves a highlight over the cards and
 * buys the last one. Start must have initialized the tabs before their cards exist.
 */
#include "game/ui/store_screens.h"

#include "game/senser/game_sounds.h"
#include "game/store/skin_product.h"
#include "platform/core/random.h"
#include "platform/runtime/scene_object.h"
#include "platform/runtime/world.h"

namespace game::store {

using engine::store::ProductStatue;

// --- ProductView ---

void ProductView::Initialize(StoreViewPanel* storePanel, ProductSO* product) {
  storePanel_ = platform::Ref<StoreViewPanel>(storePanel);
  product_ = platform::Ref<ProductSO>(product);
  if (auto* skin = dynamic_cast<SkinProduct*>(product)) {
    if (auto* s = _swatch.get()) s->setColor(skin->_color);
    if (auto* s = _accentSwatch.get()) s->setColor(skin->_accent);
    if (auto* t = _title.get()) t->setText(skin->_title);
  }
  if (auto* b = _button.get()) b->onClick.Add(this, &ProductView::MakeSelect);
  // Painted once by hand, because the subscription below reports later changes only.
  UpdateStatue(product->state());
  product->handleStateChanged.Add(this, &ProductView::UpdateStatue);
}

void ProductView::OnDestroy() {
  if (auto* p = product_.get()) p->handleStateChanged.Remove(this, &ProductView::UpdateStatue);
  if (auto* b = _button.get()) b->onClick.Remove(this, &ProductView::MakeSelect);
}

void ProductView::UpdateStatue(ProductStatue statue) {
  // A repeated state changes nothing, so the picture is not switched off and on again.
  if (statue == statue_) return;
  statue_ = statue;
  if (auto* o = _currentObject.get()) o->SetActive(false);
  switch (statue) {
    case ProductStatue::Selected: _currentObject = _selected; break;
    case ProductStatue::ForBuy: _currentObject = _locked; break;
    case ProductStatue::Bought: _currentObject = _unselected; break;
    // Keeps the current object: it was switched off above and comes back on below.
    case ProductStatue::Non: break;
  }
  if (auto* o = _currentObject.get()) o->SetActive(true);
}

void ProductView::SetHover(bool enableHover) {
  if (auto* h = _hover.get()) h->SetActive(enableHover);
}

bool ProductView::hovered() const {
  auto* h = _hover.get();
  return h && h->activeSelf();
}

void ProductView::MakeSelect() {
  // The card does not select itself; it asks its tab by id and waits for the product to report the
  // new state.
  if (auto* panel = storePanel_.get(); panel && product_) panel->SelectProduct(product_->id());
}

// --- StoreViewPanel ---

void StoreViewPanel::Initialize(MarketViewPanel* marketView, int32_t id) {
  // The id is the tab's index in the market's list, which the header button later passes to
  // ShowStore.
  id_ = id;
  marketView_ = platform::Ref<MarketViewPanel>(marketView);
  const int32_t total = _store->GetTotalProducts();
  productsView_.assign(static_cast<size_t>(total), nullptr);
  for (int32_t i = 0; i < total; ++i) {
    platform::SceneObject* card = world()->Instantiate(*_productViewTemplate, _contents.get());
    card->SetActive(true);
    auto* view = card->GetComponent<ProductView>();
    // The slot stays null when the template has no ProductView, so readers of the list check for
    // null.
    productsView_[static_cast<size_t>(i)] = view;
    if (view) view->Initialize(this, dynamic_cast<ProductSO*>(_store->GetProduct(i)));
  }
  if (auto* b = _headerButton.get()) {
    // The handler holds a Ref instead of a raw pointer, so a click does nothing once the panel no
    // longer resolves.
    platform::Ref<StoreViewPanel> self(this);
    b->onClick.Add([self] {
      if (auto* p = self.get())
        if (auto* m = p->marketView()) m->ShowStore(p->id());
    });
  }
  if (auto* contents = _contents.get())
    if (auto* rect = contents->sceneObject()->GetComponent<platform::UIRect>()) platform::UILayout::Rebuild(*rect);
  // Tabs start hidden; the market shows one when it opens.
  Hide();
}

void StoreViewPanel::Show() {
  if (auto* c = _contents.get()) c->sceneObject()->SetActive(true);
  if (auto* h = _headerOn.get()) h->SetActive(true);
}

void StoreViewPanel::Hide() {
  if (auto* c = _contents.get()) c->sceneObject()->SetActive(false);
  if (auto* h = _headerOn.get()) h->SetActive(false);
}

void StoreViewPanel::SelectProduct(int32_t idProduct) { _store->SelectProduct(idProduct); }

void StoreViewPanel::BuyProduct(ProductView* productView) {
  if (!productView || !productView->product()) return;
  const int32_t id = productView->product()->id();
  _store->BuyProduct(id);
  // Selecting follows buying, so the new product is also the one in use.
  _store->SelectProduct(id);
}

std::vector<ProductView*> StoreViewPanel::GetProductViewForBuy() const {
  std::vector<ProductView*> out;
  // Destroyed cards are skipped as well as empty slots, since the list holds raw pointers.
  for (ProductView* v : productsView_)
    if (v && v->isAlive() && v->statue() == ProductStatue::ForBuy) out.push_back(v);
  return out;
}

void StoreViewPanel::RandomBuyProduct() {
  // One draw at a time: a second press while the highlight moves is ignored.
  if (isRandoming_) return;
  std::vector<platform::Ref<ProductView>> list;
  // The candidates are fixed at the press and held as Refs, because the routine uses them over
  // many frames.
  for (ProductView* v : GetProductViewForBuy()) list.emplace_back(v);
  StartRoutine(RandomStep(std::move(list), _randomSteps));
  isRandoming_ = true;
}

platform::Routine StoreViewPanel::RandomStep(std::vector<platform::Ref<ProductView>> list, int32_t s) {
  // One loop stands for the chain of steps: each turn is one wait and one move.
  while (true) {
    co_await platform::Seconds{_updateEvery};
    // The count is tested before it drops, so a start of 2 gives picks at 2, 1 and 0, and the
    // fourth turn buys. The last pick thus stays highlighted for one more wait before it is
    // bought.
    if (s < 0) {
      ProductView* last = productView_.get();
      if (last) last->SetHover(false);
      BuyProduct(last);
      isRandoming_ = false;
      co_return;
    }
    if (list.empty()) co_return;
    s = s - 1;
    if (auto* v = productView_.get()) v->SetHover(false);
    const int32_t pick = platform::Random::Range(0, static_cast<int32_t>(list.size()));
    // The pick is kept in productView_, which the next turn uses to clear the highlight and the
    // final turn uses to buy. The same card can come up twice in a row.
    productView_ = list[static_cast<size_t>(pick)];
    if (auto* v = productView_.get()) {
      v->SetHover(true);
      senser::GameSounds::Play("tap", 0.6f);
    }
  }
}

// --- MarketViewPanel ---

void MarketViewPanel::Awake() {
  RegisterOperation("Show", &MarketViewPanel::Open);
  RegisterOperation("Hide", &MarketViewPanel::Close);
  RegisterOperation("OnClickRandomBuy", &MarketViewPanel::OnClickRandomBuy);
}

void MarketViewPanel::Start() {
  // A second run would create the cards again.
  if (isInited_) return;
  for (size_t i = 0; i < _storesPanels.size(); ++i)
    if (auto* p = _storesPanels[i].get()) p->Initialize(this, static_cast<int32_t>(i));
  isInited_ = true;
}

// Keeps the random buy button usable just while the open tab has something for sale and no draw is
// running. With no tab open, ready stays false and the button is disabled.
void MarketViewPanel::LateUpdate() {
  auto* b = _randomBuyButton.get();
  if (!b) return;
  auto* tab = currentPanelView();
  bool ready = false;
  if (tab && !tab->isRandoming())
    for (ProductView* v : tab->productsView())
      if (v && v->statue() == ProductStatue::ForBuy) ready = true;
  if (b->interactable() != ready) b->setInteractable(ready);
}

void MarketViewPanel::Show() {
  if (auto* o = _myPanel.get()) o->SetActive(true);
  ShowStore(_indexDefaultPanel);
}

void MarketViewPanel::Hide() {
  if (auto* o = _myPanel.get()) o->SetActive(false);
  if (auto* p = currentPanelView()) p->Hide();
  // With no current tab, LateUpdate and OnClickRandomBuy have nothing to act on until the market
  // opens again.
  currentPanelView_.reset();
}

void MarketViewPanel::ShowStore(int32_t idPanel) {
  // The old tab is hidden before the new one is shown, so choosing the open tab again still ends
  // with it visible.
  if (auto* p = currentPanelView()) p->Hide();
  // at() throws std::out_of_range for an id with no tab; a negative id becomes a huge index and
  // throws too.
  currentPanelView_ = _storesPanels.at(static_cast<size_t>(idPanel));
  if (auto* p = currentPanelView()) p->Show();
}

void MarketViewPanel::OnClickRandomBuy() {
  if (auto* p = currentPanelView()) p->RandomBuyProduct();
}

}  // namespace game::store
