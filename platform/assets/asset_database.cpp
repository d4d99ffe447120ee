/*
 * Builds assets, prefabs and scenes from JSON files under one root folder. LoadAsset serves from a
 * cache by path, and both prefabs and scenes build their object trees through ReadObject, which
 * calls itself for children and ReadComponent for components. One ReadContext travels through each
 * read and gathers fixups, which run only after everything in that file has been read. Problems in
 * the files surface as AssetError with the file and a JSON path.
 */
#include "platform/assets/asset_database.h"

#include <algorithm>
#include <iterator>
#include <fstream>
#include <sstream>

#include "platform/core/log.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Ids of assets whose file gives none: stable across runs, positive, from the path.
int32_t StableId(const std::string& path) {
  uint32_t h = 2166136261u;
  for (unsigned char c : path) h = (h ^ c) * 16777619u;
  // The mask keeps 30 bits and the added 1 rules out zero, so ids run from 1 to 1073741824. Two
  // paths can still hash to one id.
  return static_cast<int32_t>(h & 0x3fffffff) + 1;
}

// The order must match the Key enum in ReadObject, which uses a key's position here as its slot.
const char* kObjectKeys[] = {"name", "tag", "layer", "active", "position", "rotation", "scale",
                             "components", "children", "prefab", "overrides"};

// An object of a file by its path of names from one of the file's roots ("Root/Child/Hand").
SceneObject* FindInTree(const ObjectTree& tree, const std::string& path) {
  // "Root/Child/Hand" splits into "Root", matched against the roots, and "Child/Hand", searched
  // below it. If a matching root lacks the rest, the loop goes on to the next root of the same
  // name.
  const auto cut = path.find('/');
  const std::string first = path.substr(0, cut);
  for (SceneObject* r : tree.roots)
    if (r->name() == first) {
      if (cut == std::string::npos) return r;
      if (Transform* t = r->transform()->Find(path.substr(cut + 1))) return t->sceneObject();
    }
  return nullptr;
}

}  // namespace

// Works on the text alone, one segment at a time. "a/../b" is refused although it would end up
// inside, while "a..b" passes because only a whole segment of two dots counts.
bool AssetDatabase::IsInsideAssetFolder(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.find('\0') != std::string::npos) return false;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    if (path.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

void AssetDatabase::CheckInside(const std::string& path, const std::string& file, const std::string& jsonPath) {
  if (!IsInsideAssetFolder(path))
    throw AssetError(file, jsonPath, "expected a path inside the asset folder, found " + DescribeJson(Json(path)));
}

AssetDatabase& AssetDatabase::get() {
  static AssetDatabase db;
  return db;
}

// Leaves the cache alone, so paths already loaded keep giving the assets from the former root
// until Clear.
void AssetDatabase::setRoot(fs::path root) { root_ = std::move(root); }

// The asset file wins when both kinds exist. When neither does, the asset name is returned anyway,
// so callers must test for existence and can still name a file in their message.
fs::path AssetDatabase::FileFor(const std::string& path) const {
  for (const char* ext : {".asset.json", ".prefab.json"}) {
    fs::path p = root_ / (path + ext);
    if (fs::exists(p)) return p;
  }
  return root_ / (path + ".asset.json");
}

fs::path AssetDatabase::SceneFile(const std::string& name) const { return root_ / "scenes" / (name + ".scene.json"); }

bool AssetDatabase::Exists(const std::string& path) const {
  if (!IsInsideAssetFolder(path)) return false;
  // A cached asset counts as existing even when its file is gone.
  return assets_.count(path) != 0 || fs::exists(root_ / (path + ".asset.json")) ||
         fs::exists(root_ / (path + ".prefab.json"));
}

namespace {

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw AssetError(file.string(), "/", "cannot open the file");
  std::string text;
  in.seekg(0, std::ios::end);
  const auto size = in.tellg();
  // An empty file, or a stream that cannot tell its size (tellg gives -1), yields an empty text.
  // The second resize trims the text to the bytes really read.
  if (size > 0) {
    text.resize(static_cast<size_t>(size));
    in.seekg(0);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
  }
  return text;
}

// Marked noreturn so that ReadJson can end in its catch block without a return value.
[[noreturn]] void ThrowBadJson(const fs::path& file, const JsonTextError& e) {
  const std::string where =
      e.line() > 0 ? " at line " + std::to_string(e.line()) + ", column " + std::to_string(e.column()) : "";
  throw AssetError(file.string(), "/", "bad JSON" + where + ": " + e.reason());
}

}  // namespace

