/*
 * Moves the game's canvas from panel to panel as the game starts and ends. The menu passes its
 * start request to the canvas manager, which starts the game and then switches to the play panel.
 * The outcome arrives through the two GameStatue subscriptions, and a routine brings up the win or
 * lose panel after a delay. Leaving either outcome goes through one shared reload function.
 */
#include "game/ui/panels.h"

#include "game/level/scene/game_scenes.h"
#include "platform/runtime/scene_object.h"
#include "platform/runtime/world.h"

namespace game::ui {

void Panel::Show() { sceneObject()->SetActive(true); }
void Panel::Hide() { sceneObject()->SetActive(false); }

// --- MainCanvasManager ---

void MainCanvasManager::Awake() {
  RegisterOperation("StartGame", &MainCanvasManager::StartGame);
  RegisterOperation("Next", &MainCanvasManager::Next);
  RegisterOperation("ReloadScene", &MainCanvasManager::ReloadScene);
}

void MainCanvasManager::OnEnable() {
  core::GameStatue<engine::ILevelCompleted>::Subscribe(this);
  core::GameStatue<engine::ILevelFailed>::Subscribe(this);
  ShowLastPanel();
  SwitchPanel(_menuPanel.get());
}

void MainCanvasManager::StartGame() {
  _gameManager->MakeStarted();
  SwitchPanel(_playPanel.get());
}

void MainCanvasManager::LevelCompleted() { StartRoutine(ShowAfterDelay(_winPanel)); }
void MainCanvasManager::LevelFailed() { StartRoutine(ShowAfterDelay(_losePanel)); }

platform::Routine MainCanvasManager::ShowAfterDelay(platform::Ref<Panel> panel) {
  // The panel is a by-value parameter, so the routine keeps its own Ref across the wait and
  // resolves it afterwards.
  co_await platform::Seconds{_timeAndShowWinLosePanel};
  SwitchPanel(panel.get());
}

void MainCanvasManager::Next() { ReloadCurrentScene(); }
void MainCanvasManager::ReloadScene() { ReloadCurrentScene(); }
void MainCanvasManager::OnStart() { SwitchPanel(_playPanel.get()); }

// --- PanelMenu ---

void PanelMenu::Awake() { RegisterOperation("StartGame", &PanelMenu::StartGame); }

// Initialize returns early once the strip is built, so showing the menu again adds no cells.
void PanelMenu::Show() { _levelsProgress->Initialize(); }

void PanelMenu::StartGame() { _mainCanvasManager->StartGame(); }

void PanelMenu::Validate() {
  if (!_mainCanvasManager)
    _mainCanvasManager = platform::Ref<MainCanvasManager>(GetComponentInParent<MainCanvasManager>(true));
}

// --- PanelLose ---

void PanelLose::Awake() { RegisterOperation("ReloadScene", &PanelLose::ReloadScene); }
void PanelLose::ReloadScene() { ReloadCurrentScene(); }

}  // namespace game::ui

namespace game::ui {

void ReloadCurrentScene() { GameScenes::ReloadScene(false); }

}  // namespace game::ui
