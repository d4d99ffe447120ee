/*
 * Sends the main-scene load and the reload of the active scene through one helper, which chooses
 * between LoadScene and LoadSceneAsync.
 */
#include "game/level/scene/game_scenes.h"

#include "platform/runtime/world.h"

void GameScenes::LoadMainScene() { LoadScene(s_MainScene, false); }

void GameScenes::ReloadScene(bool async) { LoadScene(platform::World::current().activeSceneName(), async); }

void GameScenes::LoadScene(const std::string& sceneName, bool async) {
  auto& world = platform::World::current();
  if (async)
    world.LoadSceneAsync(sceneName);
  else
    world.LoadScene(sceneName);
}
