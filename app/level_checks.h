#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace platform {
class Component;
class SceneObject;
class World;
}  // namespace platform

namespace app {

// Checks every level of the catalogue under `assetRoot` against the rules a level must keep to be
// playable: a cash machine at least, every target reachable on the navigation mesh from the
// start (and within the hose's reach from the hydrant), guard routes on the mesh, cones that draw,
// random replay bounds inside the catalogue, every reference resolved. One line per problem, each
// naming the level and the object; none when every level is sound. Saves nothing.
std::vector<std::string> CheckLevels(const std::filesystem::path& assetRoot);

// `heist check-levels`: prints the problems and a summary; exit 0 only when there are none.
int RunCheckLevels(const std::string& assetDir);

// Helpers shared with the autoplayer: components by registered type name (types of other areas
// may not be linked in yet), and their authored real-valued fields by name.
std::vector<platform::Component*> ComponentsNamed(const platform::SceneObject& root, const std::string& type);
std::vector<platform::Component*> ComponentsNamed(const platform::World& world, const std::string& type);
bool ReadNumberField(const platform::Component& c, const std::string& field, double& out);

}  // namespace app
