#pragma once
#include <string>
#include <vector>

#include "game/actions/component_action.h"
#include "game/actions/execute_types.h"
#include "platform/assets/authored_event.h"
#include "platform/runtime/component.h"
#include "platform/runtime/routine.h"

namespace InspectorProgramming {

// Runs an action set up in the scene file at a chosen moment: its ComponentActions, its
// authored event list (object, operation by name, argument), or both. The event list is
// checked when the component is created (or, on an inactive object, when its scene loads, see
// CheckActionsOnSceneLoad): a call the target cannot take refuses the list.
class Executor : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<Executor>& b) {
    b.field("type", &Executor::type)
        .field("moment", &Executor::moment)
        .field("action", &Executor::action)
        .field("components", &Executor::components)
        .field("timeValue", &Executor::timeValue)
        .field("colliderTag", &Executor::colliderTag)
        .field("colliderMoment", &Executor::colliderMoment)
        .field("destroyOnFinished", &Executor::destroyOnFinished);
  }
  Executor();
  Executor(const Executor& o);

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnCollisionEnter(const platform::Collision& collision) override;
  void OnCollisionStay(const platform::Collision& collision) override;
  void OnCollisionExit(const platform::Collision& collision) override;
  void OnTriggerEnter(platform::Collider& other) override;
  void OnTriggerStay(platform::Collider& other) override;
  void OnTriggerExit(platform::Collider& other) override;
  // Components first, then the events; then gone when destroyOnFinished.
  virtual void Execute();

  // A missing or "Untagged" tag passes every filter.
  bool CompareTags(const std::string& otherTag) const;

  ExecuteType type = ExecuteType::Events;
  ExecuteMoment moment = ExecuteMoment::OnStarted;
  platform::AuthoredEvent action;
  std::vector<platform::Ref<ComponentAction>> components;
  float timeValue = 2;
  std::string colliderTag;
  ColliderMoment colliderMoment = ColliderMoment::Enter;
  bool destroyOnFinished = false;

 protected:
  void OnContact(ExecuteMoment kind, ColliderMoment phase, const std::string& otherTag);
  platform::Routine ExecuteAfter(float seconds);

 private:
  // Set once a destroyOnFinished run has happened, so the same frame runs it no more.
  bool finished_ = false;
};

void RegisterActionTypes();
// Checks the event lists of every Executor of each scene `world` loads, those on inactive objects
// too, so a bad list is refused at load whether or not its object has woken.
void CheckActionsOnSceneLoad(platform::World& world);

}  // namespace InspectorProgramming
