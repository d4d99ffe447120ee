#pragma once
#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/core/object.h"

namespace platform {

class SceneObject;

// What an operation called by name takes: nothing, or one value of one kind.
enum class OperationArgKind { None, Bool, Int, Float, Text, Object };

const char* OperationArgKindName(OperationArgKind kind);

// The one argument of a call by name. Only the member of `kind` is meaningful.
struct OperationArg {
  OperationArgKind kind = OperationArgKind::None;
  bool boolValue = false;
  int32_t intValue = 0;
  float floatValue = 0;
  std::string textValue;
  Ref<SceneObject> objectValue;

  static OperationArg Of(bool v) {
    OperationArg a;
    a.kind = OperationArgKind::Bool;
    a.boolValue = v;
    return a;
  }
  static OperationArg Of(int32_t v) {
    OperationArg a;
    a.kind = OperationArgKind::Int;
    a.intValue = v;
    return a;
  }
  static OperationArg Of(float v) {
    OperationArg a;
    a.kind = OperationArgKind::Float;
    a.floatValue = v;
    return a;
  }
  static OperationArg Of(std::string v) {
    OperationArg a;
    a.kind = OperationArgKind::Text;
    a.textValue = std::move(v);
    return a;
  }
  static OperationArg Of(const char* v) { return Of(std::string(v)); }
  static OperationArg OfObject(Ref<SceneObject> v) {
    OperationArg a;
    a.kind = OperationArgKind::Object;
    a.objectValue = std::move(v);
    return a;
  }

  // The same value as an argument of `target` kind, when it converts without loss of
  // meaning (a whole number for a real one); false otherwise.
  bool ConvertTo(OperationArgKind target);
  // For messages: `2.5`, `"text"`, `true`, the object's name.
  std::string Describe() const;
};

namespace detail {
template <class A>
struct OperationArgOf;
template <> struct OperationArgOf<bool> {
  static constexpr OperationArgKind kind = OperationArgKind::Bool;
  static bool Get(const OperationArg& a) { return a.boolValue; }
};
template <> struct OperationArgOf<int32_t> {
  static constexpr OperationArgKind kind = OperationArgKind::Int;
  static int32_t Get(const OperationArg& a) { return a.intValue; }
};
template <> struct OperationArgOf<float> {
  static constexpr OperationArgKind kind = OperationArgKind::Float;
  static float Get(const OperationArg& a) { return a.floatValue; }
};
template <> struct OperationArgOf<const std::string&> {
  static constexpr OperationArgKind kind = OperationArgKind::Text;
  static const std::string& Get(const OperationArg& a) { return a.textValue; }
};
template <> struct OperationArgOf<SceneObject*> {
  static constexpr OperationArgKind kind = OperationArgKind::Object;
  static SceneObject* Get(const OperationArg& a) { return a.objectValue.get(); }
};
}  // namespace detail

}  // namespace platform
