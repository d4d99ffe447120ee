#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/component.h"
#include "platform/runtime/routine.h"
#include "platform/runtime/scene_object.h"

namespace platform {

// What a world runs later: routines waiting for their moment, delayed calls by name and destroys
// deferred to the end of the frame or to a time. The frame loop says when each kind runs.
class Scheduler {
 public:
  // --- routines ---
  RoutineHandle StartRoutine(Component& owner, Routine routine);
  // Resumes the routines whose wait of this kind is over; `physicsSteps` is the world's step count.
  void ResumeRoutines(WaitKind kind, int64_t physicsSteps);
  void ClearRoutines() { routines_.clear(); }

  // --- delayed calls ---
  void ScheduleInvoke(Component& owner, const std::string& name, float delay, float rate);
  void CancelInvokes(const Component& owner, const std::string* name);
  bool HasInvoke(const Component& owner, const std::string* name) const;
  // Runs the calls due by now, earliest first, each at most once per pass.
  void RunInvokes();

  // --- deferred destroys ---
  // At the next ProcessDestroys; once per object or component.
  void QueueDestroy(SceneObject* object);
  void QueueDestroy(Component* component);
  // At the first ProcessDestroys at or after game time `due`.
  void DestroyAt(SceneObject* object, double due) { delayed_.push_back({object, object->life(), true, due}); }
  void DestroyAt(Component* component, double due) { delayed_.push_back({component, component->life(), false, due}); }
  bool processingDestroys() const { return processingDestroys_; }
  // Hands every queued destroy, and every delayed one that is due, to the callbacks (components
  // first, then objects) until none is left: an OnDestroy may queue more. Not re-entered.
  template <class DestroyObject, class DestroyComponent>
  void ProcessDestroys(DestroyObject&& destroyObject, DestroyComponent&& destroyComponent);

 private:
  struct Invocation {
    Component* owner;
    std::shared_ptr<detail::Life> life;
    std::string name;
    double due;
    float rate;
    uint64_t order;
  };
  struct DelayedDestroy {
    Object* target;
    std::shared_ptr<detail::Life> life;
    bool isObject;
    double due;
  };
  static bool Resume(const std::shared_ptr<RoutineState>& s);
  void QueueDueDestroys();

  std::vector<std::shared_ptr<RoutineState>> routines_;
  std::vector<Invocation> invokes_;
  uint64_t invokeOrder_ = 0;
  // With their liveness: a queued object may be freed by another destroy first.
  std::vector<std::pair<SceneObject*, std::shared_ptr<detail::Life>>> destroyObjects_;
  std::vector<std::pair<Component*, std::shared_ptr<detail::Life>>> destroyComponents_;
  std::vector<DelayedDestroy> delayed_;
  bool processingDestroys_ = false;
};

template <class DestroyObject, class DestroyComponent>
void Scheduler::ProcessDestroys(DestroyObject&& destroyObject, DestroyComponent&& destroyComponent) {
  if (processingDestroys_) return;
  processingDestroys_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{processingDestroys_};
  if (!delayed_.empty()) QueueDueDestroys();
  // Destroying may queue more (OnDestroy destroying others): loop until quiet.
  for (int guard = 0; guard < 64 && (!destroyComponents_.empty() || !destroyObjects_.empty()); ++guard) {
    auto comps = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (auto& [c, life] : comps)
      if (life->alive) destroyComponent(c);
    auto objs = std::move(destroyObjects_);
    destroyObjects_.clear();
    for (auto& [o, life] : objs)
      if (life->alive) destroyObject(o);
  }
}

}  // namespace platform
