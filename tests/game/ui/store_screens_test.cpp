// The store window: tabs, cards that follow their products, and the random-buy lottery.
#include <gtest/gtest.h>

#include <memory>

#include "game/store/skin_product.h"
#include "game/ui/buttons.h"
#include "game/ui/store_screens.h"
#include "platform/core/random.h"
#include "tests/game/ui/screens_fixture.h"

using engine::store::ProductStatue;
using game::store::MarketViewPanel;
using game::store::ProductView;
using game::store::SkinProduct;
using game::store::StoreViewPanel;

namespace {

// On a card's highlight: notes the game time of every switch-on, so that a move onto the
// card already lit still counts.
struct HoverLog : platform::Component {
  // Shared by all cards and by all tests in the process, so SetUp has to clear it.
  static inline std::vector<std::pair<double, const platform::SceneObject*>> ons;
  void OnEnable() override { ons.emplace_back(platform::Time::time(), sceneObject()); }
};

// A catalogue in code: product 0 bought and selected, the others for buy unless told.
struct Catalogue {
  // The store takes id and the products the ids after it, so 16100 with four products uses 16100
  // to 16104. Two catalogues in one test need ranges that do not overlap. At least one product is
  // required, as the default marks entry 0 as bought.
  Catalogue(int id, int count, std::vector<bool> bought = {}) {
    store.setInstanceId(id);
    for (int i = 0; i < count; ++i) {
      auto p = std::make_unique<SkinProduct>();
      p->setInstanceId(id + 1 + i);
      p->_title = "Look " + std::to_string(i);
      // The store gets a plain pointer while products keeps ownership. Moving the unique_ptr
      // afterwards does not move the product, so the pointer stays good.
      store._products.emplace_back(p.get());
      products.push_back(std::move(p));
    }
    if (bought.empty()) {
      bought.assign(static_cast<size_t>(count), false);
      bought[0] = true;
    }
    // Product 0 is selected. The state is in place before Awake runs, so the store starts from it.
    store._data = {0, bought};
    store.Awake();
  }
  engine::store::Store store;
  std::vector<std::unique_ptr<SkinProduct>> products;
};

class Market : public screens_test::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    // A fixed seed makes the lottery draw the same cards on every run.
    platform::Random::InitState(7);
    outfits = std::make_unique<Catalogue>(16100, 4);
    hoses = std::make_unique<Catalogue>(16200, 3);
    // The card template: the four looks as children, switched off.
    platform::SceneObject* card = Inactive("Card");
    auto* face = card->AddComponent<platform::Image>();
    auto* button = card->AddComponent<platform::Button>();
    button->setTargetGraphic(face);
    view = card->AddComponent<ProductView>();
    view->_button = platform::Ref<platform::Button>(button);
    // The order matters: the lookup below finds each look by its position among the card's
    // children.
    for (const char* look : {"Selected", "Owned", "Locked", "Hover"}) {
      platform::SceneObject* o = tw.Create(look, card->transform());
      o->SetActive(false);
    }
    // Maps a name to child 0, 1 or 2, and any other name to 3, the hover look. Labels added to the
    // card later come after these four and do not shift them.
    auto child = [&](const char* n) {
      return platform::Ref<platform::SceneObject>(card->transform()->GetChild(
          n == std::string("Selected") ? 0 : n == std::string("Owned") ? 1 : n == std::string("Locked") ? 2 : 3)->sceneObject());
    };
    view->_selected = child("Selected");
    view->_unselected = child("Owned");
    view->_locked = child("Locked");
    view->_hover = child("Hover");
    // Put on the template, so each card copied from it carries its own log entry point. The
    // template stays inactive and logs nothing itself.
    view->_hover->AddComponent<HoverLog>();
    HoverLog::ons.clear();
    view->_title = platform::Ref<platform::Text>(Label("Title", card->transform()));

