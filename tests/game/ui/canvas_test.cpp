// The canvas and its panels: which panel shows when, and in what order.
#include <gtest/gtest.h>

#include "game/flow/manager/level_statue_completed.h"
#include "game/heist/atm.h"
#include "game/ui/buttons.h"
#include "game/ui/levels_progress.h"
#include "platform/input/joystick.h"
#include "platform/core/exceptions.h"
#include "tests/game/ui/screens_fixture.h"

using game::ui::MainCanvasManager;
using game::ui::PanelMenu;
using screens_test::JournalPanel;

namespace {

// Drives the main canvas manager against panels that only write their show and hide calls into one
// shared journal, so order and repetition can be checked as well as the final state. The canvas
// object is built switched off, and nothing on it wakes until Open turns it on and runs a frame.
// Tests therefore finish their wiring first, call Open, usually clear the journal, act, and
// compare the entries that follow. Game state comes from the static GameManager calls, and delays
// are measured on the test world's stepped clock.
class Canvas : public screens_test::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    gm = MakeGameManager();
    managerObj = Inactive("Game Canvas");
    manager = managerObj->AddComponent<MainCanvasManager>();
    // The references must be in place before the canvas is enabled, because its first enable
    // already shows the menu.
    manager->_gameManager = platform::Ref<GameManager>(gm);
    // The menu is on from the start; the other panels wait switched off.
    menu = Panel("Menu", true);
    play = Panel("Play", false);
    win = Panel("Win", false);
    lose = Panel("Lose", false);
    manager->_menuPanel = platform::Ref<game::ui::Panel>(menu);
    manager->_playPanel = platform::Ref<game::ui::Panel>(play);
    manager->_winPanel = platform::Ref<game::ui::Panel>(win);
    manager->_losePanel = platform::Ref<game::ui::Panel>(lose);
  }
  // The active flag is set under a parent that is still switched off, so a panel marked active
  // does not wake here. It becomes live only when Open enables the canvas.
  JournalPanel* Panel(const std::string& name, bool active) {
    platform::SceneObject* o = tw.Create(name, managerObj->transform());
    o->SetActive(active);
    auto* p = o->AddComponent<JournalPanel>();
    p->journal = &journal;
    return p;
  }
  void Open() {
    managerObj->SetActive(true);
    tw.Step();
  }
  GameManager* gm = nullptr;
  platform::SceneObject* managerObj = nullptr;
  MainCanvasManager* manager = nullptr;
  JournalPanel *menu = nullptr, *play = nullptr, *win = nullptr, *lose = nullptr;
  std::vector<std::string> journal;
};

TEST_F(Canvas, FirstEnableHidesNothingAndShowsTheMenu) {
  Open();
  EXPECT_EQ(journal, (std::vector<std::string>{"show Menu"}));
  EXPECT_EQ(manager->activatePanel(), menu);
  EXPECT_FALSE(GameManager::isStarted());
}

TEST_F(Canvas, StartingHidesTheMenuShowsPlayAndStartsTheLevel) {
  Open();
  // Drops the "show Menu" entry written by Open, leaving only what StartGame causes.
  journal.clear();
  manager->StartGame();
  EXPECT_EQ(journal, (std::vector<std::string>{"hide Menu", "show Play"}));
  EXPECT_TRUE(GameManager::isPlaying());
  EXPECT_FALSE(menu->sceneObject()->activeSelf());
  EXPECT_TRUE(play->sceneObject()->activeSelf());
  EXPECT_EQ(manager->activatePanel(), play);
}

// One row per ending: the name becomes the test's suffix, the flag picks MakeCompleted or
// MakeFailed, and the panel is the object name expected after "show ".
struct Outcome {
  const char* name;
  bool completed;
  const char* panel;
};

class CanvasOutcome : public Canvas, public ::testing::WithParamInterface<Outcome> {};

TEST_P(CanvasOutcome, ShowsItsPanelTwoSecondsOfGameTimeLater) {
  Open();
  manager->StartGame();
  tw.Step(10);
  journal.clear();
  if (GetParam().completed)
    gm->MakeCompleted();
  else
    gm->MakeFailed();
  const double at = platform::Time::time();
  // The 300 bounds the wait, so a panel that never switches fails the test instead of hanging it.
  // The assertion is fatal because the timing checks below mean nothing without a switch.
  ASSERT_TRUE(tw.StepUntil([&] { return !journal.empty(); }, 300));
  // The frame that crossed the delay switched: at most one frame after t + 2.
  EXPECT_GE(platform::Time::time() - at, 2.0 - 1e-4);
  // The switch can only be seen at a frame boundary, so the upper bound allows one frame past two
  // seconds; the 1e-4 on both sides absorbs rounding.
  EXPECT_LT(platform::Time::time() - at, 2.0 + tw.frameTime + 1e-4);
  EXPECT_EQ(journal, (std::vector<std::string>{"hide Play", std::string("show ") + GetParam().panel}));
}

