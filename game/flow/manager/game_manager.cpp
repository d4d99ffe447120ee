/*
 * Moves a level through started, failed and completed. Each transition sets a static flag, reports
 * the current level to ProgressEvents and switches to the matching statue; the two endings also
 * turn inputs off and raise their event last. The flags, Instance and the events are static and so
 * outlive a manager, which is why OnInitialize clears the flags.
 */
#include "game/flow/manager/game_manager.h"

#include "game/apps/ads.h"
#include "game/apps/events.h"
#include "game/flow/manager/level_statue_completed.h"
#include "game/flow/manager/level_statue_failed.h"
#include "game/flow/manager/level_statue_started.h"
#include "game/input/controller_inputs.h"
#include "platform/runtime/world.h"

using engine::input::ControllerInputs;

GameManager::GameManager()
    : _startStatue(std::make_shared<engine::LevelStatueStarted>()),
      _failedStatue(std::make_shared<engine::LevelStatueFailed>()),
      _completedStatue(std::make_shared<engine::LevelStatueCompleted>()) {}

// A copy (a scene object copied from a template) gets statues of its own.
GameManager::GameManager(const GameManager& other)
    : core::CoreManager(other),
      _levelsData(other._levelsData),
      _startStatue(std::make_shared<engine::LevelStatueStarted>()),
      _failedStatue(std::make_shared<engine::LevelStatueFailed>()),
      _completedStatue(std::make_shared<engine::LevelStatueCompleted>()) {}

void GameManager::Awake() {
  core::CoreManager::Awake();
  GameManager* live = Instance.get();
  if (live && live != this) {
    // Only the component goes; the object may carry other things.
    if (platform::World* w = world()) w->Destroy(this);
    return;
  }
  // Reached when no other live manager holds the slot, so the first one keeps it.
  Instance = platform::Ref<GameManager>(this);
}

void GameManager::OnInitialize() {
  s_isStarted = false;
  s_isCompleted = false;
  s_isFailed = false;
  apps::ADSManager::DisplayBanner();
}

int32_t GameManager::PlayingLevel() const {
  if (!_levelsData) throw platform::NullReferenceException("The game manager has no levels data (_levelsData).");
  return _levelsData->playerLevel();
}

void GameManager::MakeStarted() {
  s_isStarted = true;
  apps::ProgressEvents::OnLevelStarted(PlayingLevel());
  SwitchToStatue(_startStatue);
}

void GameManager::MakeFailed() {
  // The first ending wins: a later failure or completion neither reports again nor raises its
  // event.
  if (isFinished()) return;
  s_isFailed = true;
  ControllerInputs::s_EnableInputs = false;
  apps::ProgressEvents::OnLevelFieled(PlayingLevel());
  SwitchToStatue(_failedStatue);
  if (!OnFailed.empty()) OnFailed.Invoke();
}

void GameManager::MakeCompleted() {
  if (isFinished()) return;
  s_isCompleted = true;
  ControllerInputs::s_EnableInputs = false;
  // Read before OnWin so that the report names the level just won even if OnWin changes
  // playerLevel; it also throws on missing data before the pointer is used.
  const int32_t won = PlayingLevel();
  _levelsData->OnWin();
  apps::ProgressEvents::OnLevelCompleted(won);
  SwitchToStatue(_completedStatue);
  if (!OnCompleted.empty()) OnCompleted.Invoke();
}

void GameManager::ResetStatics() {
  s_isStarted = s_isFailed = s_isCompleted = false;
  Instance.reset();
  OnCompleted.Clear();
  OnFailed.Clear();
}

void RegisterGameManagerTypes() { platform::TypeRegistry::get().Component<GameManager>("GameManager"); }
