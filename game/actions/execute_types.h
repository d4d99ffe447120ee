/*
 * Defines the choices that configure an action run, namely what runs, when, and in which phase of
 * a contact, together with the interface of something that can be run. The tables at the end pair
 * the enumerators with their names.
 */
#pragma once
#include <cstdint>

#include "platform/assets/registry.h"

namespace InspectorProgramming {

enum class ExecuteType : int32_t { Components = 0, Events = 1, Both = 2 };

// When an Executor runs its action; OnCalled only through Execute().
enum class ExecuteMoment : int32_t {
  OnCalled = 0,
  OnStarted = 1,
  OnEnable = 2,
  OnUpdate = 3,
  AfterTime = 4,
  Trigger = 5,
  Collision = 6,
};

// Compared only for the Trigger and Collision moments; an Executor set to another moment ignores
// it.
enum class ColliderMoment : int32_t { Enter = 0, Stay = 1, Exit = 2 };

class IAction {
 public:
  // Virtual, so an action deleted through an IAction pointer runs its derived destructor.
  virtual ~IAction() = default;
  virtual void Invoke() = 0;
};

}  // namespace InspectorProgramming

// The names are listed by hand, so a new enumerator needs its own row here.
PLATFORM_ENUM_NAMES(InspectorProgramming::ExecuteType, {"Components", InspectorProgramming::ExecuteType::Components},
                    {"Events", InspectorProgramming::ExecuteType::Events},
                    {"Both", InspectorProgramming::ExecuteType::Both})
PLATFORM_ENUM_NAMES(InspectorProgramming::ExecuteMoment,
                    {"OnCalled", InspectorProgramming::ExecuteMoment::OnCalled},
                    {"OnStarted", InspectorProgramming::ExecuteMoment::OnStarted},
                    {"OnEnable", InspectorProgramming::ExecuteMoment::OnEnable},
                    {"OnUpdate", InspectorProgramming::ExecuteMoment::OnUpdate},
                    {"AfterTime", InspectorProgramming::ExecuteMoment::AfterTime},
                    {"Trigger", InspectorProgramming::ExecuteMoment::Trigger},
                    {"Collision", InspectorProgramming::ExecuteMoment::Collision})
PLATFORM_ENUM_NAMES(InspectorProgramming::ColliderMoment, {"Enter", InspectorProgramming::ColliderMoment::Enter},
                    {"Stay", InspectorProgramming::ColliderMoment::Stay},
                    {"Exit", InspectorProgramming::ColliderMoment::Exit})
