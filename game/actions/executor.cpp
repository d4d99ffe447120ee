/*
 * Turns component callbacks into runs of a configured action. Each callback compares the
 * configured moment with its own and, on a match, ends in Execute, either directly, through a
 * delayed routine or through the tag and phase filter in OnContact. Execute can also be called by
 * name as an operation. The event list must be bound to its owner, which happens in Awake or
 * earlier in the scene load hook.
 */
#include "game/actions/executor.h"

#include "game/actions/cursor_replacement.h"
#include "platform/physics/physics.h"
#include "platform/runtime/world.h"

namespace InspectorProgramming {

Executor::Executor() { RegisterOperation("Execute", &Executor::Execute); }

// finished_ is left out on purpose of the list: it starts false, so a copy of an Executor that has
// already finished can still run.
Executor::Executor(const Executor& o)
    : Component(o),
      type(o.type),
      moment(o.moment),
      action(o.action),
      components(o.components),
      timeValue(o.timeValue),
      colliderTag(o.colliderTag),
      colliderMoment(o.colliderMoment),
      destroyOnFinished(o.destroyOnFinished) {
  RegisterOperation("Execute", &Executor::Execute);
}

void Executor::Awake() {
  // The scene load hook may have bound the list already; the test keeps it from being bound twice.
  if (!action.bound()) action.Bind(*this, "action");
}

void Executor::OnEnable() {
  if (moment == ExecuteMoment::OnEnable) Execute();
}

void Executor::Start() {
  if (moment == ExecuteMoment::AfterTime) StartRoutine(ExecuteAfter(timeValue));
  if (moment == ExecuteMoment::OnStarted) Execute();
}

// With timeValue 2, a frame at 10 s schedules a run for about 12 s and the next frame adds
// another, so many routines wait side by side.
void Executor::Update() {
  // One delayed run scheduled per frame: after the first delay it runs every frame.
  if (moment == ExecuteMoment::OnUpdate) StartRoutine(ExecuteAfter(timeValue));
}

platform::Routine Executor::ExecuteAfter(float seconds) {
  co_await platform::Seconds{seconds};
  Execute();
}

// The match is exact. With the filter "Player", a "Player" or untagged object passes and "Enemy"
// does not; an empty filter lets only untagged objects through.
bool Executor::CompareTags(const std::string& otherTag) const {
  if (otherTag.empty() || otherTag == "Untagged") return true;
  return colliderTag == otherTag;
}

void Executor::OnContact(ExecuteMoment kind, ColliderMoment phase, const std::string& otherTag) {
  if (CompareTags(otherTag) && colliderMoment == phase && moment == kind) Execute();
}

// A collision without a scene object yields an empty tag, which CompareTags accepts.
static std::string TagOf(const platform::Collision& c) { return c.sceneObject ? c.sceneObject->tag() : std::string(); }

void Executor::OnCollisionEnter(const platform::Collision& c) {
  OnContact(ExecuteMoment::Collision, ColliderMoment::Enter, TagOf(c));
}
void Executor::OnCollisionStay(const platform::Collision& c) {
  OnContact(ExecuteMoment::Collision, ColliderMoment::Stay, TagOf(c));
}
void Executor::OnCollisionExit(const platform::Collision& c) {
  OnContact(ExecuteMoment::Collision, ColliderMoment::Exit, TagOf(c));
}
void Executor::OnTriggerEnter(platform::Collider& other) {
  OnContact(ExecuteMoment::Trigger, ColliderMoment::Enter, other.tag());
}
void Executor::OnTriggerStay(platform::Collider& other) {
  OnContact(ExecuteMoment::Trigger, ColliderMoment::Stay, other.tag());
}
void Executor::OnTriggerExit(platform::Collider& other) {
  OnContact(ExecuteMoment::Trigger, ColliderMoment::Exit, other.tag());
}

void Executor::Execute() {
  // Delayed runs scheduled earlier may still arrive after the finishing one; they stop here.
  if (finished_) return;
  if (type == ExecuteType::Components || type == ExecuteType::Both) {
    // A copy: an action may change the list.
    const auto list = components;
    // References that resolve to nothing are skipped, and the rest still run in list order.
    for (const auto& c : list)
      if (ComponentAction* a = c.get()) a->Invoke();
  }
  if (type == ExecuteType::Events || type == ExecuteType::Both) action.Invoke();
  if (destroyOnFinished) {
    finished_ = true;
    if (platform::World* w = world()) w->Destroy(this);
  }
}

void CheckActionsOnSceneLoad(platform::World& world) {
  world.sceneLoadedHooks.push_back([](platform::Scene& scene) {
    for (platform::SceneObject* root : scene.roots())
      for (Executor* e : root->GetComponentsInChildren<Executor>(true))
        if (!e->action.bound()) e->action.Bind(*e, "action");
  });
}

void RegisterActionTypes() {
  platform::RegisterAuthoredEventTypes();
  auto& r = platform::TypeRegistry::get();
  r.Component<Executor>("Executor");
  r.Component<CursorReplacement>("CursorReplacement");
}

}  // namespace InspectorProgramming