Json AssetDatabase::ReadJson(const fs::path& file) {
  const std::string text = ReadText(file);
  try {
    return ParseJsonText(text, file.string());
  } catch (const JsonTextError& e) {
    ThrowBadJson(file, e);
  }
}

void AssetDatabase::Clear() {
  assets_.clear();
  loading_.clear();
}

// Prefabs enter the cache only when complete, other assets before their fields are read. That is
// why prefabs need loading_ to detect cycles and other assets do not.
Asset* AssetDatabase::LoadAsset(const std::string& path) {
  // The lookup comes first, so a hit touches no file; it may return an asset whose fields are
  // still being read further up the call stack.
  if (auto it = assets_.find(path); it != assets_.end()) return it->second.get();
  CheckInside(path, root_.string(), "/");
  const fs::path file = FileFor(path);
  const std::string fileName = file.string();
  if (!fs::exists(file)) throw AssetError(fileName, "/", "no such asset \"" + path + "\"");
  // If prefab A holds B and B holds A, the inner request for A finds no cache entry but finds A in
  // loading_, which ends the recursion.
  if (loading_.count(path)) throw AssetError(fileName, "/", "the prefab contains itself");
  // 12 is the length of ".prefab.json".
  const bool isPrefab = fileName.size() > 12 && fileName.compare(fileName.size() - 12, 12, ".prefab.json") == 0;
  const Json j = ReadJson(file);
  if (!j.is_object()) throw AssetError(fileName, "/", "expected an object");
  ReadContext ctx;
  ctx.file = fileName;
  ctx.db = this;
  std::string stem = file.filename().string();
  // Cuts at the first dot, so "door.prefab.json" gives the name "door".
  stem = stem.substr(0, stem.find('.'));

  int32_t id = StableId(path);
  if (j.contains("instanceId")) {
    if (!j["instanceId"].is_number_integer()) throw AssetError(fileName, "/instanceId", "expected a whole number");
    id = j["instanceId"].get<int32_t>();
  }

  if (isPrefab) {
    for (auto& [k, _] : j.items())
      if (k != "root" && k != "instanceId")
        throw AssetError(fileName, "/" + k, "unknown key of a prefab (expected root or instanceId)");
    if (!j.contains("root")) throw AssetError(fileName, "/root", "a prefab needs a root object");
    auto prefab = std::make_unique<Prefab>();
    prefab->setInstanceId(id);
    prefab->setName(stem);
    prefab->setAssetPath(path);
    loading_.insert(path);
    try {
      ObjectTree& tree = prefab->tree;
      // The tree lives inside the heap-allocated prefab, so this reference stays good until the
      // fixups have run.
      ctx.findObject = [&tree](const std::string& p) { return FindInTree(tree, p); };
      ReadObject(j["root"], tree, nullptr, ctx, "/root");
      RunFixups(ctx);
    } catch (...) {
      // Without this, a retry after a failed read would be reported as a prefab containing itself.
      loading_.erase(path);
      throw;
    }
    loading_.erase(path);
    Prefab* raw = prefab.get();
    assets_[path] = std::move(prefab);
    return raw;
  }

  for (auto& [k, _] : j.items())
    if (k != "type" && k != "instanceId" && k != "fields")
      throw AssetError(fileName, "/" + k, "unknown key of an asset (expected type, instanceId or fields)");
  if (!j.contains("type") || !j["type"].is_string()) throw AssetError(fileName, "/type", "expected the asset's type name");
  const std::string typeName = j["type"].get<std::string>();
  const TypeDesc* desc = TypeRegistry::get().Find(typeName);
  if (!desc || desc->kind != TypeDesc::Kind::Asset || !desc->makeAsset)
    throw AssetError(fileName, "/type", "unknown asset type \"" + typeName + "\"");
  auto asset = desc->makeAsset();
  asset->setInstanceId(id);
  asset->setName(stem);
  asset->setAssetPath(path);
  // Taken before the move, which leaves `asset` empty.
  Asset* raw = asset.get();
  // In the cache before its fields are read, so assets may refer to each other.
  assets_[path] = std::move(asset);
  try {
    if (j.contains("fields")) desc->ReadFields(desc->self(raw), j["fields"], ctx, "/fields");
    RunFixups(ctx);
  } catch (...) {
    // Removes the half-read asset so the next request starts again from the file.
    assets_.erase(path);
    throw;
  }
  // Runs after the fields and fixups, so an override such as the one in AnimationClip can check
  // complete data.
  raw->OnLoaded();
  return raw;
}