    // The window and the market are separate objects: the market is active and running while the
    // window it controls is still closed.
    windowObj = Inactive("Window");
    marketObj = Inactive("Market");
    market = marketObj->AddComponent<MarketViewPanel>();
    market->_myPanel = platform::Ref<platform::SceneObject>(windowObj);
    // Tab, header and catalogue share one index, so headers[1] opens Tab(1), which shows hoses.
    // Grids and headers sit under the window, the tabs under the market.
    for (auto* cat : {outfits.get(), hoses.get()}) {
      platform::SceneObject* grid = tw.Create("Grid", windowObj->transform());
      grid->AddComponent<platform::UIRect>();
      grid->AddComponent<platform::GridLayoutGroup>();
      platform::Button* header = MakeButton("Header", windowObj->transform());
      auto* tab = tw.Create("Tab", marketObj->transform())->AddComponent<StoreViewPanel>();
      tab->_store = platform::Ref<engine::store::Store>(&cat->store);
      tab->_contents = platform::Ref<platform::Transform>(grid->transform());
      tab->_headerButton = platform::Ref<platform::Button>(header);
      tab->_productViewTemplate = platform::Ref<platform::SceneObject>(card);
      market->_storesPanels.emplace_back(tab);
      headers.push_back(header);
    }
    // Everything is wired by now, so this activation and the step build the cards.
    marketObj->SetActive(true);
    tw.Step();
  }
  StoreViewPanel* Tab(int i) const { return market->_storesPanels[static_cast<size_t>(i)].get(); }
  // Looks at the grid's own switch only, so it can be true whether or not the window around it is
  // open.
  bool Shown(int i) const { return Tab(i)->_contents->sceneObject()->activeSelf(); }
  // Returns the first active state look, or null if there is none. Hover is left out because it
  // marks the lottery's current card and can be lit on top of a state look.
  static const platform::SceneObject* LookOn(ProductView* v) {
    for (auto* ref : {&v->_selected, &v->_unselected, &v->_locked})
      if (ref->get() && ref->get()->activeSelf()) return ref->get();
    return nullptr;
  }

  std::unique_ptr<Catalogue> outfits, hoses;
  ProductView* view = nullptr;
  platform::SceneObject *windowObj = nullptr, *marketObj = nullptr;
  MarketViewPanel* market = nullptr;
  std::vector<platform::Button*> headers;
};

TEST_F(Market, BuildsOneHiddenTabOfCardsPerStoreAtStart) {
  EXPECT_TRUE(market->isInited());
  ASSERT_EQ(Tab(0)->productsView().size(), 4u);
  ASSERT_EQ(Tab(1)->productsView().size(), 3u);
  EXPECT_FALSE(Shown(0));
  EXPECT_FALSE(Shown(1));
  for (int t = 0; t < 2; ++t) {
    EXPECT_EQ(Tab(t)->id(), t);
    EXPECT_EQ(Tab(t)->marketView(), market);
    for (size_t i = 0; i < Tab(t)->productsView().size(); ++i) {
      ProductView* v = Tab(t)->productsView()[i];
      EXPECT_EQ(v->storePanel(), Tab(t));
      // A product's id within its store is its index, not the instance id given in the catalogue.
      EXPECT_EQ(v->product()->id(), static_cast<int32_t>(i));
      EXPECT_EQ(v->_title->text(), "Look " + std::to_string(i));
    }
  }
  // Cards show their product's state by one look each.
  ProductView* first = Tab(0)->productsView()[0];
  ProductView* second = Tab(0)->productsView()[1];
  EXPECT_EQ(first->statue(), ProductStatue::Selected);
  EXPECT_EQ(LookOn(first), first->_selected.get());
  EXPECT_EQ(second->statue(), ProductStatue::ForBuy);
  EXPECT_EQ(LookOn(second), second->_locked.get());
}

TEST_F(Market, OpeningShowsTheDefaultTabAndHeadersSwitchTabs) {
  market->Show();
  EXPECT_TRUE(windowObj->activeSelf());
  EXPECT_EQ(market->currentPanelView(), Tab(0));
  EXPECT_TRUE(Shown(0));
  // Leaves the second tab open, so the second Show further down can tell a reset from a remembered
  // tab.
  headers[1]->Click();
  EXPECT_EQ(market->currentPanelView(), Tab(1));
  EXPECT_FALSE(Shown(0));
  EXPECT_TRUE(Shown(1));
  market->Hide();
  EXPECT_FALSE(windowObj->activeSelf());
  EXPECT_EQ(market->currentPanelView(), nullptr);
  EXPECT_FALSE(Shown(1));
  market->Show();
  // Hide cleared the current tab, so opening falls back to the first one instead of returning to
  // the second.
  EXPECT_EQ(market->currentPanelView(), Tab(0));
}

