/*
 * Starts the main scene through GameScenes when the component starts.
 */
#include "game/level/scene/loading_view.h"

#include "game/level/scene/game_scenes.h"

namespace loading {

void LoadingView::Start() { GameScenes::LoadMainScene(); }

}  // namespace loading
