#pragma once
#include <functional>
#include <memory>

#include "platform/runtime/component.h"

// Makes the routine of a timed action; each call gives a fresh routine.
using RoutineFactory = std::function<platform::Routine()>;

// Handle of a timed action run by a component's routine runner; keep it to stop the action early.
class CoroutineItem : public std::enable_shared_from_this<CoroutineItem> {
 public:
  CoroutineItem(platform::Component* owner, RoutineFactory routine, bool start);
  // A routine object runs once: a second Start() after it was taken starts nothing.
  CoroutineItem(platform::Component* owner, platform::Routine routine, bool start);
  // Same component and routine; not started, no handle.
  explicit CoroutineItem(const CoroutineItem& other);
  CoroutineItem& operator=(const CoroutineItem&) = delete;
  virtual ~CoroutineItem() = default;

  // Starts the routine on the component's runner; a second call starts a fresh run.
  virtual void Start();
  // Ends the running routine; nothing when never started or already ended.
  void Stop();

  const platform::RoutineHandle& Coroutine() const { return coroutine; }
  platform::Component* owner() const { return owner_.get(); }
  const platform::Ref<platform::Component>& ownerRef() const { return owner_; }
  const RoutineFactory& routine() const { return routine_; }

 protected:
  platform::Ref<platform::Component> owner_;
  platform::RoutineHandle coroutine;
  RoutineFactory routine_;

  static RoutineFactory OneShot(platform::Routine routine);
};

// A handle that starts its successor once its own routine has ended: head.Then(b).Then(c).
class CoroutineChainItem : public CoroutineItem {
 public:
  CoroutineChainItem(platform::Component* owner, RoutineFactory routine, bool head);
  CoroutineChainItem(platform::Component* owner, platform::Routine routine, bool head);
  explicit CoroutineChainItem(const CoroutineItem& other) : CoroutineItem(other) {}

  // Starts the chain routine: the own routine, then the successor.
  void Start() override;
  // Stops `nextCoroutine`, follows this item with a new idle item made from it and returns that.
  std::shared_ptr<CoroutineChainItem> Then(const std::shared_ptr<CoroutineItem>& nextCoroutine);

  std::shared_ptr<CoroutineChainItem> nextCoroutine() const { return *next_; }
  std::shared_ptr<CoroutineChainItem> ParrentCoroutine() const { return parrentCoroutine.lock(); }

 protected:
  platform::Routine Enumerator();

 private:
  void Inherit(const std::shared_ptr<CoroutineChainItem>& parrent) { parrentCoroutine = parrent; }
  static platform::Routine ChainRoutine(platform::Ref<platform::Component> owner, RoutineFactory routine,
                                        std::shared_ptr<std::shared_ptr<CoroutineChainItem>> next);

  // Shared with the running chain routine, so a chain goes on even when no one keeps the head.
  std::shared_ptr<std::shared_ptr<CoroutineChainItem>> next_ = std::make_shared<std::shared_ptr<CoroutineChainItem>>();
  std::weak_ptr<CoroutineChainItem> parrentCoroutine;
};
