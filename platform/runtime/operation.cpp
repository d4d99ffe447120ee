/*
 * Gives operation arguments their readable names and values, and their one conversion between
 * kinds.
 */
#include "platform/runtime/operation.h"

#include <fmt/format.h>

#include "platform/runtime/scene_object.h"

namespace platform {

const char* OperationArgKindName(OperationArgKind kind) {
  switch (kind) {
    case OperationArgKind::None: return "nothing";
    case OperationArgKind::Bool: return "a true or false";
    case OperationArgKind::Int: return "a whole number";
    case OperationArgKind::Float: return "a number";
    case OperationArgKind::Text: return "a text";
    case OperationArgKind::Object: return "an object";
  }
  return "?";
}

// Only Int to Float changes anything: 3 becomes 3.0 in floatValue and the kind follows. On false
// the argument is left as it was, so a caller may still use or describe it.
bool OperationArg::ConvertTo(OperationArgKind target) {
  if (kind == target) return true;
  if (kind == OperationArgKind::Int && target == OperationArgKind::Float) {
    floatValue = static_cast<float>(intValue);
    kind = target;
    return true;
  }
  return false;
}

std::string OperationArg::Describe() const {
  switch (kind) {
    case OperationArgKind::None: return "nothing";
    case OperationArgKind::Bool: return boolValue ? "true" : "false";
    case OperationArgKind::Int: return std::to_string(intValue);
    case OperationArgKind::Float: return fmt::format("{}", floatValue);
    case OperationArgKind::Text: return "\"" + textValue + "\"";
    case OperationArgKind::Object: {
      // The reference can come back null, so the name is read only after a check.
      SceneObject* o = objectValue.get();
      return o ? "the object " + o->name() : "a missing object";
    }
  }
  return "?";
}

}  // namespace platform
