#pragma once
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "platform/assets/registry.h"

namespace platform {

// Loads assets, prefabs and scenes from the asset folder. Each asset is read once per
// process and then shared; scenes are read anew at every load.
class AssetDatabase {
 public:
  static AssetDatabase& get();

  void setRoot(std::filesystem::path root);
  const std::filesystem::path& root() const { return root_; }

  // "settings/PhysicsSettings" reads <root>/settings/PhysicsSettings.asset.json (or .prefab.json).
  Asset* LoadAsset(const std::string& path);
  template <class T>
  T* Load(const std::string& path) {
    Asset* a = LoadAsset(path);
    T* t = dynamic_cast<T*>(a);
    if (!t) throw AssetError(FileFor(path).string(), "/type", "the asset is not of the expected type");
    return t;
  }
  Prefab* LoadPrefab(const std::string& path) { return Load<Prefab>(path); }
  // Loads from the resources folder by name: <root>/resources/<name>.
  template <class T>
  T* LoadResource(const std::string& name) {
    return Load<T>("resources/" + name);
  }
  bool Exists(const std::string& path) const;

  // Reads scenes/<name>.scene.json into objects not yet alive.
  ObjectTree BuildScene(World& world, const std::string& name);
  // Makes `world` load scenes from this database.
  void InstallSceneBuilder(World& world);

  // Forgets every loaded asset (tests; a running game never does this).
  void Clear();
  size_t loadedCount() const { return assets_.size(); }

  std::filesystem::path FileFor(const std::string& path) const;
  std::filesystem::path SceneFile(const std::string& name) const;

  // False for a path that would leave the asset folder: absolute, with a ".." part, or holding
  // a NUL character (which would cut the file name short).
  static bool IsInsideAssetFolder(const std::string& path);
  // Throws AssetError naming `file` and `jsonPath` when `path` is not inside the asset folder.
  static void CheckInside(const std::string& path, const std::string& file, const std::string& jsonPath);

  // Reads a JSON file; a syntax error, a number out of range or nesting too deep names the
  // file and the line and column.
  static Json ReadJson(const std::filesystem::path& file);

  // Reads an object list (scene "objects" or a prefab "root") into `tree`.
  void ReadObjects(const Json& list, ObjectTree& tree, ReadContext& ctx, const JsonPath& path);

 private:
  SceneObject* ReadObject(const Json& j, ObjectTree& tree, Transform* parent, ReadContext& ctx,
                          const JsonPath& path);
  void ReadComponent(const Json& j, SceneObject& o, ReadContext& ctx, const JsonPath& path);
  void ApplyOverrides(const Json& j, SceneObject& o, ReadContext& ctx, const JsonPath& path);
  static void RunFixups(ReadContext& ctx);

  std::filesystem::path root_;
  std::unordered_map<std::string, std::unique_ptr<Asset>> assets_;
  std::set<std::string> loading_;
};

}  // namespace platform
