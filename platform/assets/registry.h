/*
 * Maps C++ types to JSON by name. Registering a type creates a TypeDesc, and the type's static
 * Reflect adds its fields through a TypeBuilder; each field is stored behind FieldBase and
 * forwards to the FieldIO specialisation for its C++ type. Reading passes a ReadContext and a
 * JsonPath down this chain, so a bad value can name its file and place. References to objects of
 * the same file are queued in the context as fixups, and whoever reads the file must run those
 * once its objects exist, with the context and the filled-in values still at the same addresses.
 */
#pragma once
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/exceptions.h"
#include "platform/core/json_text.h"
#include "platform/core/math.h"
#include "platform/runtime/world.h"

namespace platform {

using Json = nlohmann::json;
// Only declared, because asset_database.h includes this header; a pointer to it is all that is
// needed here.
class AssetDatabase;

// A settings or saved-data asset: loaded once per process, keeps the instance id of its file.
class Asset : public Object {
 public:
  ~Asset() override = default;
  // After the authored fields are read (a saved-data asset loads its record here).
  virtual void OnLoaded() {}
  const std::string& assetPath() const { return path_; }
  void setAssetPath(std::string p) { path_ = std::move(p); }

 private:
  std::string path_;
};

// An object template loaded from a prefab file; its objects are in no scene.
class Prefab : public Asset {
 public:
  // Null for an empty tree. If the tree has several roots, the first one stands for the prefab.
  SceneObject* root() const { return tree.roots.empty() ? nullptr : tree.roots.front(); }
  ObjectTree tree;
};

// Where in a file a value lies ("/objects/3/components/0/fields/_speed"), built only when a
// message needs it: reading passes `path + "/" + key` down without allocating; each piece
// lives until the end of the call it is passed to, so a JsonPath is never kept (keep str()).
class JsonPath {
 public:
  JsonPath(const std::string& text) : text_(text) {}  // NOLINT: paths are given as texts too
  JsonPath(const char* text) : text_(text) {}         // NOLINT
  // Keeps the parent's address and a view of the piece, and copies neither.
  JsonPath(const JsonPath* parent, std::string_view piece) : parent_(parent), text_(piece) {}
  // Asks the parent for its text first, so the pieces come out from the outermost inwards:
  // "/objects" followed by "/3" gives "/objects/3".
  std::string str() const {
    std::string out = parent_ ? parent_->str() : std::string();
    out.append(text_);
    return out;
  }
  friend JsonPath operator+(const JsonPath& path, std::string_view piece) { return JsonPath(&path, piece); }
  friend JsonPath operator+(const JsonPath& path, const std::string& piece) { return JsonPath(&path, piece); }
  friend JsonPath operator+(const JsonPath& path, const char* piece) { return JsonPath(&path, piece); }

 private:
  const JsonPath* parent_ = nullptr;
  std::string_view text_;
};

// State of one file being read.
struct ReadContext {
  // Goes into the errors raised while reading, next to the JSON path.
  std::string file;
  // When null, asset references are loaded through AssetDatabase::get().
  AssetDatabase* db = nullptr;
  // Object references wait until every object of the file exists.
  std::vector<std::function<void()>> fixups;
  // Finds an object of this file by its path of names from a root.
  std::function<SceneObject*(const std::string&)> findObject;
  // Saved records skip members they no longer have; authored files name every field right.
  bool ignoreUnknownFields = false;
};

// Being noreturn, it lets readers use a value right after the check without an else branch.
[[noreturn]] void ThrowField(const ReadContext& ctx, const JsonPath& path, const std::string& what);
std::string JsonTypeName(const Json& v);

// Lets a TypeDesc hold fields of different types in one list. The void pointers carry no type, so
// self must point to the very type the field was registered for, not to a base of it.
class FieldBase {
 public:
  explicit FieldBase(std::string n) : name(std::move(n)) {}
  virtual ~FieldBase() = default;
  virtual void Read(void* self, const Json& v, ReadContext& ctx, const JsonPath& path) const = 0;
  virtual void Remap(void* self, const RefRemapper& map) const = 0;
  // The field's value as a file holds it (references write as null: they are not saved).
  virtual Json Write(const void* self) const = 0;
  std::string name;
};

class TypeDesc {
 public:
  enum class Kind { Component, Asset, Struct };
  std::string name;
  // Stays void until TypeRegistry::Make fills it in.
  std::type_index type = typeid(void);
  Kind kind = Kind::Struct;
  // Kept in the order Reflect lists them. The lookup by name goes from the front, so the first of
  // two equal names is the one found.
  std::vector<std::unique_ptr<FieldBase>> fields;
  // Left empty for an abstract type or one without a default constructor, so test it before
  // calling.
  std::function<std::unique_ptr<Component>()> makeComponent;
  // Set for components only; null for assets and structs.
  const ComponentTypeInfo* componentInfo = nullptr;
  std::function<std::unique_ptr<Asset>()> makeAsset;
  // From an Object of this type to the pointer its fields expect.
  std::function<void*(Object*)> self;