TEST_F(Market, TappingABoughtCardSelectsItAndOthersChangeNothing) {
  engine::store::Store& store = outfits->store;
  store.BuyProduct(2);  // 2 selected, 0 bought
  ProductView* const* cards = Tab(0)->productsView().data();
  EXPECT_EQ(cards[0]->statue(), ProductStatue::Bought);
  EXPECT_EQ(LookOn(cards[0]), cards[0]->_unselected.get());
  // Calls the card directly; the touch test further down covers the way through the input system.
  cards[0]->MakeSelect();
  EXPECT_EQ(store.GetIDSelectedProduct(), 0);
  EXPECT_EQ(cards[0]->statue(), ProductStatue::Selected);
  EXPECT_EQ(cards[2]->statue(), ProductStatue::Bought);
  // Neither call may change the selection: the first product is not owned, and the second is the
  // one selected already.
  cards[1]->MakeSelect();  // for buy
  cards[0]->MakeSelect();  // already selected
  EXPECT_EQ(store.GetIDSelectedProduct(), 0);
  EXPECT_EQ(cards[1]->statue(), ProductStatue::ForBuy);
}

TEST_F(Market, TheLotteryMovesEightTimesOverFourSecondsThenBuysTheLastOne) {
  market->Show();
  const double start = platform::Time::time();
  market->OnClickRandomBuy();
  EXPECT_TRUE(Tab(0)->isRandoming());
  tw.StepSeconds(0.5f);
  // If this press were accepted, extra highlights or a second purchase would upset the counts
  // below.
  market->OnClickRandomBuy();  // a second press while it runs
  ProductView* boughtCard = nullptr;
  // The bound of 360 steps turns a lottery that never ends into a failed check instead of a hang.
  // The card is read on the first step after the run ends.
  for (int f = 0; f < 6 * 60 && !boughtCard; ++f) {
    tw.Step();
    if (!Tab(0)->isRandoming()) boughtCard = Tab(0)->productView();
  }
  const auto& moves = HoverLog::ons;
  const double frame = tw.frameTime + 1e-6;
  // Moves fall at 0.5, 1.0 and so on up to 4.0 seconds, since i runs from 0 to 7. The last card
  // stays lit for another half second, and the purchase comes at 4.5.
  ASSERT_EQ(moves.size(), 8u);
  for (size_t i = 0; i < moves.size(); ++i)
    EXPECT_NEAR(moves[i].first - start, 0.5 * static_cast<double>(i + 1), frame) << i;
  ASSERT_NE(boughtCard, nullptr);
  EXPECT_NEAR(platform::Time::time() - start, 4.5, frame);
  // The card bought must be the one lit last, found by its highlight object.
  EXPECT_EQ(boughtCard->_hover.get(), moves.back().second);
  // Product 0 was owned from the start and so could not be drawn.
  EXPECT_NE(boughtCard, Tab(0)->productsView()[0]);
  EXPECT_EQ(boughtCard->statue(), ProductStatue::Selected);
  EXPECT_FALSE(boughtCard->hovered());
  EXPECT_EQ(Tab(0)->productsView()[0]->statue(), ProductStatue::Bought);
  EXPECT_EQ(outfits->store.GetIDSelectedProduct(), boughtCard->product()->id());
  // Exactly one product more is bought: the second press started nothing.
  int bought = 0;
  for (bool b : outfits->store.data().isBoughtProducts) bought += b ? 1 : 0;
  // Product 0 from the start plus the one just drawn.
  EXPECT_EQ(bought, 2);
  // Once done, the tab takes a new lottery.
  market->OnClickRandomBuy();
  EXPECT_TRUE(Tab(0)->isRandoming());
}

TEST_F(Market, OnlyCardsForBuyAreDrawn) {
  // Everything but product 3 is bought already.
  outfits->store.BuyProduct(1);
  // Product 0 starts out bought, so 3 is the single candidate and the result does not depend on
  // the seed.
  outfits->store.BuyProduct(2);
  market->Show();
  market->OnClickRandomBuy();
  // Just past the 4.5 seconds a lottery takes.
  tw.StepSeconds(4.7f);
  EXPECT_FALSE(Tab(0)->isRandoming());
  EXPECT_EQ(outfits->store.GetIDSelectedProduct(), 3);
}

