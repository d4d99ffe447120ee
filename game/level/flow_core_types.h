#pragma once

namespace game {

// Registers the level catalogue, progress, wallet, store, product and setting assets and
// their records (idempotent).
void RegisterFlowCoreTypes();

}  // namespace game