  const FieldBase* field(const std::string& n) const;
  // Reads a JSON object of fields; an unknown field is an error naming what is known.
  void ReadFields(void* target, const Json& obj, ReadContext& ctx, const JsonPath& path) const;
  void RemapFields(void* target, const RefRemapper& map) const;
  // Every field by name, as ReadFields reads them back.
  Json WriteFields(const void* target) const;
};

// Reads one field value of type F from JSON. Specialised below for each supported kind.
template <class F, class Enable = void>
struct FieldIO;

// These two traits keep vectors and references out of the catch-all struct reader at the end,
// which would otherwise match them as well and make the choice of specialisation ambiguous.
template <class F> struct IsVectorField : std::false_type {};
template <class X, class A> struct IsVectorField<std::vector<X, A>> : std::true_type {};
template <class F> struct IsRefField : std::false_type {};
template <class X> struct IsRefField<Ref<X>> : std::true_type {};

// Enum names for files: PLATFORM_ENUM_NAMES(MyEnum, {"A", MyEnum::A}, ...).
template <class E>
struct EnumNames {
  // With no names given, an enum is read from whole numbers only.
  static constexpr bool defined = false;
};
// Takes the pairs as variadic arguments because the commas inside their braces would split an
// ordinary macro argument. It must come before the first use of the enum as a field, since a
// specialisation has to be declared before the general template is used for that type.
#define PLATFORM_ENUM_NAMES(E, ...)                                          \
  template <>                                                                \
  struct platform::EnumNames<E> {                                            \
    static constexpr bool defined = true;                                    \
    static const std::vector<std::pair<const char*, E>>& items() {           \
      static const std::vector<std::pair<const char*, E>> v{__VA_ARGS__};    \
      return v;                                                              \
    }                                                                        \
  };

// Passed to Reflect while a type is being registered. It writes straight into the TypeDesc it
// refers to, and field() returns the builder so that calls can be chained.
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeDesc& d) : desc_(d) {}
  template <class F, class C>
  TypeBuilder& field(const char* name, F C::*member);
  TypeDesc& desc() { return desc_; }

 private:
  TypeDesc& desc_;
};

// A type without a suitable Reflect can still be registered; it then has no fields, and a file
// that gives it one gets the unknown field error unless the context ignores those.
template <class T>
concept HasReflect = requires(TypeBuilder<T>& b) { T::Reflect(b); };

// Every authored type by name. Types list their fields in a static Reflect(TypeBuilder<T>&).
class TypeRegistry {
 public:
  static TypeRegistry& get();

  template <class T>
  TypeDesc& Component(const std::string& name) {
    // Spelled with its namespace, because inside this class the plain name means the member
    // function.
    static_assert(std::is_base_of_v<platform::Component, T>);
    TypeDesc& d = Make<T>(name, TypeDesc::Kind::Component);
    ComponentTypeInfo& info = TypeInfoOf<T>();
    info.name = name;
    d.componentInfo = &info;
    // An abstract base can be registered for its description and its remapping, but gets no
    // factory.
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
      d.makeComponent = [] { return std::unique_ptr<platform::Component>(std::make_unique<T>()); };
    const TypeDesc* dp = &d;
    // Holding the bare pointer works because descriptions live on the heap and are not removed by
    // this class. The component goes through self first, which turns the base reference into the T
    // pointer its fields expect.
    info.remap = [dp](platform::Component& c, const RefRemapper& m) { dp->RemapFields(dp->self(&c), m); };
    return d;
  }
  template <class T>
  TypeDesc& Asset(const std::string& name) {
    static_assert(std::is_base_of_v<platform::Asset, T>);
    TypeDesc& d = Make<T>(name, TypeDesc::Kind::Asset);
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
      d.makeAsset = [] { return std::unique_ptr<platform::Asset>(std::make_unique<T>()); };
    return d;
  }
  // A plain record read inline where a field of its type appears.
  template <class T>
  TypeDesc& Struct(const std::string& name) {
    return Make<T>(name, TypeDesc::Kind::Struct);
  }

