#pragma once
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/runtime/module_host.h"
#include "platform/runtime/object_store.h"
#include "platform/runtime/scene_object.h"
#include "platform/runtime/scheduler.h"

namespace platform {

class World;

// A loaded scene: its name and its root objects in load order.
class Scene {
 public:
  explicit Scene(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  const std::vector<SceneObject*>& roots() const { return roots_; }

 private:
  friend class World;
  friend class SceneObject;
  friend class Transform;
  std::string name_;
  std::vector<SceneObject*> roots_;
};

// Background load progress.
class SceneLoadOperation {
 public:
  bool isDone() const { return done_; }
  float progress() const { return done_ ? 1.f : 0.9f; }
  const std::string& sceneName() const { return name_; }

 private:
  friend class World;
  std::string name_;
  bool done_ = false;
  int64_t readyFrame_ = 0;
};

// Objects built outside every scene, not yet alive: a loaded scene or a copy in the making.
struct ObjectTree {
  std::vector<std::unique_ptr<SceneObject>> objects;
  // Roots in order; the others hang below them.
  std::vector<SceneObject*> roots;
  SceneObject* Create(const std::string& name, Transform* parent = nullptr);
};

// Builds the objects of scene `name`; throws AssetError on bad data. The asset layer installs one.
using SceneBuilder = std::function<ObjectTree(World& world, const std::string& name)>;

// The running game: the scene tree and the frame loop. The objects live in its ObjectStore, what
// runs later (routines, delayed calls, deferred destroys) in its Scheduler and the facilities that
// hook into the loop in its ModuleHost.
class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world that global helpers (Find, Destroy, Instantiate) use.
  static World& current();
  static World* currentOrNull();

