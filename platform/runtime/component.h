#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/object.h"
#include "platform/runtime/operation.h"
#include "platform/runtime/routine.h"

namespace platform {

class SceneObject;
class Transform;
class Component;
class World;
class Collider;
struct Collision;
class RefRemapper;

// Which per-frame callbacks a component type overrides, so the loop only calls those.
enum CallbackBits : uint32_t {
  kCallFixedUpdate = 1u << 0,
  kCallUpdate = 1u << 1,
  kCallLateUpdate = 1u << 2,
  kCallGUI = 1u << 3,
};

// What the runtime knows about a component type: its name, callbacks, copy and remap.
struct ComponentTypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  uint32_t callbacks = 0;
  std::unique_ptr<Component> (*clone)(const Component&) = nullptr;
  // Filled by the asset registry for registered types: points Ref fields of a copy at the copy's objects.
  std::function<void(Component&, const RefRemapper&)> remap;
  // Whether this type is a given one (keyed by ComponentTypeKey), learnt on the first question, so
  // finding a component by type does not walk the class tree every frame. Components live on the
  // game's one thread.
  mutable std::vector<std::pair<const void*, bool>> isA;
};

// A key per C++ type, for ComponentTypeInfo::isA.
template <class T>
const void* ComponentTypeKey() {
  static const char key = 0;
  return &key;
}

std::string Demangle(const char* name);

// Base of every behaviour on a scene object. The lifecycle, in order:
// Awake (created, object active) → OnEnable → Start (before its first frame) →
// FixedUpdate per physics step / Update per frame / LateUpdate after all updates →
// OnDisable → OnDestroy.
class Component : public Object {
 public:
  Component() = default;
  // Copies keep authored values; the copy has its own identity and lifecycle.
  Component(const Component& other) : Object(other), enabled_(other.enabled_), operations_(other.operations_) {}
  ~Component() override;

  SceneObject* sceneObject() const { return object_; }
  Transform* transform() const;
  World* world() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool value);
  bool isActiveAndEnabled() const;
  const std::string& tag() const;
  bool CompareTag(const std::string& tag) const;
  // The registered or demangled type name, for logs and files.
  const std::string& typeName() const;
  const ComponentTypeInfo* typeInfo() const { return typeInfo_; }

  template <class T> T* GetComponent() const;
  template <class T> std::vector<T*> GetComponents() const;
  template <class T> T* GetComponentInParent(bool includeInactive = false) const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  // Lifecycle hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnGUI() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Editor-time check of authored values; tools call it, the loop does not.
  virtual void Validate() {}

  // Contacts, raised by the physics module after each step.
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}

  // Routines: the body runs at once up to its first wait.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle& handle);
  void StopAllRoutines();
  size_t runningRoutines() const;

  // Operations callable by name (delayed calls, animation events, messages, authored events).
  template <class T>
  void RegisterOperation(const std::string& name, void (T::*method)()) {
    static_assert(std::is_base_of_v<Component, T>);
    operations_[name] = {OperationArgKind::None,
                         [method](Component& c, const OperationArg&) { (static_cast<T&>(c).*method)(); }};
  }
  // An operation of one argument: bool, int32_t, float, const std::string& or SceneObject*.
  template <class T, class A>
  void RegisterOperation(const std::string& name, void (T::*method)(A)) {
    static_assert(std::is_base_of_v<Component, T>);
    using Arg = detail::OperationArgOf<A>;
    operations_[name] = {Arg::kind, [method](Component& c, const OperationArg& a) {
                           (static_cast<T&>(c).*method)(Arg::Get(a));
                         }};
  }
  bool HasOperation(const std::string& name) const { return operations_.count(name) != 0; }
  // What the operation takes; None also when there is no such operation (ask HasOperation).
  OperationArgKind OperationKind(const std::string& name) const;
  // Calls the operation; false when this component has none by that name or it takes
  // an argument of another kind (an operation of no argument takes an argument of None).
  bool CallOperation(const std::string& name, const OperationArg& argument = {});

  // Delayed calls of an operation by name, on the scaled game clock.
  void Invoke(const std::string& name, float delay);
  void InvokeRepeating(const std::string& name, float delay, float rate);
  void CancelInvoke(const std::string& name);
  void CancelInvoke();
  bool IsInvoking(const std::string& name) const;
  bool IsInvoking() const;

  // --- runtime bookkeeping, used by SceneObject and World ---
  struct Lifecycle {
    bool awoken = false;
    bool enabledCalled = false;
    bool started = false;
    bool startQueued = false;
    bool destroyQueued = false;
    bool destroyed = false;
    int32_t slot[3] = {-1, -1, -1};  // indices into the world's fixed/update/late lists
    int32_t guiSlot = -1;
  };
  Lifecycle& lifecycle() { return life_; }
  const Lifecycle& lifecycle() const { return life_; }
  void Attach(SceneObject* owner, const ComponentTypeInfo* info) {
    object_ = owner;
    typeInfo_ = info;
  }
  std::vector<std::weak_ptr<RoutineState>>& routineStates() { return routines_; }

 private:
  SceneObject* object_ = nullptr;
  const ComponentTypeInfo* typeInfo_ = nullptr;
  bool enabled_ = true;
  Lifecycle life_;
  struct Operation {
    OperationArgKind kind = OperationArgKind::None;
    std::function<void(Component&, const OperationArg&)> call;
  };
  std::unordered_map<std::string, Operation> operations_;
  std::vector<std::weak_ptr<RoutineState>> routines_;
};


// Computes the callback mask of T from which hooks it overrides.
template <class T>
constexpr uint32_t CallbackMaskOf() {
  uint32_t m = 0;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kCallFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kCallUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kCallLateUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnGUI), void (Component::*)()>) m |= kCallGUI;
  return m;
}

template <class T>
ComponentTypeInfo& TypeInfoOf() {
  static ComponentTypeInfo info = [] {
    ComponentTypeInfo i;
    i.name = Demangle(typeid(T).name());
    i.type = typeid(T);
    i.callbacks = CallbackMaskOf<T>();
    if constexpr (std::is_copy_constructible_v<T> && !std::is_abstract_v<T>) {
      i.clone = [](const Component& c) -> std::unique_ptr<Component> {
        return std::make_unique<T>(static_cast<const T&>(c));
      };
    }
    return i;
  }();
  return info;
}

// `c` as a T, or null: dynamic_cast, with the answer kept by the component's type.
template <class T>
T* ComponentAs(Component* c) {
  if constexpr (std::is_base_of_v<Component, T>) {
    const ComponentTypeInfo* info = c->typeInfo();
    if (!info) return dynamic_cast<T*>(c);
    const void* key = ComponentTypeKey<T>();
    for (const auto& [k, yes] : info->isA)
      if (k == key) return yes ? static_cast<T*>(c) : nullptr;
    T* p = dynamic_cast<T*>(c);
    info->isA.emplace_back(key, p != nullptr);
    return p;
  } else {
    return dynamic_cast<T*>(c);
  }
}

// Maps objects of a copied template to their copies.
class RefRemapper {
 public:
  std::unordered_map<const Object*, Object*> map;
  template <class T>
  void Remap(Ref<T>& ref) const {
    T* p = ref.get();
    if (!p) return;
    auto it = map.find(static_cast<const Object*>(p));
    if (it != map.end()) ref = Ref<T>(dynamic_cast<T*>(it->second));
  }
};

}  // namespace platform
