#pragma once
#include <memory>

#include "game/core/statue_manager.h"
#include "game/level/levels_data.h"
#include "platform/assets/registry.h"
#include "platform/core/event.h"

// The state of the level being played, and the three operations that move it on.
class GameManager : public core::CoreManager {
 public:
  GameManager();
  GameManager(const GameManager& other);

  static bool isStarted() { return s_isStarted; }
  static bool isFailed() { return s_isFailed; }
  static bool isCompleted() { return s_isCompleted; }
  static bool isFinished() { return s_isFailed || s_isCompleted; }
  static bool isPlaying() { return s_isStarted && !isFinished(); }

  // The live manager of the current scene; reads as missing once it is destroyed.
  static inline platform::Ref<GameManager> Instance;
  // Raised last in MakeCompleted / MakeFailed; they outlive scene reloads.
  static inline platform::Event<> OnCompleted;
  static inline platform::Event<> OnFailed;

  void Awake() override;
  void MakeStarted();
  void MakeFailed();
  void MakeCompleted();

  game::level::LevelsData* levelsData() const { return _levelsData.get(); }
  // The current statue (null before the first transition).
  const std::shared_ptr<core::IGameStatue>& currentStatue() const { return m_GameStatue(); }

  static void Reflect(platform::TypeBuilder<GameManager>& b) { b.field("_levelsData", &GameManager::_levelsData); }

  // Flags false, no instance, no callbacks: a process that never loaded a level (tests).
  static void ResetStatics();

 protected:
  void OnInitialize() override;

 private:
  int32_t PlayingLevel() const;

  platform::Ref<game::level::LevelsData> _levelsData;
  std::shared_ptr<core::IGameStatue> _startStatue, _failedStatue, _completedStatue;

  static inline bool s_isStarted = false;
  static inline bool s_isFailed = false;
  static inline bool s_isCompleted = false;
};

// Registers GameManager (idempotent).
void RegisterGameManagerTypes();
