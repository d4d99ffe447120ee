/*
 * Builds a scene node around its transform and carries activation changes to components and
 * children. SetActive and AddComponentInstance both lead to the same Awake then OnEnable order,
 * tracked by lifecycle flags so that repeated walks do not call twice. Templates and objects
 * without a world take the state change but get no callbacks. Changes to components or activation
 * also move the shared structure stamp, which tells holders of cached lookups that their results
 * may be stale.
 */
#include "platform/runtime/scene_object.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/runtime/world.h"

namespace platform {

SceneObject::SceneObject(std::string name) {
  setName(std::move(name));
  auto t = std::make_unique<Transform>();
  transform_ = t.get();
  t->Attach(this, &TypeInfoOf<Transform>());
  // Marked as awoken up front, so the activation walk does not call Awake on the transform.
  t->lifecycle().awoken = true;
  t->lifecycle().started = true;
  components_.push_back(std::move(t));
}

// The hierarchy is not touched here: trees are freed whole, in any order.
SceneObject::~SceneObject() = default;

void SceneObject::setLayer(int layer) {
  if (layer < 0 || layer > 31) throw ArgumentOutOfRangeException("A layer is a number from 0 to 31.");
  layer_ = layer;
}

bool SceneObject::activeInHierarchy() const {
  for (const Transform* t = transform_; t; t = t->parent())
    if (!t->sceneObject()->activeSelf_) return false;
  return true;
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  StructureChanged();
  // The hierarchy state is compared before and after because an inactive ancestor can hide the
  // switch: turning on a child of an inactive parent changes activeSelf_ but triggers no
  // callbacks.
  const bool was = activeInHierarchy();
  activeSelf_ = active;
  const bool now = activeInHierarchy();
  if (was != now && !isTemplate() && world_) {
    World::BusyScope busy(*world_);
    PropagateActivation(now);
  }
}

void SceneObject::PropagateActivation(bool becameActive) {
  if (!world_ || isTemplate()) return;
  if (becameActive) {
    // Index loop: Awake may add components.
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      auto& lc = c->lifecycle();
      if (lc.destroyed) continue;
      if (!lc.awoken) {
        // Set before the call, so a nested walk started from inside Awake does not run it a second
        // time.
        lc.awoken = true;
        world_->CallGuarded(*c, "Awake", &Component::Awake);
        if (!activeInHierarchy()) return;  // Awake turned the object off again
      }
      // Asked again after Awake, which may have disabled or destroyed the component.
      if (c->enabled() && !lc.enabledCalled && !lc.destroyed) {
        lc.enabledCalled = true;
        world_->CallGuarded(*c, "OnEnable", &Component::OnEnable);
        world_->OnComponentEnabled(*c);
        if (!activeInHierarchy()) return;
      }
    }
  } else {
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      auto& lc = c->lifecycle();
      c->StopAllRoutines();
      if (lc.enabledCalled) {
        // Cleared before OnDisable for the same reason as the flags above: a nested walk must not
        // call it twice.
        lc.enabledCalled = false;
        world_->OnComponentDisabled(*c);
        world_->CallGuarded(*c, "OnDisable", &Component::OnDisable);
      }
    }
  }
  // Children follow unless their own switch keeps them off.
  auto kids = transform_->children();
  for (Transform* t : kids) {
    SceneObject* o = t->sceneObject();
    // The second test skips a child whose state no longer matches this walk because a callback
    // switched something back.
    if (o->activeSelf_ && o->activeInHierarchy() == becameActive) o->PropagateActivation(becameActive);
  }
}

// Takes ownership and lists the component before any callback, so Awake can already find it on the
// object. On an inactive object Awake is left to the first PropagateActivation that turns it on.
Component* SceneObject::AddComponentInstance(std::unique_ptr<Component> c, const ComponentTypeInfo* info) {
  Component* raw = c.get();
  raw->Attach(this, info);
  components_.push_back(std::move(c));
  StructureChanged();
  if (isTemplate() || !world_) return raw;
  World::BusyScope busy(*world_);
  if (activeInHierarchy()) {
    auto& lc = raw->lifecycle();
    lc.awoken = true;
    world_->CallGuarded(*raw, "Awake", &Component::Awake);
    if (raw->enabled() && !lc.enabledCalled && !lc.destroyed && activeInHierarchy()) {
      lc.enabledCalled = true;
      world_->CallGuarded(*raw, "OnEnable", &Component::OnEnable);
      world_->OnComponentEnabled(*raw);
    }
  }
  return raw;
}

// Erasing the owning pointer frees the component, so c must not be used afterwards. No callbacks
// run here.
void SceneObject::RemoveComponentInstance(Component* c) {
  auto it = std::find_if(components_.begin(), components_.end(), [c](auto& p) { return p.get() == c; });
  if (it != components_.end()) components_.erase(it);
  StructureChanged();
}

// An operation that throws still counts as received, and the remaining components are still
// called. The index loop allows operations to add components.
bool SceneObject::SendMessage(const std::string& operation, const OperationArg& argument) {
  bool any = false;
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->lifecycle().destroyed || !c->HasOperation(operation) || c->OperationKind(operation) != argument.kind)
      continue;
    any = true;
    try {
      c->CallOperation(operation, argument);
    } catch (const std::exception& e) {
      if (world_) world_->ReportException(c->typeName() + "." + operation, &e);
    }
  }
  return any;
}

}  // namespace platform
