/*
 * Moves the saved progress through the level catalogue and turns level ids into templates.
 * Progress runs through the ids in order and, once the last one is won, switches to random ids
 * drawn by GameSettings. The level count comes from the first container in the settings, so the
 * progress check, the random ranges and the test index all depend on that container.
 */
#include "game/level/levels_data.h"

#include <algorithm>
#include <limits>

#include "game/random/intelligent_random.h"
#include "platform/core/log.h"

namespace game::level {

int32_t LevelsData::totalLevels() const { return _gameSettings ? _gameSettings->totalLevels() : 0; }

// Testing mode replaces only the id that is read; the stored id stays as it is, and OnWin still
// advances from it.
int32_t LevelsData::GetIDLevel() const {
  if (_gameSettings && _gameSettings->isTestingMode) return _gameSettings->indexTestLevel;
  return _data.idLevel;
}

// With 3 levels, a win on id 1 leads to id 2, and a win on id 2 turns random play on and draws the
// next id.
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
  // The count stops at the largest 32-bit value rather than wrap.
  if (_data.playerLevel < std::numeric_limits<int32_t>::max()) _data.playerLevel += 1;
  SaveData();
}

std::string LevelsData::Impossible(const Data& d) const {
  if (d.playerLevel < 1) return "a player level below 1 (" + std::to_string(d.playerLevel) + ")";
  const int32_t n = totalLevels();
  // With a count of 0 the upper bound is skipped, so a stored id is not refused just because no
  // catalogue is available.
  if (d.idLevel < 0 || (n > 0 && d.idLevel >= n))
    return "a level id outside the catalogue (" + std::to_string(d.idLevel) + " of " + std::to_string(n) + ")";
  return "";
}

void LevelsData::PreviousLevel() {
  if (_data.randomLevels) {
    _data.randomLevels = false;
    _data.idLevel = totalLevels() - 1;
    _data.playerLevel = std::max(1, _data.playerLevel - 1);
  } else if (_data.idLevel <= 0) {
    _data.idLevel = 0;
    _data.playerLevel = 1;
  } else {
    _data.idLevel -= 1;
    _data.playerLevel = std::max(1, _data.playerLevel - 1);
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

// With 5 levels, a start of 1 and a last id of 3, the ranges are [1, 3) and [4, 5). Ranges are
// equally likely, so id 4 comes up half the time and ids 1 and 2 a quarter each.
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
  // The inner max keeps the upper bound at 0 for an empty catalogue, since std::clamp needs a low
  // bound that is not above the high one.
  indexTestLevel = std::clamp(indexTestLevel, 0, std::max(0, totalLevels() - 1));
}