// Runs the fixups in the order they were added. If one throws, those after it do not run.
void AssetDatabase::RunFixups(ReadContext& ctx) {
  // A fixup may not add more, but walk by index all the same.
  for (size_t i = 0; i < ctx.fixups.size(); ++i) ctx.fixups[i]();
  ctx.fixups.clear();
}

void AssetDatabase::ReadObjects(const Json& list, ObjectTree& tree, ReadContext& ctx, const JsonPath& path) {
  if (!list.is_array()) ThrowField(ctx, path, "expected an array of objects, found " + JsonTypeName(list));
  for (size_t i = 0; i < list.size(); ++i) ReadObject(list[i], tree, nullptr, ctx, path + "/" + std::to_string(i));
}

// The members are collected first and applied in a fixed order, so their order in the file does
// not matter. The base is a prefab copy or a new object; then come its own properties, overrides,
// components and children. A null parent makes a root.
SceneObject* AssetDatabase::ReadObject(const Json& j, ObjectTree& tree, Transform* parent, ReadContext& ctx,
                                       const JsonPath& path) {
  if (!j.is_object()) ThrowField(ctx, path, "expected an object, found " + JsonTypeName(j));
  // One walk over the members finds each known key (and the first unknown one).
  enum Key { kName, kTag, kLayer, kActive, kPosition, kRotation, kScale, kComponents, kChildren, kPrefab, kOverrides };
  // Absent keys stay null. A key written with a JSON null is present and fails its type check.
  const Json* at[std::size(kObjectKeys)] = {};
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    size_t i = 0;
    while (i < std::size(kObjectKeys) && k != kObjectKeys[i]) ++i;
    if (i == std::size(kObjectKeys)) {
      std::string list;
      for (const char* key : kObjectKeys) list += (list.empty() ? "" : ", ") + std::string(key);
      ThrowField(ctx, path + "/" + k, "unknown key \"" + k + "\" of an object (expected one of: " + list + ")");
    }
    at[i] = &*it;
  }
  SceneObject* o = nullptr;
  if (const Json* prefab = at[kPrefab]) {
    if (!prefab->is_string()) ThrowField(ctx, path + "/prefab", "expected a prefab path");
    // The keys below are applied to the copy in this tree, not to the prefab's own root.
    SceneObject* root = detail::LoadPrefabRootForField(ctx, prefab->get_ref<const std::string&>(), path + "/prefab");
    o = World::CopyToTree(*root, tree, parent);
  } else {
    if (at[kOverrides]) ThrowField(ctx, path + "/overrides", "overrides apply to prefab instances only");
    o = tree.Create("Object", parent);
  }
  if (const Json* name = at[kName]) {
    if (!name->is_string()) ThrowField(ctx, path + "/name", "expected a text");
    const std::string& n = name->get_ref<const std::string&>();
    // A slash separates names in object paths, so FindInTree could never reach such an object.
    if (n.find('/') != std::string::npos) ThrowField(ctx, path + "/name", "a name cannot contain '/'");
    o->setName(n);
  }
  if (const Json* tag = at[kTag]) {
    if (!tag->is_string()) ThrowField(ctx, path + "/tag", "expected a text");
    o->setTag(tag->get_ref<const std::string&>());
  }
  if (const Json* l = at[kLayer]) {
    // Compared as 64 bits before narrowing, so 4294967296 is refused instead of turning into layer
    // 0.
    if (!l->is_number_integer() || l->get<int64_t>() < 0 || l->get<int64_t>() > 31)
      ThrowField(ctx, path + "/layer", "expected a layer number from 0 to 31");
    o->setLayer(static_cast<int>(l->get<int64_t>()));
  }
  if (const Json* active = at[kActive]) {
    if (!active->is_boolean()) ThrowField(ctx, path + "/active", "expected true or false");
    o->SetActive(active->get<bool>());
  }
  Transform* t = o->transform();
  // Position, rotation and scale are each set only when given, so a prefab instance keeps the
  // values it was copied with for the others.
  if (const Json* position = at[kPosition]) {
    Vec3 p;
    FieldIO<Vec3>::Read(p, *position, ctx, path + "/position");
    t->setLocalPosition(p);
  }
  if (const Json* rotation = at[kRotation]) {
    Quat q;
    FieldIO<Quat>::Read(q, *rotation, ctx, path + "/rotation");
    t->setLocalRotation(q);
  }
  if (const Json* scale = at[kScale]) {
    Vec3 sc;
    FieldIO<Vec3>::Read(sc, *scale, ctx, path + "/scale");
    t->setLocalScale(sc);
  }
  // Applied before this object's own components and children are added, so overrides reach only
  // what came with the prefab.
  if (const Json* overrides = at[kOverrides]) ApplyOverrides(*overrides, *o, ctx, path + "/overrides");
  if (const Json* cs = at[kComponents]) {
    if (!cs->is_array()) ThrowField(ctx, path + "/components", "expected an array of components");
    for (size_t i = 0; i < cs->size(); ++i)
      ReadComponent((*cs)[i], *o, ctx, path + "/components/" + std::to_string(i));
  }
  if (const Json* ch = at[kChildren]) {
    if (!ch->is_array()) ThrowField(ctx, path + "/children", "expected an array of objects");
    for (size_t i = 0; i < ch->size(); ++i) ReadObject((*ch)[i], tree, t, ctx, path + "/children/" + std::to_string(i));
  }
  return o;
}