  const TypeDesc* Find(const std::string& name) const;
  const TypeDesc* Find(std::type_index type) const;
  std::vector<std::string> Names(TypeDesc::Kind kind) const;

 private:
  template <class T>
  TypeDesc& Make(const std::string& name, TypeDesc::Kind kind) {
    // Registering twice (tests, several start-ups) keeps the first description.
    if (auto it = byType_.find(typeid(T)); it != byType_.end()) return *it->second;
    auto d = std::make_unique<TypeDesc>();
    d->name = name;
    d->type = typeid(T);
    d->kind = kind;
    if constexpr (std::is_base_of_v<Object, T>)
      d->self = [](Object* o) -> void* { return static_cast<void*>(dynamic_cast<T*>(o)); };
    else
      d->self = [](Object*) -> void* { return nullptr; };
    // Refers to the object on the heap, so it stays valid when the owning pointer is moved into
    // descs_ below.
    TypeDesc& ref = *d;
    byName_[name] = d.get();
    byType_[typeid(T)] = d.get();
    descs_.push_back(std::move(d));
    // Runs after the type is in both maps, so a registration of the same type from within Reflect
    // finds this description instead of starting over.
    if constexpr (HasReflect<T>) {
      TypeBuilder<T> b(ref);
      T::Reflect(b);
    }
    return ref;
  }
  std::vector<std::unique_ptr<TypeDesc>> descs_;
  std::unordered_map<std::string, TypeDesc*> byName_;
  std::unordered_map<std::type_index, TypeDesc*> byType_;
};

// Joins the untyped field interface to the typed reader: it casts self to T, picks the member and
// leaves the rest to FieldIO<F>.
template <class T, class F>
class MemberField final : public FieldBase {
 public:
  MemberField(const char* n, F T::*m) : FieldBase(n), member_(m) {}
  void Read(void* self, const Json& v, ReadContext& ctx, const JsonPath& path) const override {
    FieldIO<F>::Read(static_cast<T*>(self)->*member_, v, ctx, path);
  }
  void Remap(void* self, const RefRemapper& map) const override {
    FieldIO<F>::Remap(static_cast<T*>(self)->*member_, map);
  }
  Json Write(const void* self) const override { return FieldIO<F>::Write(static_cast<const T*>(self)->*member_); }

 private:
  F T::*member_;
};

template <class T>
template <class F, class C>
TypeBuilder<T>& TypeBuilder<T>::field(const char* name, F C::*member) {
  static_assert(std::is_base_of_v<C, T>);
  // A member inherited from a base has the type F C::*, with C the base. Converting it to F T::*
  // lets a derived type list such fields in its own Reflect, and the stored field can then work
  // from a T pointer.
  F T::*m = member;
  desc_.fields.push_back(std::make_unique<MemberField<T, F>>(name, m));
  return *this;
}

// ---- field kinds ----

template <class F>
struct FieldIO<F, std::enable_if_t<std::is_arithmetic_v<F> && !std::is_same_v<F, bool>>> {
  static void Read(F& out, const Json& v, ReadContext& ctx, const JsonPath& path) {
    if (!v.is_number()) ThrowField(ctx, path, "expected a number, found " + JsonTypeName(v));
    // Whole numbers are kept apart from fractions: 2.0 is held as a floating value and is refused
    // for an integer field, though a float field accepts 2.
    if constexpr (std::is_integral_v<F>) {
      using L = std::numeric_limits<F>;
      // The two JSON integer forms are compared in their own types, so nothing wraps before the
      // check. For int8_t, 200 fails against 127; for uint8_t, -1 fails against 0. The test for
      // values up to 0 keeps a negative number from being cast to a huge unsigned one.
      bool inRange = false;
      if (v.is_number_unsigned())
        inRange = v.get<uint64_t>() <= static_cast<uint64_t>(L::max());
      else if (v.is_number_integer())
        inRange = v.get<int64_t>() >= static_cast<int64_t>(L::min()) &&
                  (v.get<int64_t>() <= 0 || static_cast<uint64_t>(v.get<int64_t>()) <= static_cast<uint64_t>(L::max()));
      else
        ThrowField(ctx, path, "expected a whole number, found " + v.dump());
      if (!inRange)
        ThrowField(ctx, path,
                   "expected a whole number from " + std::to_string(L::min()) + " to " + std::to_string(L::max()) +
                       ", found " + v.dump());
      out = v.is_number_unsigned() ? static_cast<F>(v.get<uint64_t>()) : static_cast<F>(v.get<int64_t>());
    } else {
      // A double beyond the float range has no float value.
      const double d = v.get<double>();
      // Tested before the cast: 1e39 is a valid double but is refused for a float field.
      if (d > static_cast<double>(std::numeric_limits<F>::max()) || d < -static_cast<double>(std::numeric_limits<F>::max()))
        ThrowField(ctx, path, "expected a number within range, found " + v.dump());
      out = static_cast<F>(d);
    }
  }
  static void Remap(F&, const RefRemapper&) {}
  static Json Write(const F& v) { return Json(v); }
};

