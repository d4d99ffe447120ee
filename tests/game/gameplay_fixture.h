/*
 * Builds the JSON text and the files that a gameplay test loads: a bundle prefab, level prefabs,
 * the catalogue settings and a main scene. The builders nest, with a level embedding one cash
 * machine per spec and each machine embedding its loading bar. Objects refer to each other by
 * slash-separated paths from the root, and to files by asset paths without the extension, so a
 * name given to one builder has to match its use in another. WriteCatalogue saves the settings and
 * the bundle, while the level and scene builders only return text for the caller to store.
 */
#pragma once
// Shared set-up of the gameplay tests: every type the level files use, registered once.
#include <string>
#include <vector>

#include "tests/testkit/test_world.h"

#include "game/flow/manager/game_manager.h"
#include "game/heist/register.h"
#include "game/level/flow_core_types.h"
#include "game/level/scene/level.h"
#include "platform/anim/register.h"
#include "platform/fx/register.h"
#include "platform/input/register.h"
#include "platform/physics/physics.h"
#include "platform/render/register.h"
#include "platform/timeline/register.h"
#include "platform/ui/register.h"

namespace gameplay_test {

// The JSON names its components by type, from the platform (RigidBody) as well as the game (ATM),
// so call this before loading any of the text built below.
inline void RegisterGameTypes() {
  platform::RegisterPhysicsTypes();
  platform::RegisterRenderTypes();
  platform::RegisterInputTypes();
  platform::RegisterUITypes();
  platform::RegisterFxTypes();
  platform::RegisterAnimTypes();
  platform::RegisterTimelineTypes();
  game::RegisterFlowCoreTypes();
  RegisterGameManagerTypes();
  game::level::RegisterLevelTypes();
  game::heist::RegisterHeistTypes();
}


// A money bundle: a small box with a body, a solid collider and a pick-up zone that waits.
inline std::string BundlePrefab() {
  // References are paths from the prefab root: _trigger names the child zone, whose collider
  // starts disabled, and _collider the solid box on the root. The zone is larger than the box, so
  // it reaches beyond the visible bundle.
  return R"({"root": {"name": "Bundle", "layer": 10, "components": [
    {"type": "RigidBody", "fields": {"_mass": 0.2}},
    {"type": "BoxCollider", "fields": {"_size": [0.3, 0.1, 0.16]}},
    {"type": "MeshFilter", "fields": {"_shape": "Box", "_size": [0.3, 0.1, 0.16]}},
    {"type": "MeshRenderer"},
    {"type": "Money", "fields": {"_playerLayer": 256, "_collider": {"object": "Bundle"},
      "_trigger": {"object": "Bundle/Zone"}, "_rigidBody": {"object": "Bundle"}, "_renderer": {"object": "Bundle"}}}],
    "children": [{"name": "Zone", "components": [
      {"type": "BoxCollider", "enabled": false, "fields": {"_size": [0.8, 0.6, 0.8], "_isTrigger": true}}]}]}})";
}

// An action bar as the levels carry it: a small world canvas with a group and a radial fill.
inline std::string BarObject(const std::string& name, const std::string& path) {
  // path must be the bar's full path from the root and end in name, because the component finds
  // its own canvas group and the fill image through it. For "L/A/Bar" the image is "L/A/Bar/Fill".
  // The group starts with alpha 0, so the bar is invisible at first.
  return R"({"name": ")" + name + R"(", "position": [0, 2.4, 0], "components": [
      {"type": "UIRect", "fields": {"_size": [100, 100]}}, {"type": "Canvas", "fields": {"_mode": "WorldSpace"}},
      {"type": "CanvasGroup", "fields": {"_alpha": 0}},
      {"type": "ActionLoadingBar", "fields": {"_canvasGroup": {"object": ")" + path + R"("},
        "_fillImage": {"object": ")" + path + R"(/Fill"}}}],
    "children": [{"name": "Fill", "components": [{"type": "UIRect"},
      {"type": "Image", "fields": {"_fillMethod": "Radial360"}}]}]})";
}

// Describes one machine for LevelPrefab. The name becomes a path segment, so two machines sharing
// a name in one level would also share their paths. The position is raw JSON array text, pasted in
// as it stands.
struct AtmSpec {
  std::string name;
  int money;
  std::string moneyTemplate = "prefabs/Bundle";
  std::string position = "[0, 0, 0]";
};