INSTANTIATE_TEST_SUITE_P(Cases, CanvasOutcome,
                         ::testing::Values(Outcome{"Completed", true, "Win"}, Outcome{"Failed", false, "Lose"}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Canvas, TheDelayRunsOnGameTimeSoAPausedGameWaits) {
  Open();
  manager->StartGame();
  gm->MakeCompleted();
  journal.clear();
  // Three stepped seconds exceed the two-second delay, so a timer on real time would have fired
  // here. At scale zero none of the delay is used up, which is why 2.1 more seconds are stepped
  // afterwards.
  platform::Time::setTimeScale(0);
  tw.StepSeconds(3);
  EXPECT_TRUE(journal.empty());
  platform::Time::setTimeScale(1);
  tw.StepSeconds(2.1f);
  EXPECT_EQ(journal.back(), "show Win");
}

TEST_F(Canvas, SwitchingToNoPanelRaisesBeforeHidingTheActiveOne) {
  Open();
  journal.clear();
  EXPECT_THROW(manager->SwitchPanel(nullptr), platform::NullReferenceException);
  // An empty journal shows the null was caught before the menu was told to hide, so a failed
  // switch leaves the old panel active and on screen.
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(manager->activatePanel(), menu);
}

TEST_F(Canvas, ShowLastPanelShowsTheActiveOneAgainAndEveryCallIsListed) {
  Open();
  EXPECT_EQ(manager->panelsCount(), 1u);
  // Shows the menu again without hiding it first. The list has 1 entry after Open and 2 after this
  // call; the switch below adds a hide and a show, making 4.
  manager->ShowLastPanel();
  EXPECT_EQ(journal, (std::vector<std::string>{"show Menu", "show Menu"}));
  manager->SwitchPanel(play);
  // The hide of the menu and the show of play are both kept, duplicates included.
  EXPECT_EQ(manager->panelsCount(), 4u);
}

TEST_F(Canvas, ADestroyedActivePanelIsForgotten) {
  Open();
  tw->DestroyImmediate(menu->sceneObject());
  EXPECT_EQ(manager->activatePanel(), nullptr);
  journal.clear();
  manager->SwitchPanel(play);
  // No "hide Menu" comes first: with the active panel destroyed, the switch has nothing to hide
  // and goes straight to showing play.
  EXPECT_EQ(journal, (std::vector<std::string>{"show Play"}));
}

// The real menu panel builds its level strip the first time the canvas shows it.
TEST_F(Canvas, TheMenuBuildsTheLevelStripOnceOnFirstEnable) {
  // The level is set before anything is enabled, since the strip is built from this data on first
  // show.
  progress->_data.playerLevel = 3;
  platform::SceneObject* menuObj = Inactive("Real Menu", managerObj->transform());
  auto* strip = menuObj->AddComponent<game::ui::LevelsProgress>();
  platform::SceneObject* cell = Inactive("Cell");
  cell->AddComponent<game::ui::LevelInfoUI>();
  platform::SceneObject* contents = tw.Create("Cells", menuObj->transform());
  contents->AddComponent<platform::UIRect>();
  strip->_levelsData = platform::Ref<game::level::LevelsData>(progress);
  strip->_levelsImagesTemplate = platform::Ref<platform::SceneObject>(cell);
  strip->_contents = platform::Ref<platform::Transform>(contents->transform());
  auto* realMenu = menuObj->AddComponent<PanelMenu>();
  realMenu->_levelsProgress = platform::Ref<game::ui::LevelsProgress>(strip);
  realMenu->_mainCanvasManager = platform::Ref<MainCanvasManager>(manager);
  // The parent canvas is still off, so this only marks the menu as active; its components wake in
  // Open.
  menuObj->SetActive(true);
  manager->_menuPanel = platform::Ref<game::ui::Panel>(realMenu);
  Open();
  EXPECT_TRUE(strip->isInited());
  EXPECT_EQ(contents->transform()->childCount(), 5u);
  realMenu->Show();
  // Still five cells after a second Show: a strip that rebuilt each time would have added to them.
  EXPECT_EQ(contents->transform()->childCount(), 5u);
  // Its start button goes through the canvas.
  realMenu->StartGame();
  EXPECT_TRUE(GameManager::isPlaying());
  EXPECT_EQ(manager->activatePanel(), play);
}

// The menu's PLAY as a finger taps it: the level starts, and the press that started over the
// button does not pull the joystick, which still takes a press elsewhere.
TEST_F(Canvas, ATapOnPlayStartsTheLevelAndLeavesTheJoystickAlone) {
  // Panel gives its objects no rect, so the menu gets one before the button is placed under it;
  // every object from the canvas down to the button then has a rect.
  menu->sceneObject()->AddComponent<platform::UIRect>();
  platform::Button* playButton = MakeButton("Play Button", menu->transform());
  playButton->GetComponent<platform::UIRect>()->_size = {600, 180};
  auto* call = playButton->sceneObject()->AddComponent<game::ui::ButtonCall>();
  call->_target = platform::Ref<platform::SceneObject>(managerObj);
  // The button reaches the canvas by operation name on the target object, so renaming StartGame on
  // the manager would break this tap.
  call->_operation = "StartGame";
  auto* stick = tw.Create("Joystick")->AddComponent<platform::Joystick>();
  Open();
  journal.clear();
  const platform::Vec2 at = Centre(*playButton);
  bool pulled = false;
  // Press, hold and release, one frame each. The drag flag is gathered over all three frames,
  // because a look after the release alone could miss a pull that had already ended.
  for (bool down : {true, true, false}) {
    platform::Input::BeginFrame();
    platform::Input::SetPointer(down, at);
    tw.Step();
    pulled = pulled || stick->isDragging();
  }
  EXPECT_TRUE(GameManager::isPlaying());
  EXPECT_EQ(journal, (std::vector<std::string>{"hide Menu", "show Play"}));
  EXPECT_FALSE(pulled);
  platform::Input::BeginFrame();
  // A new press away from the button, then a move of 100 pixels while held, which must count as a
  // drag. This proves the stick was live all along and not merely deaf to input.
  platform::Input::SetPointer(true, {270, 100});
  tw.Step();
  platform::Input::BeginFrame();
  platform::Input::SetPointer(true, {270, 200});
  tw.Step();
  EXPECT_TRUE(stick->isDragging());
}

}  // namespace
