/*
 * Registers the level asset, the scene-reference record and the scene components by name,
 * including LoadingView from its own namespace.
 */
#include "game/level/scene/level.h"
#include "game/level/scene/loading_view.h"

namespace game::level {

void RegisterLevelTypes() {
  auto& r = platform::TypeRegistry::get();
  r.Asset<LevelInfoSO>("LevelInfoSO");
  r.Struct<SceneContainer>("SceneContainer");
  r.Component<Level>("Level");
  r.Component<LevelsManager>("LevelsManager");
  r.Component<loading::LoadingView>("LoadingView");
}

}  // namespace game::level
