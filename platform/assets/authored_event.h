#pragma once
#include <string>
#include <vector>

#include "platform/assets/registry.h"
#include "platform/runtime/operation.h"

namespace platform {

class Component;

// One entry of an authored event: call `_operation` by name, with `_argument`, on every
// component of `_target` that has it (the same call path as animation events).
// File form: {"_target": {"object": "Path"}, "_operation": "Name", "_argument": 2.5}; the
// argument is left out for none, or is true/false, a whole number, a number, a text or
// {"object": "Path"}.
struct AuthoredCall {
  static void Reflect(TypeBuilder<AuthoredCall>& b) {
    b.field("_target", &AuthoredCall::_target)
        .field("_operation", &AuthoredCall::_operation)
        .field("_argument", &AuthoredCall::_argument);
  }
  Ref<SceneObject> _target;
  std::string _operation;
  OperationArg _argument;
};

// A list of calls set up in a scene file and raised by the component that holds it. In a file
// it is the array of its calls.
class AuthoredEvent {
 public:
  AuthoredEvent() = default;
  explicit AuthoredEvent(std::vector<AuthoredCall> calls) : calls(std::move(calls)) {}

  // Checks every call against the operations its target offers. A call of a missing target,
  // of an operation the target lacks, or with an argument of another kind refuses the whole
  // event: one warning line per bad call naming `owner`'s object, `owner`'s type, `field`
  // and the operation, and from then on Invoke calls nothing. True when the event is sound.
  bool Bind(const Component& owner, const std::string& field);
  // Checked already (a copy of a checked event counts as checked).
  bool bound() const { return bound_; }
  // Makes the calls in order; a target destroyed since is passed over.
  void Invoke() const;

  bool refused() const { return refused_; }
  bool empty() const { return calls.empty(); }
  size_t size() const { return calls.size(); }

  std::vector<AuthoredCall> calls;

 private:
  bool refused_ = false;
  bool bound_ = false;
};

void RegisterAuthoredEventTypes();

template <>
struct FieldIO<OperationArg> {
  static void Read(OperationArg& out, const Json& v, ReadContext& ctx, const JsonPath& path);
  static void Remap(OperationArg& a, const RefRemapper& map) { map.Remap(a.objectValue); }
  // Scene references are not written back, like every other reference field.
  static Json Write(const OperationArg& a) {
    switch (a.kind) {
      case OperationArgKind::Bool: return Json(a.boolValue);
      case OperationArgKind::Int: return Json(a.intValue);
      case OperationArgKind::Float: return Json(a.floatValue);
      case OperationArgKind::Text: return Json(a.textValue);
      default: return nullptr;
    }
  }
};

template <>
struct FieldIO<AuthoredEvent> {
  static void Read(AuthoredEvent& out, const Json& v, ReadContext& ctx, const JsonPath& path) {
    FieldIO<std::vector<AuthoredCall>>::Read(out.calls, v, ctx, path);
  }
  static void Remap(AuthoredEvent& e, const RefRemapper& map) { FieldIO<std::vector<AuthoredCall>>::Remap(e.calls, map); }
  static Json Write(const AuthoredEvent& e) { return FieldIO<std::vector<AuthoredCall>>::Write(e.calls); }
};

}  // namespace platform
