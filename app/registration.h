#pragma once

namespace app {
// Registers every component and asset type of the platform and the game, once.
void RegisterAllTypes();
}  // namespace app
