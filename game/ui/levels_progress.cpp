/*
 * Builds the menu's strip by copying a cell template for the block of levels around the player's
 * level, marking the cells and setting the fill of the progress picture.
 */
#include "game/ui/levels_progress.h"

#include <cmath>

#include "platform/runtime/scene_object.h"
#include "platform/runtime/world.h"

namespace game::ui {

void LevelsProgress::Initialize() {
  if (isInited_) return;
  const int32_t n = _levelsData->playerLevel();
  const int32_t L = _levelsLenght;
  // Blocks count from zero: with L = 5, level 7 gives floor(6 / 5) = 1, so the cells read 6 to 10.
  const auto b = static_cast<int32_t>(std::floor(static_cast<double>(n - 1) / static_cast<double>(L)));
  cells_.clear();
  for (int32_t i = 0; i < L; ++i) {
    const int32_t number = b * L + i + 1;
    platform::SceneObject* cell = world()->Instantiate(*_levelsImagesTemplate, _contents.get());
    cell->SetActive(true);
    auto* info = cell->GetComponent<LevelInfoUI>();
    if (!info) continue;
    cells_.push_back(info);
    if (auto* t = info->levelText.get()) t->setText(std::to_string(number));
    if (number < n)
      if (auto* o = info->previousObject.get()) o->SetActive(true);
    if (number == n)
      if (auto* o = info->currentObject.get()) o->SetActive(true);
  }
  if (auto* contents = _contents.get())
    if (auto* rect = contents->sceneObject()->GetComponent<platform::UIRect>()) platform::UILayout::Rebuild(*rect);
  // The level's place in its block plus an offset of 0.1: level 7 in 6 to 10 gives 1 / 5 + 0.1 =
  // 0.3.
  if (auto* img = _progressImage.get())
    img->setFillAmount(static_cast<float>(n - (b * L + 1)) / static_cast<float>(L) + 0.1f);
  isInited_ = true;
}

}  // namespace game::ui
