#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/core/contracts.h"
#include "game/data/saved_data.h"
#include "platform/assets/registry.h"

class GameSettings;

namespace game::level {

// The saved progress.
struct Data {
  static constexpr const char* kTypeName = "main.level.Data";
  int32_t idLevel = 0;
  int32_t playerLevel = 1;
  bool randomLevels = false;

  void Reset() {
    idLevel = 0;
    playerLevel = 1;
    randomLevels = false;
  }

  static void Reflect(platform::TypeBuilder<Data>& b) {
    b.field("idLevel", &Data::idLevel).field("playerLevel", &Data::playerLevel).field("randomLevels", &Data::randomLevels);
  }
};

// The player's progress through the catalogue; loaded with the asset, saved at every won level.
class LevelsData : public data::SavedData<Data> {
 public:
  LevelsData() : SavedData("LevelsData.") {}
  void ResetData() override { _data.Reset(); }

  void OnWin();
  void OnLost() {}
  void PreviousLevel();

  int32_t playerLevel() const { return _data.playerLevel; }
  int32_t idLevel() const { return GetIDLevel(); }
  int32_t GetIDLevel() const;
  GameSettings* gameSettings() const { return _gameSettings.get(); }

  static void Reflect(platform::TypeBuilder<LevelsData>& b) {
    b.field("_data", &LevelsData::_data).field("_gameSettings", &LevelsData::_gameSettings);
  }

  // Authored field; the asset file sets it.
  platform::Ref<GameSettings> _gameSettings;

 protected:
  // The progress stays in memory; the next won level tries again.
  std::string NotSavedMessage() override { return "The level progress was not saved: "; }
  std::string Impossible(const Data& d) const override;

 private:
  int32_t totalLevels() const;
};

// One list of level templates; a template's index is its level id.
class LevelContainer : public platform::Asset {
 public:
  int32_t totalLevels() const { return static_cast<int32_t>(_levels.size()); }
  // The level template (a prefab root); out of range raises ArgumentOutOfRangeException.
  platform::SceneObject* GetLevel(int32_t idLevel) const;
  platform::SceneObject* currentLevel() const;
  LevelsData* levelsData() const { return _levelsData.get(); }

  static void Reflect(platform::TypeBuilder<LevelContainer>& b) {
    b.field("_levelsData", &LevelContainer::_levelsData).field("_levels", &LevelContainer::_levels);
  }

  platform::Ref<LevelsData> _levelsData;
  std::vector<platform::Ref<platform::SceneObject>> _levels;
};

}  // namespace game::level

// The level catalogue settings.
class GameSettings : public platform::Asset, public core::IValidate {
 public:
  const std::string& mainSceneName() const { return _mainSceneName; }
  game::level::LevelContainer* levelContainer() const;
  int32_t totalLevels() const;
  // The next random level, never `lastIdLevel` itself (with 2+ levels and startRandomLevel <= N - 2).
  int32_t GetRandomLevelID(int32_t lastIdLevel) const;
  // Editor check: indexTestLevel into 0..totalLevels - 1.
  void Validate() override;

  static void Reflect(platform::TypeBuilder<GameSettings>& b) {
    b.field("_mainSceneName", &GameSettings::_mainSceneName)
        .field("isTestingMode", &GameSettings::isTestingMode)
        .field("indexTestLevel", &GameSettings::indexTestLevel)
        .field("startRandomLevel", &GameSettings::startRandomLevel)
        .field("_levelContainers", &GameSettings::_levelContainers);
  }

  std::string _mainSceneName = "Main";
  bool isTestingMode = false;
  int32_t indexTestLevel = 0;
  int32_t startRandomLevel = 0;
  std::vector<platform::Ref<game::level::LevelContainer>> _levelContainers;
};
