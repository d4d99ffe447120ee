#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/runtime/scene_object.h"

namespace platform {

// Owns every live scene object of a world. Each object keeps its slot in the store, so taking
// one out is a swap with the last, in constant time.
class ObjectStore {
 public:
  // Takes ownership.
  void Add(SceneObject* object);
  // Frees the object; nothing when the store does not hold it.
  void Remove(SceneObject* object);
  size_t size() const { return objects_.size(); }
  void Clear() { objects_.clear(); }

 private:
  std::vector<std::unique_ptr<SceneObject>> objects_;
};

}  // namespace platform
