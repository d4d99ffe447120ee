#pragma once
#include <string>
#include <typeinfo>

#include "platform/assets/registry.h"
#include "platform/core/exceptions.h"

namespace platform {

// A plain record that goes to and from JSON by field name. Its fields are the ones it lists
// for the asset registry, once:
//   static void Reflect(TypeBuilder<Data>& b) { b.field("count", &Data::count); }
template <class T>
concept JsonRecord = HasReflect<T> && std::is_class_v<T> && !std::is_base_of_v<Object, T>;

// A JSON text or value that does not fit the record; the message names the JSON path.
class JsonRecordError : public Exception {
 public:
  using Exception::Exception;
  const char* kind() const noexcept override { return "JsonRecordError"; }
};

namespace json_record {

// The record's description in the type registry, registered on first use.
template <JsonRecord T>
const TypeDesc& Describe() {
  auto& registry = TypeRegistry::get();
  if (const TypeDesc* d = registry.Find(typeid(T))) return *d;
  if constexpr (requires { T::kTypeName; })
    return registry.Struct<T>(T::kTypeName);
  else
    return registry.Struct<T>(typeid(T).name());
}

template <JsonRecord T>
Json ToJson(const T& record) {
  return Describe<T>().WriteFields(&record);
}

// Fills the fields found in `j` by name; fields absent from it keep their values,
// members the record does not know are ignored.
template <JsonRecord T>
void FromJson(T& record, const Json& j, const std::string& path = "") {
  ReadContext ctx;
  ctx.ignoreUnknownFields = true;
  try {
    Describe<T>().ReadFields(&record, j, ctx, path);
  } catch (const AssetError& e) {
    // No file here: the message starts with the JSON path.
    std::string message = e.what();
    if (message.rfind(": ", 0) == 0) message.erase(0, 2);
    throw JsonRecordError(message);
  }
}

}  // namespace json_record
}  // namespace platform
