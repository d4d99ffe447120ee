#pragma once
#include "game/actions/execute_types.h"
#include "platform/runtime/component.h"

namespace InspectorProgramming {

// A piece of behaviour an Executor can run; the level content derives the concrete ones.
class ComponentAction : public platform::Component, public IAction {
 public:
  void Invoke() override = 0;
};

}  // namespace InspectorProgramming
