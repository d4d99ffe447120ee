#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/exceptions.h"
#include "platform/core/object.h"

namespace events {

template <class T>
class IEvent {
 public:
  virtual ~IEvent() = default;
  virtual void Subscribe(T* eventObject) = 0;
  virtual void Unsubscribe(T* eventObject) = 0;
};

// Ordered listener list walked live: a listener added during Invoke is reached in the same
// walk, and removing an earlier one shifts the rest down (the next one is skipped this time).
// Listeners that are engine objects are skipped once destroyed.
template <class T>
class GameEvent : public IEvent<T> {
 public:
  void Subscribe(T* eventObject) override {
    if (!eventObject) throw platform::ArgumentNullException();
    Entry e{eventObject, {}};
    if (auto* o = dynamic_cast<platform::Object*>(eventObject)) e.life = o->life();
    m_Subscribes.push_back(std::move(e));
  }

  void Unsubscribe(T* eventObject) override {
    if (!eventObject) throw platform::ArgumentNullException();
    for (auto it = m_Subscribes.begin(); it != m_Subscribes.end(); ++it)
      if (it->listener == eventObject) {
        m_Subscribes.erase(it);
        return;
      }
  }

  void UnsubscribeAll() { m_Subscribes.clear(); }

  void CleanSubscribes() {
    std::erase_if(m_Subscribes, [](const Entry& e) { return !e.present(); });
  }

  void Invoke(const std::function<void(T*)>& invoke) {
    // Index walk with the length re-read each step, on purpose (see the class comment).
    for (size_t i = 0; i < m_Subscribes.size(); ++i) {
      const Entry e = m_Subscribes[i];
      if (e.present()) invoke(e.listener);
    }
  }

  size_t count() const { return m_Subscribes.size(); }

 private:
  struct Entry {
    T* listener = nullptr;
    std::shared_ptr<platform::detail::Life> life;  // empty for listeners that are not engine objects
    bool present() const { return listener && (!life || life->alive); }
  };
  std::vector<Entry> m_Subscribes;
};

}  // namespace events