template <>
struct FieldIO<bool> {
  static void Read(bool& out, const Json& v, ReadContext& ctx, const JsonPath& path) {
    // Strict on purpose of type: 0 and 1 are not accepted in place of false and true.
    if (!v.is_boolean()) ThrowField(ctx, path, "expected true or false, found " + JsonTypeName(v));
    out = v.get<bool>();
  }
  static void Remap(bool&, const RefRemapper&) {}
  static Json Write(bool v) { return Json(v); }
};

template <>
struct FieldIO<std::string> {
  static void Read(std::string& out, const Json& v, ReadContext& ctx, const JsonPath& path) {
    if (!v.is_string()) ThrowField(ctx, path, "expected a text, found " + JsonTypeName(v));
    out = v.get<std::string>();
  }
  static void Remap(std::string&, const RefRemapper&) {}
  static Json Write(const std::string& v) { return Json(v); }
};

void ReadFloats(float* out, int minCount, int maxCount, const Json& v, ReadContext& ctx, const JsonPath& path,
                const char* what);

template <>
struct FieldIO<Vec2> {
  static void Read(Vec2& o, const Json& v, ReadContext& c, const JsonPath& p) {
    // Hands over the address of x and lets ReadFloats fill the components after it, which relies
    // on them lying next to each other in memory. Vec3 and Vec4 do the same.
    ReadFloats(&o.x, 2, 2, v, c, p, "[x, y]");
  }
  static void Remap(Vec2&, const RefRemapper&) {}
  static Json Write(const Vec2& v) { return Json::array({v.x, v.y}); }
};
template <>
struct FieldIO<Vec3> {
  static void Read(Vec3& o, const Json& v, ReadContext& c, const JsonPath& p) {
    ReadFloats(&o.x, 3, 3, v, c, p, "[x, y, z]");
  }
  static void Remap(Vec3&, const RefRemapper&) {}
  static Json Write(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
};
template <>
struct FieldIO<Vec4> {
  static void Read(Vec4& o, const Json& v, ReadContext& c, const JsonPath& p) {
    ReadFloats(&o.x, 4, 4, v, c, p, "[x, y, z, w]");
  }
  static void Remap(Vec4&, const RefRemapper&) {}
  static Json Write(const Vec4& v) { return Json::array({v.x, v.y, v.z, v.w}); }
};
// [x, y, z] euler degrees, or [x, y, z, w] quaternion.
template <>
struct FieldIO<Quat> {
  static void Read(Quat& o, const Json& v, ReadContext& c, const JsonPath& p);
  static void Remap(Quat&, const RefRemapper&) {}
  // Writes four numbers, so Read takes them as a quaternion; three would be read as euler degrees.
  static Json Write(const Quat& q) { return Json::array({q.x, q.y, q.z, q.w}); }
};
// [r, g, b], [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldIO<Color> {
  static void Read(Color& o, const Json& v, ReadContext& c, const JsonPath& p);
  static void Remap(Color&, const RefRemapper&) {}
  // Alpha is written even when it is 1, so the array has four numbers.
  static Json Write(const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }
};

