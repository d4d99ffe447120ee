/*
 * Holds the non-template half of field reading: lookups in the type registry, the walk from a JSON
 * object to the fields of a described type, and the readers for rotations, colours and references
 * to objects or assets. TypeDesc::ReadFields matches a key to a field and hands the value on with
 * a longer path, so nested structs come back through it. Bad values found here are reported
 * through ThrowField, which joins the context's file with the path to the value.
 */
#include "platform/assets/registry.h"

#include <algorithm>
#include <limits>

#include "platform/assets/asset_database.h"

namespace platform {

void ThrowField(const ReadContext& ctx, const JsonPath& path, const std::string& what) {
  throw AssetError(ctx.file, path.str(), what);
}

std::string JsonTypeName(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::string: return "a text";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "a number";
    default: return "a value";
  }
}

TypeRegistry& TypeRegistry::get() {
  static TypeRegistry r;
  return r;
}

// A null result means the name was never registered; the caller decides whether that is an error.
const TypeDesc* TypeRegistry::Find(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

const TypeDesc* TypeRegistry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

// Sorted by name, so the result does not depend on the order of registration.
std::vector<std::string> TypeRegistry::Names(TypeDesc::Kind kind) const {
  std::vector<std::string> out;
  for (auto& d : descs_)
    if (d->kind == kind) out.push_back(d->name);
  std::sort(out.begin(), out.end());
  return out;
}

const FieldBase* TypeDesc::field(const std::string& n) const {
  for (auto& f : fields)
    if (f->name == n) return f.get();
  return nullptr;
}

// Walks the keys in the JSON, not the fields of the type, so a field the file leaves out keeps the
// value that target already has.
void TypeDesc::ReadFields(void* target, const Json& obj, ReadContext& ctx, const JsonPath& path) const {
  if (!obj.is_object()) ThrowField(ctx, path, "expected an object of " + name + " fields, found " + JsonTypeName(obj));
  for (auto& [key, value] : obj.items()) {
    const FieldBase* f = field(key);
    if (!f && ctx.ignoreUnknownFields) continue;
    if (!f) {
      std::string known;
      for (auto& x : fields) known += (known.empty() ? "" : ", ") + x->name;
      ThrowField(ctx, path + "/" + key,
                 "unknown field \"" + key + "\" of " + name + " (expected " +
                     (known.empty() ? std::string("no fields") : "one of: " + known) + ")");
    }
    f->Read(target, value, ctx, path + "/" + key);
  }
}

void TypeDesc::RemapFields(void* target, const RefRemapper& map) const {
  // TypeDesc::self yields null for an object of another type and for plain structs, so there may
  // be nothing to remap.
  if (!target) return;
  for (auto& f : fields) f->Remap(target, map);
}

Json TypeDesc::WriteFields(const void* target) const {
  Json obj = Json::object();
  for (auto& f : fields) obj[f->name] = f->Write(target);
  return obj;
}

// Writes only as many floats as the array holds: with 3 to 4 allowed and three given, out[3] keeps
// the caller's default.
void ReadFloats(float* out, int minCount, int maxCount, const Json& v, ReadContext& ctx, const JsonPath& path,
                const char* what) {
  if (!v.is_array() || static_cast<int>(v.size()) < minCount || static_cast<int>(v.size()) > maxCount)
    ThrowField(ctx, path, std::string("expected ") + what + ", found " + DescribeJson(v));
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) ThrowField(ctx, path + "/" + std::to_string(i), "expected a number");
    const double d = v[i].get<double>();
    // Checked as a double, because converting a value beyond the float range is undefined.
    if (d > std::numeric_limits<float>::max() || d < -std::numeric_limits<float>::max())
      ThrowField(ctx, path + "/" + std::to_string(i), "expected a number within range, found " + v[i].dump());
    out[i] = static_cast<float>(d);
  }
}

void FieldIO<Quat>::Read(Quat& o, const Json& v, ReadContext& c, const JsonPath& p) {
  float f[4] = {0, 0, 0, 1};
  ReadFloats(f, 3, 4, v, c, p, "[x, y, z] euler degrees or [x, y, z, w]");
  if (v.size() == 3)
    o = EulerToQuat({f[0], f[1], f[2]});
  else
    o = glm::normalize(Quat(f[3], f[0], f[1], f[2]));
}

void FieldIO<Color>::Read(Color& o, const Json& v, ReadContext& c, const JsonPath& p) {
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    // "#FF8000" gives 255/255 = 1, 128/255 = about 0.5 and 0, with alpha 1. It runs only after the
    // check below, since std::stoi throws on text that does not start as a number.
    auto hex = [&](size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16) / 255.f; };
    const bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                    s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!ok) ThrowField(c, p, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found " + DescribeJson(v));
    o = Color(hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.f);
    return;
  }
  float f[4] = {1, 1, 1, 1};
  ReadFloats(f, 3, 4, v, c, p, "a colour [r, g, b, a] or \"#RRGGBB\"");
  o = Color(f[0], f[1], f[2], f[3]);
}

namespace detail {

SceneObject* ResolveObjectPath(ReadContext& ctx, const std::string& objPath, const JsonPath& jsonPath) {
  SceneObject* o = ctx.findObject ? ctx.findObject(objPath) : nullptr;
  if (!o) ThrowField(ctx, jsonPath, "dangling reference: no object at path \"" + objPath + "\" in this file");
  return o;
}

Asset* LoadAssetForField(ReadContext& ctx, const std::string& assetPath, const JsonPath& jsonPath) {
  // A context without a database uses the shared one.
  AssetDatabase* db = ctx.db ? ctx.db : &AssetDatabase::get();
  // Comes before Exists, so a path out of the asset folder is refused without looking for the
  // file.
  AssetDatabase::CheckInside(assetPath, ctx.file, jsonPath.str());
  if (!db->Exists(assetPath)) ThrowField(ctx, jsonPath, "dangling reference: no asset \"" + assetPath + "\"");
  return db->LoadAsset(assetPath);
}

SceneObject* LoadPrefabRootForField(ReadContext& ctx, const std::string& assetPath, const JsonPath& jsonPath) {
  Asset* a = LoadAssetForField(ctx, assetPath, jsonPath);
  auto* p = dynamic_cast<Prefab*>(a);
  // A prefab with an empty tree has no root to refer to, so it is refused as well.
  if (!p || !p->root()) ThrowField(ctx, jsonPath, "the asset \"" + assetPath + "\" is not a prefab");
  return p->root();
}

}  // namespace detail
}  // namespace platform