// Fields and the enabled flag are set before the object takes ownership, so it receives a
// component that is already filled in.
void AssetDatabase::ReadComponent(const Json& j, SceneObject& o, ReadContext& ctx, const JsonPath& path) {
  if (!j.is_object()) ThrowField(ctx, path, "expected a component object, found " + JsonTypeName(j));
  const Json *type = nullptr, *enabled = nullptr, *fields = nullptr;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (k == "type") type = &*it;
    else if (k == "enabled") enabled = &*it;
    else if (k == "fields") fields = &*it;
    else ThrowField(ctx, path + "/" + k, "unknown key \"" + k + "\" of a component (expected type, enabled or fields)");
  }
  if (!type || !type->is_string()) ThrowField(ctx, path + "/type", "expected a component type name");
  const std::string& typeName = type->get_ref<const std::string&>();
  const TypeDesc* desc = TypeRegistry::get().Find(typeName);
  if (!desc || desc->kind != TypeDesc::Kind::Component)
    ThrowField(ctx, path + "/type", "unknown component type \"" + typeName + "\"");
  // A registered type without a factory gets its own message, to tell it from a misspelt name.
  if (!desc->makeComponent) ThrowField(ctx, path + "/type", "the component type \"" + typeName + "\" is abstract");
  auto c = desc->makeComponent();
  if (fields) desc->ReadFields(desc->self(c.get()), *fields, ctx, path + "/fields");
  if (enabled) {
    if (!enabled->is_boolean()) ThrowField(ctx, path + "/enabled", "expected true or false");
    c->setEnabled(enabled->get<bool>());
  }
  o.AddComponentInstance(std::move(c), desc->componentInfo);
}

