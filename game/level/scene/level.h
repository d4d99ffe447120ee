#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/coin/coins_data.h"
#include "game/core/contracts.h"
#include "game/heist/played_level.h"
#include "game/level/levels_data.h"
#include "platform/assets/registry.h"
#include "platform/core/event.h"
#include "platform/runtime/runtime.h"

class GameManager;

namespace game::heist {
class ATM;
}

namespace game::level {

class LevelsManager;

// The level's information asset; this game puts nothing in it.
class LevelInfoSO : public platform::Asset {
 public:
  static void Reflect(platform::TypeBuilder<LevelInfoSO>&) {}
};

// Scene references the loader hands to the level it places.
struct SceneContainer {
  platform::Ref<GameManager> gameManager;
  static void Reflect(platform::TypeBuilder<SceneContainer>& b);
};

// Root of every level template: its cash machines, the money targets worked out from them, the
// money banked so far (passed on to the wallet at once) and the stars the play panel has lit.
class Level : public heist::PlayedLevel, public core::IValidate {
 public:
  static void Reflect(platform::TypeBuilder<Level>& b);

  LevelInfoSO* levelInfo() const { return m_LevelInfo.get(); }
  int32_t CurrentMoney() const override { return currentMoney_; }
  int32_t MinMoney() const override { return minMoney_; }
  int32_t MaxMoney() const { return maxMoney_; }
  // CurrentMoney / MaxMoney; a level without money (no cash machines) reads 0 rather than dividing by 0.
  float LevelProgress() const override;
  LevelsManager* levelsManager() const { return levelsManager_.get(); }
  const SceneContainer& sceneContainer() const { return sceneContainer_; }
  const std::vector<platform::Ref<heist::ATM>>& atms() const { return _atms; }

  void Validate() override {}
  virtual void Initialize(LevelsManager* levelsManager, const SceneContainer& sceneContainer);
  // Banks money a collector received: into the level and the wallet, then tells the listeners.
  void CollectMoney(int32_t count) override;

  // Stars lit in this level; the play panel adds them, the win panel shows them.
  int32_t Stars = 0;

  // Authored fields.
  platform::Ref<LevelInfoSO> m_LevelInfo;
  std::vector<platform::Ref<heist::ATM>> _atms;
  platform::Ref<engine::coin::CoinsData> _coinsData;

 private:
  int32_t currentMoney_ = 0;
  int32_t minMoney_ = 0;
  int32_t maxMoney_ = 0;
  platform::Ref<LevelsManager> levelsManager_;
  SceneContainer sceneContainer_;
};

// The level loader of the main scene: places the level the progress asks for and makes it current.
class LevelsManager : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<LevelsManager>& b);

  // 0.4 gives MinMoney; the play panel lights a star at each.
  static inline const std::array<float, 3> progressCheckPoints{0.4f, 0.65f, 0.85f};
  // The level being played; null when none is loaded.
  static Level* currentLevel() { return dynamic_cast<Level*>(heist::PlayedLevel::current()); }
  static bool isLevelLoaded() { return s_isLevelLoaded; }
  int32_t totalLevels() const;

  void OnEnable() override;
  void OnDestroy() override;

  // Checks what the gameplay needs of a level before it is played: machines that hold money
  // with a money template, collectors with room for a pile, areas with their parts. Returns ""
  // when the level is sound, else the first problem ("field: what").
  static std::string CheckLevel(const Level& level);
  // Every problem the check finds, in the same words, in the order it finds them.
  static std::vector<std::string> CheckLevelProblems(const Level& level);

  // Authored fields.
  platform::Ref<GameSettings> _settings;
  platform::Ref<platform::Transform> _levelsContents;
  SceneContainer _sceneContainer;

 protected:
  void DefineCurrentLevel(Level* level);

 private:
  void MakeLoadLevel();
  // A level that fails the check is taken away with one error line; no level is current then.
  bool Accept(Level& level, bool placedCopy);

  bool placed_ = false;
  static inline bool s_isLevelLoaded = false;
};

void RegisterLevelTypes();

}  // namespace game::level
