/*
 * Opens the main scene through GameScenes when the component starts.
 */
#include "game/level/loading_view.h"

#include "game/level/game_scenes.h"

namespace loading {

void LoadingView::Start() { GameScenes::LoadMainScene(); }

}  // namespace loading