template <class E>
struct FieldIO<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void Read(E& out, const Json& v, ReadContext& ctx, const JsonPath& path) {
    // Also true for unsigned values, so it covers each whole number the parser can hold as an
    // integer.
    if (v.is_number_integer()) {
      out = static_cast<E>(v.get<int64_t>());
      return;
    }
    if constexpr (EnumNames<E>::defined) {
      if (v.is_string()) {
        const auto s = v.get<std::string>();
        std::string known;
        // The match is exact, including upper and lower case. The names passed on the way are
        // gathered, so when the loop ends without a match the message can list all of them.
        for (auto& [n, e] : EnumNames<E>::items()) {
          if (s == n) {
            out = e;
            return;
          }
          known += (known.empty() ? "" : ", ") + std::string(n);
        }
        ThrowField(ctx, path, "unknown name \"" + s + "\" (expected one of: " + known + ")");
      }
      ThrowField(ctx, path, "expected a name or a number, found " + JsonTypeName(v));
    } else {
      ThrowField(ctx, path, "expected a number, found " + JsonTypeName(v));
    }
  }
  static void Remap(E&, const RefRemapper&) {}
  // Written as a number even if the enum has names; Read accepts that form for both kinds of enum.
  static Json Write(E v) { return Json(static_cast<int64_t>(v)); }
};

template <class F>
struct FieldIO<std::vector<F>> {
  static void Read(std::vector<F>& out, const Json& v, ReadContext& ctx, const JsonPath& path) {
    if (!v.is_array()) ThrowField(ctx, path, "expected an array, found " + JsonTypeName(v));
    // Clearing first makes the elements start from their defaults, so an entry that omits some
    // fields does not inherit them from the old contents.
    out.clear();
    // Sized once, before any element is read. A reference inside an element leaves its own address
    // in a fixup, and growing the vector during the loop could move the elements and leave that
    // address dangling.
    out.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) FieldIO<F>::Read(out[i], v[i], ctx, path + "/" + std::to_string(i));
  }
  static void Remap(std::vector<F>& v, const RefRemapper& map) {
    for (auto& x : v) FieldIO<F>::Remap(x, map);
  }
  static Json Write(const std::vector<F>& v) {
    Json a = Json::array();
    for (const auto& x : v) a.push_back(FieldIO<F>::Write(x));
    return a;
  }
};

// std::vector<bool> hands out proxies, not bool&, so it reads element by element.
template <>
struct FieldIO<std::vector<bool>> {
  static void Read(std::vector<bool>& out, const Json& v, ReadContext& ctx, const JsonPath& path) {
    if (!v.is_array()) ThrowField(ctx, path, "expected an array, found " + JsonTypeName(v));
    out.assign(v.size(), false);
    for (size_t i = 0; i < v.size(); ++i) {
      // A real bool gives FieldIO<bool> something to bind its reference to; the result is then
      // copied into the proxy.
      bool b = false;
      FieldIO<bool>::Read(b, v[i], ctx, path + "/" + std::to_string(i));
      out[i] = b;
    }
  }
  static void Remap(std::vector<bool>&, const RefRemapper&) {}
  static Json Write(const std::vector<bool>& v) {
    Json a = Json::array();
    for (bool b : v) a.push_back(b);
    return a;
  }
};

namespace detail {
SceneObject* ResolveObjectPath(ReadContext& ctx, const std::string& objPath, const JsonPath& jsonPath);
Asset* LoadAssetForField(ReadContext& ctx, const std::string& assetPath, const JsonPath& jsonPath);
SceneObject* LoadPrefabRootForField(ReadContext& ctx, const std::string& assetPath, const JsonPath& jsonPath);
}  // namespace detail

