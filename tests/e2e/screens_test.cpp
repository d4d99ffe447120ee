// The game's screens played by touch, headless: a finger on the menu, the shop with its
// lottery, the settings window, the play panel, and the keys that pause.
#include <gtest/gtest.h>

#include "app/registration.h"
#include "game/flow/manager/game_manager.h"
#include "game/senser/game_sounds.h"
#include "game/senser/senser_info.h"
#include "game/ui/desktop_pause.h"
#include "game/ui/panels.h"
#include "game/ui/settings_view.h"
#include "game/ui/store_screens.h"
#include "platform/core/application.h"
#include "platform/input/input.h"
#include "platform/core/screen.h"
#include "tests/testkit/test_world.h"

using namespace platform;

namespace {

struct ScreensByTouch : ::testing::Test {
  testkit::TempDir data;
  testkit::TestWorld w;
  void SetUp() override {
    app::RegisterAllTypes();
    GameManager::ResetStatics();
    game::senser::GameSounds::Reset();
    Application::setPersistentDataPath(data.path());
    Screen::SetSize(540, 960);
    Input::Reset();
    auto& db = AssetDatabase::get();
    db.Clear();
    db.setRoot(testkit::AssetDir());
    db.InstallSceneBuilder(w.world());
    app::InstallModules(w.world());
    w->LoadScene("Screens");
    ASSERT_TRUE(w->lastLoadError().empty()) << w->lastLoadError();
    w.Step(2);
  }
  void TearDown() override {
    Input::Reset();
    GameManager::ResetStatics();
    Screen::SetSize(Screen::DefaultWidth, Screen::DefaultHeight);
    AssetDatabase::get().Clear();
  }
  // A tap at a point of the 1080 x 1920 layout (y up), on the 540 x 960 screen.
  void Tap(float x, float y) {
    const Vec2 p{x * 0.5f, y * 0.5f};
    for (bool down : {true, true, false, false}) {
      Input::BeginFrame();
      Input::SetPointer(down, p);
      w.Step();
    }
  }
  void Key(const std::string& key) {
    Input::BeginFrame();
    Input::SetKey(key, true);
    w.Step();
    Input::BeginFrame();
    Input::SetKey(key, false);
    w.Step();
  }
  template <class T>
  T* Find() {
    for (T* c : w->FindAll<T>(true)) return c;
    return nullptr;
  }
};

TEST_F(ScreensByTouch, PlayStartsTheLevelAndShowsThePlayPanel) {
  auto* canvas = Find<game::ui::MainCanvasManager>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->activatePanel(), canvas->_menuPanel.get());
  Tap(540, 960 - 430);
  EXPECT_TRUE(GameManager::isPlaying());
  EXPECT_EQ(canvas->activatePanel(), canvas->_playPanel.get());
  EXPECT_FALSE(canvas->_menuPanel->sceneObject()->activeSelf());
  // Esc pauses the level, a tap goes on.
  auto* pause = Find<game::ui::DesktopPause>();
  Key("escape");
  EXPECT_TRUE(pause->isPaused());
  EXPECT_EQ(Time::timeScale(), 0);
  Tap(540, 960);
  EXPECT_FALSE(pause->isPaused());
  EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(ScreensByTouch, TheShopOpensOnOutfitsSwitchesTabsAndRunsItsLottery) {
  auto* market = Find<game::store::MarketViewPanel>();
  Tap(540 - 230, 960 - 650);
  ASSERT_NE(market->currentPanelView(), nullptr);
  EXPECT_EQ(market->currentPanelView()->id(), 0);
  // The hoses header, then back to outfits.
  const float cardTop = 960 - 20 + 1560 / 2.f;
  Tap(540 + 210, cardTop - 250);
  EXPECT_EQ(market->currentPanelView()->id(), 1);
  Tap(540 - 210, cardTop - 250);
  EXPECT_EQ(market->currentPanelView()->id(), 0);
  // Random buy: one more outfit bought and worn after four and a half seconds.
  engine::store::Store* store = market->currentPanelView()->store();
  Tap(540, 960 - 20 - 620);
  EXPECT_TRUE(market->currentPanelView()->isRandoming());
  w.StepSeconds(4.6f);
  EXPECT_FALSE(market->currentPanelView()->isRandoming());
  int bought = 0;
  for (bool b : store->data().isBoughtProducts) bought += b ? 1 : 0;
  EXPECT_EQ(bought, 2);
  EXPECT_NE(store->GetIDSelectedProduct(), 0);
  // The first outfit's card selects it again.
  const float gridTop = 960 - 20 + 10 + 450;
  Tap(540 - 310, gridTop - 200);
  EXPECT_EQ(store->GetIDSelectedProduct(), 0);
  Tap(540 + 500 - 20, cardTop - 20);
  EXPECT_EQ(market->currentPanelView(), nullptr);
}

TEST_F(ScreensByTouch, NextOnTheWinPanelReloadsTheSceneAtTheNextLevel) {
  auto* canvas = Find<game::ui::MainCanvasManager>();
  const int32_t before = GameManager::Instance->levelsData()->playerLevel();
  Tap(540, 960 - 430);
  GameManager::Instance->MakeCompleted();
  w.StepSeconds(2 + 0.1f + 1.2f);
  EXPECT_EQ(canvas->activatePanel(), canvas->_winPanel.get());
  // NEXT, at the bottom of the win card.
  Tap(540, 960 + 40 - 330);
  auto* fresh = Find<game::ui::MainCanvasManager>();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, canvas);
  EXPECT_EQ(fresh->activatePanel(), fresh->_menuPanel.get());
  EXPECT_FALSE(GameManager::isStarted());
  EXPECT_EQ(GameManager::Instance->levelsData()->playerLevel(), before + 1);
  // And the new menu plays on.
  Tap(540, 960 - 430);
  EXPECT_TRUE(GameManager::isPlaying());
}

TEST_F(ScreensByTouch, KeysWorkTheMenuAndItsWindows) {
  auto* settings = Find<game::ui::SettingsView>();
  auto* market = Find<game::store::MarketViewPanel>();
  Tap(540 + 230, 960 - 650);
  ASSERT_TRUE(settings->isShowed());
  // Return is DONE in the window, not PLAY under it.
  Key("return");
  EXPECT_FALSE(settings->isShowed());
  EXPECT_FALSE(GameManager::isStarted());
  Tap(540 - 230, 960 - 650);
  ASSERT_NE(market->currentPanelView(), nullptr);
  Key("escape");
  EXPECT_EQ(market->currentPanelView(), nullptr);
  Key("space");
  EXPECT_TRUE(GameManager::isPlaying());
}

TEST_F(ScreensByTouch, SettingsSwitchSoundOffAndCloseFromTheBackground) {
  auto* settings = Find<game::ui::SettingsView>();
  Tap(540 + 230, 960 - 650);
  EXPECT_TRUE(settings->isShowed());
  Tap(540, 960 + 90);
  EXPECT_FALSE(settings->_audioInfo->isEnable());
  EXPECT_FALSE(game::senser::GameSounds::Play("tap"));
  Tap(540, 960 - 100);
  EXPECT_FALSE(settings->_vibrationInfo->isEnable());
  Tap(540, 100);
  EXPECT_FALSE(settings->isShowed());
  // Saved for the next run.
  EXPECT_TRUE(std::filesystem::exists(data.path() / "data" / "engine.senser.DataSenser.14230.json"));
}

}  // namespace
