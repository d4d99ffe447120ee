#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/component.h"
#include "platform/runtime/transform.h"

namespace platform {

class Scene;

// A node of the scene graph: a name, tag, layer, activation, a transform and components.
class SceneObject final : public Object {
 public:
  explicit SceneObject(std::string name = "Object");
  ~SceneObject() override;
  SceneObject(const SceneObject&) = delete;

  Transform* transform() const { return transform_; }
  World* world() const { return world_; }
  Scene* scene() const { return scene_; }
  // Template objects (prefab contents) sit outside every scene and get no callbacks.
  bool isTemplate() const { return scene_ == nullptr; }

  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(const std::string& tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void setLayer(int layer);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);
  // Moves on whenever some object may have gained or lost a component or changed whether it is
  // active in the hierarchy: what is worked out from those alone holds while it stands still.
  static uint64_t structureStamp() { return structureStamp_; }
  static void StructureChanged() { ++structureStamp_; }

  template <class T, class... A>
  T* AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    AddComponentInstance(std::move(c), &TypeInfoOf<T>());
    return raw;
  }
  // Takes a made component (registry, copies) and runs its lifecycle as AddComponent does.
  Component* AddComponentInstance(std::unique_ptr<Component> c, const ComponentTypeInfo* info);

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* p = ComponentAs<T>(c.get()); p && !c->lifecycle().destroyed) return p;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (auto* p = ComponentAs<T>(c.get()); p && !c->lifecycle().destroyed) out.push_back(p);
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    GetComponents(out);
    return out;
  }
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    // Objects below the topmost inactive one on the way up are inactive too.
    Transform* from = transform_;
    if (!includeInactive)
      for (Transform* t = transform_; t; t = t->parent())
        if (!t->sceneObject()->activeSelf_) from = t->parent();
    for (Transform* t = from; t; t = t->parent())
      if (auto* p = t->sceneObject()->GetComponent<T>()) return p;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    return FirstInSubtree<T>(includeInactive);
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return;
    CollectInSubtree(out, includeInactive);
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    GetComponentsInChildren(out, includeInactive);
    return out;
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Calls the named operation on every component that has it taking an argument of this
  // kind; false when none did.
  bool SendMessage(const std::string& operation, const OperationArg& argument = {});

  // --- used by World ---
  void BindToWorld(World* w, Scene* s) {
    world_ = w;
    scene_ = s;
    StructureChanged();
  }
  int32_t& worldSlot() { return worldSlot_; }
  bool destroyQueued = false;
  void RemoveComponentInstance(Component* c);
  // Lifecycle walks on the subtree after activation changes.
  void PropagateActivation(bool becameActive);

 private:
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  static inline uint64_t structureStamp_ = 0;
  // The walks below an object found active: a child is active when it is itself, so the way up to
  // the root is not taken again at every object.
  template <class T>
  T* FirstInSubtree(bool includeInactive) const {
    if (auto* p = GetComponent<T>()) return p;
    for (Transform* c : transform_->children()) {
      const SceneObject* o = c->sceneObject();
      if (includeInactive || o->activeSelf_)
        if (auto* p = o->FirstInSubtree<T>(includeInactive)) return p;
    }
    return nullptr;
  }
  template <class T>
  void CollectInSubtree(std::vector<T*>& out, bool includeInactive) const {
    GetComponents(out);
    for (Transform* c : transform_->children()) {
      const SceneObject* o = c->sceneObject();
      if (includeInactive || o->activeSelf_) o->CollectInSubtree(out, includeInactive);
    }
  }
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  World* world_ = nullptr;
  Scene* scene_ = nullptr;
  int32_t worldSlot_ = -1;
};

template <class T> T* Component::GetComponent() const { return object_->GetComponent<T>(); }
template <class T> std::vector<T*> Component::GetComponents() const { return object_->GetComponents<T>(); }
template <class T> T* Component::GetComponentInParent(bool inc) const { return object_->GetComponentInParent<T>(inc); }
template <class T> T* Component::GetComponentInChildren(bool inc) const { return object_->GetComponentInChildren<T>(inc); }
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool inc) const {
  return object_->GetComponentsInChildren<T>(inc);
}

}  // namespace platform
