#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/core/exceptions.h"

namespace platform {

namespace detail {
// Shared liveness flag: outlives its object so handles can ask about it.
struct Life {
  bool alive = true;
};
}  // namespace detail

// Base of every scene object, component and asset.
class Object {
 public:
  Object();
  // A copy is a new object: new instance id, its own liveness.
  Object(const Object& other);
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  int32_t instanceId() const { return instanceId_; }
  // Assets take the id written in their file, so it is the same in every run.
  void setInstanceId(int32_t id) { instanceId_ = id; }

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  bool isAlive() const { return life_->alive; }
  const std::shared_ptr<detail::Life>& life() const { return life_; }
  // Makes every handle read as missing from now on; the memory may live a little longer.
  void MarkDestroyed() { life_->alive = false; }

 private:
  int32_t instanceId_;
  std::string name_;
  std::shared_ptr<detail::Life> life_;
};

// A handle to an object that reads as missing once the object is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p) {
    if (p) life_ = static_cast<const Object*>(p)->life();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : ptr_(other.raw()), life_(other.lifeBlock()) {}

  T* get() const { return (ptr_ && life_ && life_->alive) ? ptr_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  bool missing() const { return get() == nullptr; }
  T* operator->() const {
    T* p = get();
    if (!p) throw NullReferenceException("The object of type " + std::string(typeid(T).name()) +
                                         " has been destroyed or was never set.");
    return p;
  }
  T& operator*() const { return *operator->(); }

  // The pointer even when destroyed; only for identity tests.
  T* raw() const { return ptr_; }
  const std::shared_ptr<detail::Life>& lifeBlock() const { return life_; }
  void reset() {
    ptr_ = nullptr;
    life_.reset();
  }

  template <class U>
  Ref<U> As() const {
    return Ref<U>(dynamic_cast<U*>(get()));
  }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<detail::Life> life_;
};

// True when the pointer is set and its object has not been destroyed.
inline bool IsAlive(const Object* o) { return o && o->isAlive(); }

}  // namespace platform