  // --- objects ---
  SceneObject* CreateObject(const std::string& name, Transform* parent = nullptr);
  // Makes an object that belongs to no scene and gets no callbacks (prefab contents).
  std::unique_ptr<SceneObject> CreateTemplateObject(const std::string& name);
  // Copies a template or live object; every reference inside the copy that pointed into
  // the original now points into the copy. Local pose is kept relative to `parent`.
  SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr);
  SceneObject* Instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                           Transform* parent = nullptr);
  template <class T>
  T* Instantiate(const T& component, Transform* parent = nullptr) {
    SceneObject* copy = Instantiate(*component.sceneObject(), parent);
    return copy ? FindCopy(component, *copy) : nullptr;
  }
  // Copies `src` and its subtree into `tree` (under `parent`, a tree object, when given),
  // then points references inside the copy at the copy's own objects.
  static SceneObject* CopyToTree(const SceneObject& src, ObjectTree& tree, Transform* parent = nullptr);
  // Deferred to the end of the frame (or after `delay` seconds).
  void Destroy(SceneObject* object, float delay = 0);
  void Destroy(Component* component, float delay = 0);
  // At once; for tools and tests.
  void DestroyImmediate(SceneObject* object);
  void DestroyImmediate(Component* component);
  // The object survives scene loads.
  void KeepAcrossLoads(SceneObject* object);

  template <class T>
  T* FindFirst() const {
    for (Scene* s : loadedScenes())
      for (SceneObject* r : s->roots())
        if (auto* c = r->GetComponentInChildren<T>(false)) return c;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindAll(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Scene* s : loadedScenes())
      for (SceneObject* r : s->roots()) r->GetComponentsInChildren(out, includeInactive);
    return out;
  }
  SceneObject* FindByName(const std::string& name) const;
  std::vector<SceneObject*> FindByTag(const std::string& tag) const;
  size_t objectCount() const { return objects_.size(); }

  // --- scenes ---
  void setSceneBuilder(SceneBuilder b) { builder_ = std::move(b); }
  // Replaces every open scene. Inside a frame it happens at the end of that frame.
  void LoadScene(const std::string& name);
  // Finished by the loop at a later frame.
  std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name);
  Scene* activeScene() const { return active_; }
  std::string activeSceneName() const { return active_ ? active_->name() : std::string(); }
  std::vector<Scene*> loadedScenes() const;
  // Brings built objects to life in `scene` (the active one when null) under `parent`:
  // Awake and OnEnable run object by object in tree order. Returns the roots.
  std::vector<SceneObject*> Adopt(ObjectTree&& tree, Scene* scene = nullptr, Transform* parent = nullptr);
  // An empty scene made active, replacing the open ones (tests and tools).
  Scene& CreateScene(const std::string& name);
  // Last scene load error, empty when it went well.
  const std::string& lastLoadError() const { return loadError_; }
  // Raised after a scene has finished loading.
  std::vector<std::function<void(Scene&)>> sceneLoadedHooks;

  // --- frame loop ---
  // One frame of `unscaledDt` seconds of real time.
  void Step(float unscaledDt);
  bool inFrame() const { return inFrame_; }
  int64_t physicsStepCount() const { return physicsSteps_; }
  void RequestQuit() { quit_ = true; }
  bool quitRequested() const { return quit_; }

  // --- modules ---
  template <class T, class... A>
  T* AddModule(A&&... args) {
    return modules_.Add<T>(std::forward<A>(args)...);
  }
  template <class T>
  T* GetModule() const {
    return modules_.Get<T>();
  }

  // --- used by components ---
  RoutineHandle StartRoutine(Component& owner, Routine routine);
  void ScheduleInvoke(Component& owner, const std::string& name, float delay, float rate);
  void CancelInvokes(const Component& owner, const std::string* name);
  bool HasInvoke(const Component& owner, const std::string* name) const;
  void OnComponentEnabled(Component& c);
  void OnComponentDisabled(Component& c);
  void QueueStart(Component& c);
  void RegisterObject(SceneObject* o);
  void CallGuarded(Component& c, const char* operation, void (Component::*fn)());
  // Logs an exception that escaped a component callback as an error; the game goes on.
  static void ReportException(const std::string& where, const std::exception* e);

 private:
  friend class SceneObject;

  template <class T>
  static T* FindCopy(const T& comp, SceneObject& copy);
  void RunCallbacks(int list, void (Component::*fn)(), const char* name);
 public:
  // The components' OnGUI pass; GUI modules call it between their begin and end.
  void RunGUICallbacks();
 private:
  void CompactLists();
  void RunPendingStarts();
  void ProcessDestroys();
  void DestroyNow(SceneObject* o);
  void DestroyComponentNow(Component* c);
  void UnloadAllScenes();
  void DestroyRoots(Scene& s);
  void DoLoadScene(const std::string& name);
  std::vector<WorldModule*> Modules() const { return modules_.Snapshot(); }
  static void CopyInto(const SceneObject& src, Transform* dstParent, ObjectTree& tree, RefRemapper& map,
                       std::vector<Component*>& copies);

  ObjectStore objects_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* active_ = nullptr;
  Scene* persistent_ = nullptr;
  std::vector<Component*> lists_[3];
  std::vector<Component*> gui_;
  bool listsDirty_ = false;
  std::vector<std::pair<Component*, std::shared_ptr<detail::Life>>> pendingStart_;
  Scheduler scheduler_;
  ModuleHost modules_;
  SceneBuilder builder_;
  std::string pendingScene_;
  std::vector<std::shared_ptr<SceneLoadOperation>> asyncLoads_;
  std::string loadError_;
  bool inFrame_ = false;
  // Lifecycle callbacks running outside a frame (scene loads, copies, tests): a Destroy asked
  // for meanwhile waits until they are over, so no caller is freed under its own feet.
  int busy_ = 0;

 public:
  // Marks lifecycle work in progress; destroys asked for meanwhile land when the outermost ends.
  struct BusyScope {
    explicit BusyScope(World& w);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    World& world;
  };

 private:
  bool quit_ = false;
  int64_t physicsSteps_ = 0;
  World* previous_ = nullptr;
};

template <class T>
T* World::FindCopy(const T& comp, SceneObject& copy) {
  // The copied component sits at the same place among the copy root's components.
  auto srcList = comp.sceneObject()->template GetComponents<T>();
  auto dstList = copy.template GetComponents<T>();
  for (size_t i = 0; i < srcList.size() && i < dstList.size(); ++i)
    if (srcList[i] == &comp) return dstList[i];
  return nullptr;
}

// Global helpers over the current world.
inline void Destroy(SceneObject* o, float delay = 0) { World::current().Destroy(o, delay); }
inline void Destroy(Component* c, float delay = 0) { World::current().Destroy(c, delay); }
template <class T>
T* FindFirstObjectOf() {
  return World::current().FindFirst<T>();
}

}  // namespace platform
