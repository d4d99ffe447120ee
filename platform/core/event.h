#pragma once
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/object.h"

namespace platform {

// A multicast notification. Invoke walks a snapshot taken when raising begins:
// handlers added meanwhile wait for the next raise, handlers removed meanwhile
// still run in this one. A handler bound to an Object is skipped once that
// object is gone, since calling into freed memory is never an option.
template <class... Args>
class Event {
 public:
  using Id = uint64_t;

  Event() = default;
  // Copies of an object do not inherit its listeners.
  Event(const Event&) {}
  Event& operator=(const Event&) { return *this; }
  Event(Event&&) noexcept = default;
  Event& operator=(Event&&) noexcept = default;

  template <class T, class R, class... P>
  Id Add(T* target, R (T::*method)(P...)) {
    Handler h = MakeBound(target, method);
    h.fn = [target, method](Args... a) { (target->*method)(a...); };
    return Push(std::move(h));
  }
  template <class T, class R, class... P>
  Id Add(T* target, R (T::*method)(P...) const) {
    Handler h = MakeBound(target, method);
    h.fn = [target, method](Args... a) { (target->*method)(a...); };
    return Push(std::move(h));
  }
  // A free callable; remove it by the id returned.
  template <class F>
  Id Add(F&& fn) {
    Handler h;
    h.fn = std::function<void(Args...)>(std::forward<F>(fn));
    return Push(std::move(h));
  }

  // Removes the last matching subscription, as a multicast delegate does.
  template <class T, class R, class... P>
  bool Remove(T* target, R (T::*method)(P...)) {
    return RemoveBound(static_cast<const void*>(target), Key(method));
  }
  template <class T, class R, class... P>
  bool Remove(T* target, R (T::*method)(P...) const) {
    return RemoveBound(static_cast<const void*>(target), Key(method));
  }
  bool Remove(Id id) {
    for (auto it = handlers_.end(); it != handlers_.begin();) {
      --it;
      if (it->id == id) {
        handlers_.erase(it);
        return true;
      }
    }
    return false;
  }

  void Invoke(Args... args) const {
    if (handlers_.empty()) return;
    auto snapshot = handlers_;
    for (auto& h : snapshot) {
      if (h.bound && !(h.life && h.life->alive)) continue;
      if (h.bound && !h.life && !h.target) continue;
      h.fn(args...);
    }
  }
  void operator()(Args... args) const { Invoke(args...); }

  void Clear() { handlers_.clear(); }
  size_t count() const { return handlers_.size(); }
  bool empty() const { return handlers_.empty(); }

 private:
  using KeyBytes = std::array<unsigned char, 32>;
  struct Handler {
    Id id = 0;
    bool bound = false;
    const void* target = nullptr;
    KeyBytes key{};
    std::shared_ptr<detail::Life> life;
    std::function<void(Args...)> fn;
  };

  template <class M>
  static KeyBytes Key(M method) {
    static_assert(sizeof(M) <= sizeof(KeyBytes));
    KeyBytes k{};
    std::memcpy(k.data(), &method, sizeof(M));
    return k;
  }
  template <class T, class M>
  static Handler MakeBound(T* target, M method) {
    Handler h;
    h.bound = true;
    h.target = static_cast<const void*>(target);
    h.key = Key(method);
    if constexpr (std::is_base_of_v<Object, T>) {
      if (target) h.life = static_cast<const Object*>(target)->life();
    } else {
      // Not an engine object: its owner must remove it before it dies.
      h.life = std::make_shared<detail::Life>();
    }
    return h;
  }
  Id Push(Handler h) {
    h.id = ++nextId_;
    handlers_.push_back(std::move(h));
    return h.id;
  }
  bool RemoveBound(const void* target, const KeyBytes& key) {
    for (auto it = handlers_.end(); it != handlers_.begin();) {
      --it;
      if (it->bound && it->target == target && it->key == key) {
        handlers_.erase(it);
        return true;
      }
    }
    return false;
  }

  std::vector<Handler> handlers_;
  Id nextId_ = 0;
};

}  // namespace platform
