#pragma once

namespace game::heist {
// Registers the gameplay component types and the cut-scene marker kind (idempotent).
void RegisterHeistTypes();
}  // namespace game::heist