// null, {"object": "Root/Child"} (same file, optional "index"), or {"asset": "folder/Name"}.
template <class T>
struct FieldIO<Ref<T>> {
  // Chooses what a reference points to on an object. The index counts only components that match
  // T, from 0, so index 1 means the second of them; out of range gives null, which the callers
  // report. For SceneObject the index plays no part.
  static T* Pick(SceneObject* o, int index) {
    if constexpr (std::is_same_v<T, SceneObject>) {
      return o;
    } else if constexpr (std::is_base_of_v<Component, T>) {
      auto list = o->GetComponents<T>();
      return index >= 0 && index < static_cast<int>(list.size()) ? list[index] : nullptr;
    } else {
      return nullptr;
    }
  }
  static void Read(Ref<T>& out, const Json& v, ReadContext& ctx, const JsonPath& path) {
    // Reset first, so null in the file clears an earlier target, and an object reference stays
    // empty until its fixup runs.
    out.reset();
    if (v.is_null()) return;
    if (!v.is_object() || (!v.contains("object") && !v.contains("asset")))
      ThrowField(ctx, path, "expected null, {\"object\": path} or {\"asset\": path}, found " + DescribeJson(v));
    int index = 0;
    if (v.contains("index")) {
      if (!v["index"].is_number_integer()) ThrowField(ctx, path + "/index", "expected a whole number");
      index = v["index"].get<int>();
    }
    for (auto& [k, _] : v.items())
      if (k != "object" && k != "asset" && k != "index")
        ThrowField(ctx, path + "/" + k, "unknown key of a reference (expected object, asset or index)");
    // Checked before the object key, so the asset wins if both are present.
    if (v.contains("asset")) {
      if (!v["asset"].is_string()) ThrowField(ctx, path + "/asset", "expected an asset path");
      const std::string a = v["asset"].get<std::string>();
      // An asset lies in another file and can be loaded at once, with no fixup. If T is an asset
      // type, the reference is to the asset itself; otherwise the path must name a prefab, and the
      // target is its root or a component on that root.
      if constexpr (std::is_base_of_v<Asset, T>) {
        Asset* asset = detail::LoadAssetForField(ctx, a, path);
        T* typed = dynamic_cast<T*>(asset);
        if (!typed) ThrowField(ctx, path, "the asset " + a + " is not of the expected type");
        out = Ref<T>(typed);
      } else {
        SceneObject* root = detail::LoadPrefabRootForField(ctx, a, path);
        T* p = Pick(root, index);
        if (!p) ThrowField(ctx, path, "the prefab " + a + " has no component of the expected type on its root");
        out = Ref<T>(p);
      }
      return;
    }
    if (!v["object"].is_string()) ThrowField(ctx, path + "/object", "expected an object path");
    const std::string objPath = v["object"].get<std::string>();
    // The fixup writes through these addresses after Read has returned, so both the Ref and the
    // context must stay in place until then. Copying or moving the owner in between would leave
    // the fixup pointing at the old Ref.
    Ref<T>* slot = &out;
    ReadContext* c = &ctx;
    // The path is turned into a string here because a JsonPath only views pieces that end with the
    // current call. The object path and index are copied for the same reason.
    ctx.fixups.push_back([slot, c, objPath, path = path.str(), index] {
      SceneObject* o = detail::ResolveObjectPath(*c, objPath, path);
      T* p = Pick(o, index);
      if (!p) ThrowField(*c, path, "dangling reference: the object " + objPath + " has no component of the expected type");
      *slot = Ref<T>(p);
    });
  }
  static void Remap(Ref<T>& r, const RefRemapper& map) { map.Remap(r); }
  static Json Write(const Ref<T>&) { return nullptr; }
};

// Any other class type must be a registered struct.
template <class F>
struct FieldIO<F, std::enable_if_t<std::is_class_v<F> && !std::is_base_of_v<Object, F> &&
                                   !IsVectorField<F>::value && !IsRefField<F>::value>> {
  // Finds the description of F at the time of use, so the struct must be registered before a value
  // is read or written, not before the type that contains it. Writing passes a null context,
  // having no file to name, and gets a plain Exception instead of an AssetError.
  static const TypeDesc& Desc(ReadContext* ctx, const JsonPath& path) {
    const TypeDesc* d = TypeRegistry::get().Find(typeid(F));
    if (!d) {
      if (ctx) ThrowField(*ctx, path, std::string("the field's type is not registered: ") + typeid(F).name());
      throw Exception(std::string("unregistered struct type ") + typeid(F).name());
    }
    return *d;
  }
  static void Read(F& out, const Json& v, ReadContext& ctx, const JsonPath& path) {
    // Passes the same path on, and ReadFields adds the key of each member, so an error inside a
    // nested struct shows the full way to it.
    Desc(&ctx, path).ReadFields(&out, v, ctx, path);
  }
  static void Remap(F& v, const RefRemapper& map) {
    // An unregistered struct is passed over here, while reading or writing one throws.
    if (const TypeDesc* d = TypeRegistry::get().Find(typeid(F))) d->RemapFields(&v, map);
  }
  static Json Write(const F& v) { return Desc(nullptr, "").WriteFields(&v); }
};

}  // namespace platform
