/*
 * Turns the JSON of a call's argument into a typed value, checks an event's calls against their
 * targets, and raises them. Reading only fills in the data; Bind has to wait until object
 * references are resolved, because it looks through the components of the targets. Bind also
 * converts arguments in place and leaves its verdict in refused_, which Invoke consults before
 * sending any message.
 */
#include "platform/assets/authored_event.h"

#include "platform/core/log.h"
#include "platform/runtime/scene_object.h"

namespace platform {

void FieldIO<OperationArg>::Read(OperationArg& out, const Json& v, ReadContext& ctx, const JsonPath& path) {
  out = OperationArg{};
  if (v.is_null()) return;
  if (v.is_boolean()) {
    out = OperationArg::Of(v.get<bool>());
  } else if (v.is_number_integer() || v.is_number_unsigned()) {
    // Unsigned values are compared as uint64_t, since a huge one would turn negative as int64_t
    // and slip under the limit. 3000000000 is refused here, while 2147483647 passes.
    if (v.is_number_unsigned() ? v.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)
                               : (v.get<int64_t>() > INT32_MAX || v.get<int64_t>() < INT32_MIN))
      ThrowField(ctx, path, "the whole number " + v.dump() + " is out of range");
    out = OperationArg::Of(static_cast<int32_t>(v.get<int64_t>()));
  } else if (v.is_number()) {
    out = OperationArg::Of(v.get<float>());
  } else if (v.is_string()) {
    out = OperationArg::Of(v.get<std::string>());
  } else if (v.is_object()) {
    out.kind = OperationArgKind::Object;
    // An object reference is filled in later through the address of out.objectValue, so the
    // argument must not move before the fixups run.
    FieldIO<Ref<SceneObject>>::Read(out.objectValue, v, ctx, path);
  } else {
    ThrowField(ctx, path,
               "expected nothing, true or false, a number, a text or {\"object\": path}, found " + JsonTypeName(v));
  }
}

bool AuthoredEvent::Bind(const Component& owner, const std::string& field) {
  const SceneObject* holder = owner.sceneObject();
  const std::string where =
      owner.typeName() + " on \"" + (holder ? holder->name() : std::string("?")) + "\", " + field;
  bool sound = true;
  for (size_t i = 0; i < calls.size(); ++i) {
    AuthoredCall& c = calls[i];
    const std::string at = where + "[" + std::to_string(i) + "]";
    SceneObject* target = c._target.get();
    if (!target) {
      Log::Warning(at + ": no object to call \"" + c._operation + "\" on; the event is refused");
      sound = false;
      // Carries on, so that one pass reports every bad call.
      continue;
    }
    const Component* offering = nullptr;
    // The first live component with the operation decides which kind of argument is wanted.
    for (const auto& comp : target->components())
      if (!comp->lifecycle().destroyed && comp->HasOperation(c._operation)) {
        offering = comp.get();
        break;
      }
    if (!offering) {
      Log::Warning(at + ": \"" + target->name() + "\" has no operation \"" + c._operation +
                   "\"; the event is refused");
      sound = false;
      continue;
    }
    const OperationArgKind wanted = offering->OperationKind(c._operation);
    // Described before the conversion, so the warning quotes the argument as it was given.
    const std::string given = c._argument.Describe();
    if (!c._argument.ConvertTo(wanted)) {
      Log::Warning(at + ": operation \"" + c._operation + "\" of " + offering->typeName() + " on \"" +
                   target->name() + "\" takes " + OperationArgKindName(wanted) + ", the event gives " + given +
                   "; the event is refused");
      sound = false;
    }
  }
  // Set afresh by each Bind, so a later one can lift an earlier refusal; an empty list is sound.
  refused_ = !sound;
  bound_ = true;
  return sound;
}

void AuthoredEvent::Invoke() const {
  if (refused_) return;
  // A copy: a call may change the list's owner (destroy it, even).
  const std::vector<AuthoredCall> now = calls;
  for (const AuthoredCall& c : now)
    if (SceneObject* target = c._target.get()) target->SendMessage(c._operation, c._argument);
}

void RegisterAuthoredEventTypes() { TypeRegistry::get().Struct<AuthoredCall>("AuthoredCall"); }

}  // namespace platform