TEST_F(Market, WithNothingLeftToBuyTheLotteryBuysNothingAndStaysBlocked) {
  for (int i = 1; i < 4; ++i) outfits->store.BuyProduct(i);
  // A copy, so it can be compared with the store's list after the run.
  const auto before = outfits->store.data().isBoughtProducts;
  market->Show();
  market->OnClickRandomBuy();
  tw.StepSeconds(6);
  // The running flag stays up even after six seconds, well beyond a normal run, and it is what
  // keeps further presses blocked.
  EXPECT_TRUE(Tab(0)->isRandoming());
  EXPECT_EQ(outfits->store.data().isBoughtProducts, before);
  // Buying also selects, so the last purchase of the loop is still the selected one.
  EXPECT_EQ(outfits->store.GetIDSelectedProduct(), 3);
}

TEST_F(Market, RandomBuyWithTheWindowClosedDoesNothing) {
  // While the window is closed there is no current tab for the press to go to.
  market->OnClickRandomBuy();
  EXPECT_FALSE(Tab(0)->isRandoming());
  EXPECT_FALSE(Tab(1)->isRandoming());
}

TEST_F(Market, TheRandomButtonIsGreyWhileALotteryRunsOrNothingIsLeft) {
  platform::Button* button = MakeButton("Random");
  market->_randomBuyButton = platform::Ref<platform::Button>(button);
  market->Show();
  // The button's state is checked only after a step, here and below, because the market refreshes
  // it as frames pass.
  tw.Step();
  EXPECT_TRUE(button->interactable());
  market->OnClickRandomBuy();
  tw.Step();
  EXPECT_FALSE(button->interactable());
  tw.StepSeconds(4.6f);
  EXPECT_TRUE(button->interactable());
  // One of these was already bought by the lottery. Buying it again does no harm to the test,
  // which only needs everything to be owned.
  for (int i = 1; i < 4; ++i) outfits->store.BuyProduct(i);
  tw.Step();
  EXPECT_FALSE(button->interactable());
}

// The cards and the random-buy button as a finger meets them, through the input system.
TEST_F(Market, ATapOnABoughtCardSelectsItWhileTapsOnOthersAndDragsChangeNothing) {
  engine::store::Store& store = outfits->store;
  store.BuyProduct(1);
  store.BuyProduct(2);  // 2 selected; 0 and 1 bought; 3 for buy
  market->Show();
  tw.Step();
  const std::vector<ProductView*>& cards = Tab(0)->productsView();
  // Read after the step, when the grid has laid the cards out; earlier positions would send the
  // touches to the wrong place.
  const platform::Vec2 one = Centre(*cards[1]), three = Centre(*cards[3]);
  // It ends where it began, so only the movement in between tells it apart from a tap.
  Touch({one, one + platform::Vec2(0, -40), one});  // a drag that starts on the card
  EXPECT_EQ(store.GetIDSelectedProduct(), 2);
  Touch({three});  // for buy: tapping does not buy
  EXPECT_EQ(store.GetIDSelectedProduct(), 2);
  EXPECT_EQ(cards[3]->statue(), ProductStatue::ForBuy);
  // The same point as the drag, now without movement, so the different outcome comes from the
  // gesture alone.
  Touch({one});
  EXPECT_EQ(store.GetIDSelectedProduct(), 1);
  EXPECT_EQ(cards[1]->statue(), ProductStatue::Selected);
  EXPECT_EQ(cards[2]->statue(), ProductStatue::Bought);
}

TEST_F(Market, ATapOnTheRandomButtonRunsTheLotteryWhichBuysACard) {
  platform::Button* random = MakeButton("Random");
  random->GetComponent<platform::UIRect>()->_position = {0, -700};
  auto* call = random->sceneObject()->AddComponent<game::ui::ButtonCall>();
  call->_target = platform::Ref<platform::SceneObject>(marketObj);
  // The method is named by a string, so renaming it in the market would still compile and only
  // fail when the button is tapped.
  call->_operation = "OnClickRandomBuy";
  market->Show();
  tw.Step();
  Touch({Centre(*random)});
  EXPECT_TRUE(Tab(0)->isRandoming());
  tw.StepSeconds(4.6f);
  EXPECT_FALSE(Tab(0)->isRandoming());
  int bought = 0;
  for (bool b : outfits->store.data().isBoughtProducts) bought += b ? 1 : 0;
  EXPECT_EQ(bought, 2);
  // The drawn card becomes the selected one, so the selection has to leave product 0.
  EXPECT_NE(outfits->store.GetIDSelectedProduct(), 0);
}

}  // namespace
