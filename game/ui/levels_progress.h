#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/level/levels_data.h"
#include "platform/assets/registry.h"
#include "platform/runtime/component.h"
#include "platform/ui/ui.h"

namespace game::ui {

// One cell of the menu's level strip: its number and the marks of a passed and of the current level.
class LevelInfoUI : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<LevelInfoUI>& b) {
    b.field("levelText", &LevelInfoUI::levelText)
        .field("previousObject", &LevelInfoUI::previousObject)
        .field("currentObject", &LevelInfoUI::currentObject);
  }
  platform::Ref<platform::Text> levelText;
  platform::Ref<platform::SceneObject> previousObject;
  platform::Ref<platform::SceneObject> currentObject;
};

// The menu's strip of level numbers: the block of `_levelsLenght` levels that holds the
// player's level, with a progress line behind it.
class LevelsProgress : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<LevelsProgress>& b) {
    b.field("_levelsData", &LevelsProgress::_levelsData)
        .field("_levelsImagesTemplate", &LevelsProgress::_levelsImagesTemplate)
        .field("_contents", &LevelsProgress::_contents)
        .field("_progressImage", &LevelsProgress::_progressImage)
        .field("_levelsLenght", &LevelsProgress::_levelsLenght);
  }
  // Builds the strip once.
  void Initialize();
  bool isInited() const { return isInited_; }
  const std::vector<LevelInfoUI*>& cells() const { return cells_; }

  platform::Ref<level::LevelsData> _levelsData;
  platform::Ref<platform::SceneObject> _levelsImagesTemplate;
  platform::Ref<platform::Transform> _contents;
  platform::Ref<platform::Image> _progressImage;
  int32_t _levelsLenght = 5;

 private:
  bool isInited_ = false;
  std::vector<LevelInfoUI*> cells_;
};

}  // namespace game::ui
