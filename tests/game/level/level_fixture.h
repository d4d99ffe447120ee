/*
 * Wires settings, one container and the progress record to each other by reference, so a change to
 * any of them shows through the others.
 */
#pragma once
#include "game/level/levels_data.h"
#include "platform/core/application.h"
#include "tests/testkit/test_world.h"

// A catalogue of `levels` levels built in code, saving into a temporary data folder.
struct CatalogueFixture {
  explicit CatalogueFixture(int levels, int startRandom = 0) {
    platform::Application::setPersistentDataPath(dir.path());
    container._levels.resize(static_cast<size_t>(levels));
    container._levelsData = platform::Ref<game::level::LevelsData>(&progress);
    settings._levelContainers.push_back(platform::Ref<game::level::LevelContainer>(&container));
    settings.startRandomLevel = startRandom;
    progress._gameSettings = platform::Ref<GameSettings>(&settings);
    // The id ends up in the save file name, LevelsData.14202, which the save tests spell out.
    progress.setInstanceId(14202);
  }

  testkit::TempDir dir;
  GameSettings settings;
  game::level::LevelContainer container;
  game::level::LevelsData progress;
};
