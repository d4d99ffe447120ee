/*
 * Keeps objects densely packed, each storing its own index.
 */
#include "platform/runtime/object_store.h"

namespace platform {

void ObjectStore::Add(SceneObject* o) {
  o->worldSlot() = static_cast<int32_t>(objects_.size());
  objects_.emplace_back(o);
}

void ObjectStore::Remove(SceneObject* o) {
  const int32_t slot = o->worldSlot();
  if (slot >= 0 && slot < static_cast<int32_t>(objects_.size()) && objects_[slot].get() == o) {
    objects_[slot].swap(objects_.back());
    // The moved object needs its new index, or its own later removal would not find it.
    objects_[slot]->worldSlot() = slot;
    objects_.back().reset();
    objects_.pop_back();
  }
}

}  // namespace platform
