#pragma once

namespace platform {
class World;
}

namespace app {
// Registers every component and asset type of the platform and the game, once.
void RegisterAllTypes();
// Adds the platform's facilities to a world before its first scene, in their order, so none is
// made lazily while the frame loop walks the others.
void InstallModules(platform::World& world);
}  // namespace app