void AssetDatabase::ApplyOverrides(const Json& j, SceneObject& o, ReadContext& ctx, const JsonPath& path) {
  if (!j.is_object()) ThrowField(ctx, path, "expected an object of \"[Child/Path:]Type\": {fields}");
  // Two keys may name one component ("/Hand:Grip" and "Hand:Grip"); reading its fields twice
  // would leave the first reading's pending references pointing into replaced storage.
  std::vector<const void*> reached;
  for (auto& [key, fields] : j.items()) {
    // Splits at the last colon: "Arm/Hand:Grip" means the Grip on the child Arm/Hand, and plain
    // "Grip" the one on the object itself.
    const auto colon = key.rfind(':');
    const std::string objPath = colon == std::string::npos ? "" : key.substr(0, colon);
    const std::string typeName = colon == std::string::npos ? key : key.substr(colon + 1);
    Transform* at = objPath.empty() ? o.transform() : o.transform()->Find(objPath);
    if (!at) ThrowField(ctx, path + "/" + key, "the prefab has no child \"" + objPath + "\"");
    const TypeDesc* desc = TypeRegistry::get().Find(typeName);
    if (!desc || desc->kind != TypeDesc::Kind::Component)
      ThrowField(ctx, path + "/" + key, "unknown component type \"" + typeName + "\"");
    void* target = nullptr;
    // Takes the first component for which self gives a pointer, so with two of one type on an
    // object the second cannot be addressed.
    for (auto& c : at->sceneObject()->components())
      if ((target = desc->self(c.get()))) break;
    if (!target) ThrowField(ctx, path + "/" + key, "the object has no " + typeName + " to override");
    if (std::find(reached.begin(), reached.end(), target) != reached.end())
      ThrowField(ctx, path + "/" + key, "another key of these overrides already reaches this " + typeName);
    reached.push_back(target);
    desc->ReadFields(target, fields, ctx, path + "/" + key);
  }
}

// Returns the tree to the caller without placing it in the world itself.
ObjectTree AssetDatabase::BuildScene(World&, const std::string& name) {
  CheckInside(name, (root_ / "scenes").string(), "/");
  const fs::path file = SceneFile(name);
  if (!fs::exists(file)) throw AssetError(file.string(), "/", "no such scene \"" + name + "\"");
  ReadContext ctx;
  ctx.file = file.string();
  ctx.db = this;
  ObjectTree tree;
  // Refers to the local tree, so the fixups have to run before the return.
  ctx.findObject = [&tree](const std::string& p) { return FindInTree(tree, p); };
  // Each object is built as soon as the parser has read it, and its JSON let go: a big scene
  // never holds its whole document, and the allocator reuses one object's blocks for the next.
  const std::string text = ReadText(file);
  Json j;
  try {
    // All objects share one context, so their fixups pile up until the whole scene is read. The
    // index i goes into the path of any error.
    j = ParseJsonTextStreaming(text, ctx.file, "objects", [&](Json& object, size_t i) {
      ReadObject(object, tree, nullptr, ctx, JsonPath("/objects/") + std::to_string(i));
    });
  } catch (const JsonTextError& e) {
    ThrowBadJson(file, e);
  }
  if (!j.is_object()) throw AssetError(file.string(), "/", "expected an object with \"objects\"");
  for (auto& [k, _] : j.items())
    if (k != "objects") throw AssetError(file.string(), "/" + k, "unknown key of a scene (expected objects)");
  // Streamed, "objects" is left empty; anything but an array is kept for the message.
  if (j.contains("objects")) ReadObjects(j["objects"], tree, ctx, "/objects");
  // Run last, so a reference may point to an object further down the file.
  RunFixups(ctx);
  return tree;
}

void AssetDatabase::InstallSceneBuilder(World& world) {
  // The lambda keeps `this`, so the database must outlive the world's use of the builder.
  world.setSceneBuilder([this](World& w, const std::string& name) { return BuildScene(w, name); });
}

}  // namespace platform