// A cash machine object inside the level `level`.
inline std::string AtmObject(const std::string& level, const AtmSpec& a) {
  const std::string path = level + "/" + a.name;
  // An empty template name turns into a bare JSON null, which leaves the machine without a money
  // prefab. Otherwise the name is wrapped as an asset reference.
  const std::string templ = a.moneyTemplate.empty() ? "null" : R"({"asset": ")" + a.moneyTemplate + R"("})";
  return R"({"name": ")" + a.name + R"(", "layer": 13, "position": )" + a.position + R"(, "components": [
      {"type": "RigidBody", "fields": {"_mass": 300, "_useGravity": false, "_constraints": 5}},
      {"type": "BoxCollider", "fields": {"_center": [0, 0.9, 0], "_size": [1, 1.8, 0.8]}},
      {"type": "ATM", "fields": {"_moneyCount": )" + std::to_string(a.money) + R"(, "_moneyTemplate": )" + templ +
         R"(, "_moneySpawnPoint": {"object": ")" + path + R"(/Spawn"}, "_attachPoint": {"object": ")" + path +
         R"(/Attach"}, "_blowPrepareBar": {"object": ")" + path + R"(/Bar"}, "_rigidBody": {"object": ")" + path +
         R"("}}}],
    "children": [{"name": "Spawn", "position": [0, 1, 0]}, {"name": "Attach", "position": [0, 1.1, 0.6]}, )" +
         BarObject("Bar", path + "/Bar") + "]}";
}

// A level template: its root Level lists the machines; `extra` adds more children (JSON objects).
inline std::string LevelPrefab(const std::string& name, const std::vector<AtmSpec>& atms,
                               const std::string& extra = "", const std::string& coins = "settings/CoinsData") {
  // Two lists grow side by side: the references for the _atms field and the machine objects for
  // the children. A separator goes in front of each entry but the first, since JSON allows no
  // trailing comma.
  std::string list, children;
  for (const auto& a : atms) {
    list += (list.empty() ? "" : ", ") + std::string(R"({"object": ")") + name + "/" + a.name + R"("})";
    children += (children.empty() ? "" : ", ") + AtmObject(name, a);
  }
  // A level without machines has no children yet, so extra must then go in without a leading
  // comma.
  if (!extra.empty()) children += (children.empty() ? "" : ", ") + extra;
  // The root object takes the same name that starts the machine paths above; if the two differed,
  // the references would not resolve.
  return R"({"root": {"name": ")" + name + R"(", "components": [{"type": "Level", "fields": {"_atms": [)" + list +
         R"(], "_coinsData": {"asset": ")" + coins + R"("}}}], "children": [)" + children + "]}}";
}

// The catalogue settings over the given level templates, the progress and the wallet.
inline void WriteCatalogue(const testkit::TempDir& dir, const std::vector<std::string>& levels, bool testing = false,
                           int testIndex = 0, int idLevel = 0) {
  // levels holds asset paths, each wrapped as a reference. An empty vector gives an empty array in
  // the container.
  std::string list;
  for (const auto& l : levels) list += (list.empty() ? "" : ", ") + std::string(R"({"asset": ")") + l + R"("})";
  // The references form a ring: GameSettings names the container, the container names LevelsData,
  // and LevelsData names GameSettings again. The file names written here must therefore stay in
  // step with the references.
  dir.Write("settings/GameSettings.asset.json",
            R"({"type": "GameSettings", "instanceId": 14200, "fields": {"isTestingMode": )" +
                std::string(testing ? "true" : "false") + R"(, "indexTestLevel": )" + std::to_string(testIndex) +
                R"(, "_levelContainers": [{"asset": "settings/LevelContainer"}]}})");
  dir.Write("settings/LevelContainer.asset.json",
            R"({"type": "LevelContainer", "instanceId": 14201, "fields": {"_levelsData": {"asset": "settings/LevelsData"}, "_levels": [)" +
                list + "]}}");
  // The player level is written one above the id, so idLevel 0 goes with playerLevel 1.
  dir.Write("settings/LevelsData.asset.json",
            R"({"type": "LevelsData", "instanceId": 14202, "fields": {"_data": {"idLevel": )" + std::to_string(idLevel) +
                R"(, "playerLevel": )" + std::to_string(idLevel + 1) +
                R"(}, "_gameSettings": {"asset": "settings/GameSettings"}}})");
  // This path is the default of the coins argument in LevelPrefab, and the bundle below is the
  // default moneyTemplate of AtmSpec. Levels built with the defaults find both.
  dir.Write("settings/CoinsData.asset.json", R"({"type": "CoinsData", "instanceId": 14210, "fields": {}})");
  dir.Write("prefabs/Bundle.prefab.json", BundlePrefab());
}

// A main scene with the game manager, the loader and its container; `extra` adds root objects.
inline std::string MainScene(const std::string& extra = "") {
  // The loader finds its container and the manager by the object names used in this same text, so
  // a renamed object needs its reference changed too. extra is one or more complete JSON objects
  // joined by commas, without a leading comma.
  return R"({"objects": [
    {"name": "Game Manager", "components": [{"type": "GameManager", "fields": {"_levelsData": {"asset": "settings/LevelsData"}}}]},
    {"name": "Loader", "components": [{"type": "LevelsManager", "fields": {"_settings": {"asset": "settings/GameSettings"},
      "_levelsContents": {"object": "Levels"}, "_sceneContainer": {"gameManager": {"object": "Game Manager"}}}}]},
    {"name": "Levels"})" + (extra.empty() ? "" : ", " + extra) + "]}";
}

}  // namespace gameplay_test
