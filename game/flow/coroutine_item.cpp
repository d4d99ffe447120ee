/*
 * Wraps a routine and the component that runs it into a handle that can be started, stopped and
 * chained. Start asks the stored factory for a routine and hands it to the owner. A chain item
 * runs ChainRoutine instead, which waits for the item's own routine and then starts the successor
 * that Then linked.
 */
#include "game/flow/coroutine_item.h"

#include "platform/core/exceptions.h"

namespace {
platform::Component* Required(platform::Component* owner) {
  if (!owner) throw platform::ArgumentNullException("owner");
  return owner;
}
}  // namespace

CoroutineItem::CoroutineItem(platform::Component* owner, RoutineFactory routine, bool start)
    : owner_(Required(owner)), routine_(std::move(routine)) {
  // A constructor cannot dispatch to a derived Start, so CoroutineChainItem passes false here and
  // starts itself.
  if (start) CoroutineItem::Start();
}

CoroutineItem::CoroutineItem(platform::Component* owner, platform::Routine routine, bool start)
    : CoroutineItem(owner, OneShot(std::move(routine)), start) {}

CoroutineItem::CoroutineItem(const CoroutineItem& other)
    : std::enable_shared_from_this<CoroutineItem>(), owner_(other.owner_), routine_(other.routine_) {}

RoutineFactory CoroutineItem::OneShot(platform::Routine routine) {
  // Held through a shared pointer so that copies of the factory share one routine: whichever is
  // called first takes it.
  auto held = std::make_shared<platform::Routine>(std::move(routine));
  return [held]() { return std::move(*held); };
}

void CoroutineItem::Start() {
  if (!owner_) throw platform::NullReferenceException("The component of a timed action is missing or destroyed.");
  if (!routine_) throw platform::NullReferenceException("A timed action has no routine.");
  coroutine = owner_->StartRoutine(routine_());
}

void CoroutineItem::Stop() { coroutine.Stop(); }

CoroutineChainItem::CoroutineChainItem(platform::Component* owner, RoutineFactory routine, bool head)
    : CoroutineItem(owner, std::move(routine), false) {
  if (head) CoroutineChainItem::Start();
}

CoroutineChainItem::CoroutineChainItem(platform::Component* owner, platform::Routine routine, bool head)
    : CoroutineChainItem(owner, OneShot(std::move(routine)), head) {}

void CoroutineChainItem::Start() {
  if (!owner_) throw platform::NullReferenceException("The component of a timed action is missing or destroyed.");
  coroutine = owner_->StartRoutine(Enumerator());
}

platform::Routine CoroutineChainItem::Enumerator() { return ChainRoutine(owner_, routine_, next_); }

platform::Routine CoroutineChainItem::ChainRoutine(platform::Ref<platform::Component> owner, RoutineFactory routine,
                                                   std::shared_ptr<std::shared_ptr<CoroutineChainItem>> next) {
  if (!owner || !routine) throw platform::NullReferenceException("A chained timed action has no routine.");
  platform::RoutineHandle own = owner->StartRoutine(routine());
  co_await own;
  // Read after the wait, so a successor linked while the own routine was running still starts.
  if (*next) (*next)->Start();
}

std::shared_ptr<CoroutineChainItem> CoroutineChainItem::Then(const std::shared_ptr<CoroutineItem>& nextCoroutine) {
  if (!nextCoroutine) throw platform::ArgumentNullException("nextCoroutine");
  // Stopped first, so the routine does not also run on its own beside its place in the chain.
  nextCoroutine->Stop();
  auto item = std::make_shared<CoroutineChainItem>(nextCoroutine->owner(), nextCoroutine->routine(), false);
  *next_ = item;
  // lock() gives null when no shared_ptr holds this item, and the new item then has no parent.
  item->Inherit(std::static_pointer_cast<CoroutineChainItem>(weak_from_this().lock()));
  return item;
}
