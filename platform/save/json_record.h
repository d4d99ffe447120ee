#pragma once
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/exceptions.h"

namespace platform {

using Json = nlohmann::json;

// A plain record that goes to and from JSON by field name. It lists its fields once:
//   template <class Self, class V> static void Fields(Self& self, V&& v) {
//     v("idLevel", self.idLevel); v("playerLevel", self.playerLevel);
//   }
template <class T>
concept JsonRecord = requires(T& t, const T& c) {
  T::Fields(t, [](const char*, auto&) {});
  T::Fields(c, [](const char*, const auto&) {});
};

// A JSON text or value that does not fit the record; the message names the JSON path.
class JsonRecordError : public Exception {
 public:
  using Exception::Exception;
  const char* kind() const noexcept override { return "JsonRecordError"; }
};

namespace json_record {

template <class F>
Json ValueToJson(const F& v);

template <class F>
void ValueFromJson(F& out, const Json& j, const std::string& path);

template <JsonRecord T>
Json ToJson(const T& record) {
  Json obj = Json::object();
  T::Fields(record, [&obj](const char* name, const auto& field) { obj[name] = ValueToJson(field); });
  return obj;
}

// Fills the fields found in `j` by name; fields absent from it keep their values,
// members the record does not know are ignored.
template <JsonRecord T>
void FromJson(T& record, const Json& j, const std::string& path = "") {
  if (!j.is_object()) throw JsonRecordError((path.empty() ? "/" : path) + ": expected an object, found " + std::string(j.type_name()));
  T::Fields(record, [&j, &path](const char* name, auto& field) {
    auto it = j.find(name);
    if (it != j.end()) ValueFromJson(field, *it, path + "/" + name);
  });
}

template <class F>
Json ValueToJson(const F& v) {
  if constexpr (JsonRecord<F>) {
    return ToJson(v);
  } else if constexpr (std::is_enum_v<F>) {
    return static_cast<int64_t>(v);
  } else if constexpr (std::is_same_v<F, std::vector<bool>>) {
    Json a = Json::array();
    for (bool b : v) a.push_back(b);
    return a;
  } else if constexpr (requires { typename F::value_type; v.begin(); } && !std::is_same_v<F, std::string>) {
    Json a = Json::array();
    for (const auto& x : v) a.push_back(ValueToJson(x));
    return a;
  } else {
    return Json(v);
  }
}

template <class F>
void ValueFromJson(F& out, const Json& j, const std::string& path) {
  auto fail = [&](const char* expected) {
    throw JsonRecordError(path + ": expected " + expected + ", found " + j.dump());
  };
  if constexpr (JsonRecord<F>) {
    FromJson(out, j, path);
  } else if constexpr (std::is_same_v<F, bool>) {
    if (!j.is_boolean()) fail("true or false");
    out = j.get<bool>();
  } else if constexpr (std::is_enum_v<F>) {
    if (!j.is_number_integer()) fail("a whole number");
    out = static_cast<F>(j.get<int64_t>());
  } else if constexpr (std::is_integral_v<F>) {
    if (!j.is_number_integer()) fail("a whole number");
    const auto v = j.get<int64_t>();
    if (v < static_cast<int64_t>(std::numeric_limits<F>::min()) ||
        (v > 0 && static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<F>::max())))
      fail("a whole number in range");
    out = static_cast<F>(v);
  } else if constexpr (std::is_floating_point_v<F>) {
    if (!j.is_number()) fail("a number");
    out = j.get<F>();
  } else if constexpr (std::is_same_v<F, std::string>) {
    if (!j.is_string()) fail("a text");
    out = j.get<std::string>();
  } else if constexpr (std::is_same_v<F, std::vector<bool>>) {
    if (!j.is_array()) fail("an array");
    F tmp(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      bool b = false;
      ValueFromJson(b, j[i], path + "/" + std::to_string(i));
      tmp[i] = b;
    }
    out = std::move(tmp);
  } else {
    static_assert(requires { typename F::value_type; }, "unsupported field type of a JSON record");
    if (!j.is_array()) fail("an array");
    F tmp(j.size());
    for (size_t i = 0; i < j.size(); ++i) ValueFromJson(tmp[i], j[i], path + "/" + std::to_string(i));
    out = std::move(tmp);
  }
}

}  // namespace json_record
}  // namespace platform
