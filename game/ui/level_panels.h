#pragma once
#include <vector>

#include "game/heist/leave_area.h"
#include "game/level/levels_data.h"
#include "game/ui/panels.h"
#include "game/ui/star.h"
#include "game/ui/ui_pop.h"
#include "platform/assets/registry.h"
#include "platform/ui/ui.h"

namespace game::level {
class Level;
}

// A star of the play panel's bar: it fills by itself once the level's progress reaches its
// threshold, and counts itself in the level's stars.
class StarProgress : public Star {
 public:
  static void Reflect(platform::TypeBuilder<StarProgress>& b) { ReflectStar(b); }
  void OnEnable() override;
  void OnDisable() override;
  void Fill() override;

 private:
  void CheckProgress(int32_t count);
  bool subscribed_ = false;
};

namespace game::ui {

// The play panel: level label, money progress bar and its three stars.
class PanelPlay : public Panel {
 public:
  static void Reflect(platform::TypeBuilder<PanelPlay>& b) {
    b.field("_levelsData", &PanelPlay::_levelsData)
        .field("_textLevel", &PanelPlay::_textLevel)
        .field("_starTemplate", &PanelPlay::_starTemplate)
        .field("_progressBar", &PanelPlay::_progressBar)
        .field("_starSpawnYOffset", &PanelPlay::_starSpawnYOffset);
  }
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void ReloadScene();
  const std::vector<Star*>& stars() const { return _stars; }

  // "LEVEL 07" for 7, "LEVEL 12" for 12.
  static std::string LevelLabel(int32_t playerLevel);

  platform::Ref<level::LevelsData> _levelsData;
  platform::Ref<platform::Text> _textLevel;
  platform::Ref<Star> _starTemplate;
  platform::Ref<platform::Slider> _progressBar;
  float _starSpawnYOffset = 40;

 private:
  void OnCoinsUpdate(int32_t count);
  std::vector<Star*> _stars;
  platform::Ref<level::Level> subscribedTo_;
};

// The win panel: the earned stars one by one, then the reward, then the next button.
class PanelWin : public Panel {
 public:
  static void Reflect(platform::TypeBuilder<PanelWin>& b) {
    b.field("_stars", &PanelWin::_stars)
        .field("_reward", &PanelWin::_reward)
        .field("_showStarsDelay", &PanelWin::_showStarsDelay)
        .field("_nextButton", &PanelWin::_nextButton);
  }
  void Awake() override;
  void OnEnable() override;
  void NextLevel();

  std::vector<platform::Ref<Star>> _stars;
  platform::Ref<heist::Reward> _reward;
  float _showStarsDelay = 0.5f;
  // Shown once the reward has counted up.
  platform::Ref<platform::SceneObject> _nextButton;

 private:
  platform::Routine ShowStars();
  platform::Routine ShowNext();
  UIPop rewardPop_, nextPop_;
};

}  // namespace game::ui
