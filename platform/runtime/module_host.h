#pragma once
#include <memory>
#include <utility>
#include <vector>

namespace platform {

class Scene;
class SceneObject;

// A facility that hooks into the frame loop (physics, rope, rendering, GUI...).
class WorldModule {
 public:
  virtual ~WorldModule() = default;
  // Lower runs first within each hook.
  virtual int order() const { return 0; }
  virtual void OnFrameStart() {}
  // One physics step of `dt` seconds of game time, after the per-step callbacks.
  virtual void OnPhysicsStep(float /*dt*/) {}
  // After every Update, delayed call and frame routine, before the components' LateUpdate
  // (animation poses land here so after-frame code sees and can override them).
  virtual void OnAfterUpdate() {}
  virtual void OnLateUpdate() {}
  // Wrap the components' OnGUI pass (the GUI backend opens and closes its frame here).
  virtual void OnGUIBegin() {}
  virtual void OnGUIEnd() {}
  virtual void OnRender() {}
  virtual void OnEndOfFrame() {}
  virtual void OnSceneLoaded(Scene&) {}
  // Called just before an object's components are torn down for good.
  virtual void OnObjectDestroying(SceneObject&) {}
};

// The modules of a world, kept in their order.
class ModuleHost {
 public:
  template <class T, class... A>
  T* Add(A&&... args) {
    auto m = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = m.get();
    modules_.push_back(std::move(m));
    Sort();
    return raw;
  }
  template <class T>
  T* Get() const {
    for (auto& m : modules_)
      if (auto* p = dynamic_cast<T*>(m.get())) return p;
    return nullptr;
  }
  // A copy: a hook may add a module (lazily made facilities) while the others run.
  std::vector<WorldModule*> Snapshot() const {
    std::vector<WorldModule*> out;
    out.reserve(modules_.size());
    for (auto& m : modules_) out.push_back(m.get());
    return out;
  }
  void Clear() { modules_.clear(); }
  size_t size() const { return modules_.size(); }
  WorldModule* at(size_t i) const { return modules_[i].get(); }

 private:
  void Sort();
  std::vector<std::unique_ptr<WorldModule>> modules_;
};

}  // namespace platform
