#include "game/level/levels_data.h"

#include <algorithm>

#include "game/random/intelligent_random.h"
#include "platform/core/log.h"

namespace game::level {

int32_t LevelsData::totalLevels() const { return _gameSettings ? _gameSettings->totalLevels() : 0; }

int32_t LevelsData::GetIDLevel() const {
  if (_gameSettings && _gameSettings->isTestingMode) return _gameSettings->indexTestLevel;
  return _data.idLevel;
}

void LevelsData::OnWin() {
  auto randomId = [this](int32_t last) { return _gameSettings ? _gameSettings->GetRandomLevelID(last) : 0; };
  if (_data.randomLevels) {
    _data.idLevel = randomId(_data.idLevel);
  } else if (_data.idLevel < totalLevels() - 1) {
    _data.idLevel += 1;
  } else {
    _data.randomLevels = true;
    _data.idLevel = randomId(_data.idLevel);
  }
  _data.playerLevel += 1;
  SaveData();
}

void LevelsData::PreviousLevel() {
  if (_data.randomLevels) {
    _data.randomLevels = false;
    _data.idLevel = totalLevels() - 1;
    _data.playerLevel -= 1;
  } else if (_data.idLevel <= 0) {
    _data.idLevel = 0;
    _data.playerLevel = 1;
  } else {
    _data.idLevel -= 1;
    _data.playerLevel -= 1;
  }
  SaveData();
}

platform::SceneObject* LevelContainer::GetLevel(int32_t idLevel) const {
  if (idLevel < 0 || idLevel >= totalLevels()) throw platform::ArgumentOutOfRangeException();
  return _levels[static_cast<size_t>(idLevel)].get();
}

platform::SceneObject* LevelContainer::currentLevel() const {
  if (!_levelsData) throw platform::NullReferenceException("The level container has no levels data.");
  return GetLevel(_levelsData->GetIDLevel());
}

}  // namespace game::level

game::level::LevelContainer* GameSettings::levelContainer() const {
  return _levelContainers.empty() ? nullptr : _levelContainers.front().get();
}

int32_t GameSettings::totalLevels() const {
  auto* c = levelContainer();
  return c ? c->totalLevels() : 0;
}

int32_t GameSettings::GetRandomLevelID(int32_t lastIdLevel) const {
  using engine::random::RandomFieldInfo;
  const int32_t n = totalLevels();
  const int32_t s = startRandomLevel;
  if (n < 2) return 0;
  std::vector<RandomFieldInfo> ranges;
  if (s >= lastIdLevel) {
    ranges.emplace_back(s + 1, n);
  } else if (lastIdLevel < n - 1) {
    ranges.emplace_back(s, lastIdLevel);
    ranges.emplace_back(lastIdLevel + 1, n);
  } else {
    ranges.emplace_back(s, n - 1);
  }
  return engine::random::IntelligentRandom::GetRandomWithField(ranges);
}

void GameSettings::Validate() {
  indexTestLevel = std::clamp(indexTestLevel, 0, std::max(0, totalLevels() - 1));
}
