#pragma once
#include <vector>

#include "game/flow/manager/game_manager.h"
#include "game/flow/manager/ilevel_completed.h"
#include "game/flow/manager/ilevel_failed.h"
#include "game/ui/game_canvas.h"
#include "game/ui/ipanel.h"
#include "game/ui/levels_progress.h"
#include "platform/assets/registry.h"
#include "platform/runtime/component.h"

namespace game::ui {

// A full-screen panel: showing and hiding switch its object on and off.
class Panel : public platform::Component, public IPanel {
 public:
  void Show() override;
  void Hide() override;
};

// The game's canvas: the menu when the scene starts, play once started, then win or lose
// a little after the outcome.
class MainCanvasManager : public core::ui::GameCanvas, public engine::ILevelCompleted, public engine::ILevelFailed {
 public:
  static void Reflect(platform::TypeBuilder<MainCanvasManager>& b) {
    b.field("_gameManager", &MainCanvasManager::_gameManager)
        .field("_menuPanel", &MainCanvasManager::_menuPanel)
        .field("_playPanel", &MainCanvasManager::_playPanel)
        .field("_losePanel", &MainCanvasManager::_losePanel)
        .field("_winPanel", &MainCanvasManager::_winPanel)
        .field("_timeAndShowWinLosePanel", &MainCanvasManager::_timeAndShowWinLosePanel);
  }
  void Awake() override;
  void OnEnable() override;
  void StartGame();
  void LevelCompleted() override;
  void LevelFailed() override;
  void Next();
  void ReloadScene();

  platform::Ref<GameManager> _gameManager;
  platform::Ref<Panel> _menuPanel, _playPanel, _losePanel, _winPanel;
  float _timeAndShowWinLosePanel = 2;

 private:
  platform::Routine ShowAfterDelay(platform::Ref<Panel> panel);
  void OnStart();
};

// The menu: the start button and the level strip.
class PanelMenu : public Panel {
 public:
  static void Reflect(platform::TypeBuilder<PanelMenu>& b) {
    b.field("_mainCanvasManager", &PanelMenu::_mainCanvasManager).field("_levelsProgress", &PanelMenu::_levelsProgress);
  }
  void Awake() override;
  // Builds the level strip; the menu's object is on from the scene's start.
  void Show() override;
  void StartGame();
  // Editor check: finds the canvas manager up the parents when none is set.
  void Validate() override;

  platform::Ref<MainCanvasManager> _mainCanvasManager;
  platform::Ref<LevelsProgress> _levelsProgress;
};

// The lose panel: retry.
class PanelLose : public Panel {
 public:
  static void Reflect(platform::TypeBuilder<PanelLose>&) {}
  void Awake() override;
  void ReloadScene();
};

// Loads the current scene again, at once.
void ReloadCurrentScene();

}  // namespace game::ui
