#pragma once
#include <functional>

#include "game/core/game_event.h"

namespace core {

class IGameStatue {
 public:
  virtual ~IGameStatue() = default;
  virtual void Start() = 0;
  virtual void End() = 0;
};

// A phase of the game that notifies the listeners of kind T when it starts. Every statue
// derived from the same GameStatue<T> shares one listener list for the whole process.
template <class T>
class GameStatue : public IGameStatue {
 public:
  void End() override {}
  void Start() override {}

  static void Subscribe(T* interfaceSubscribe) { container().Subscribe(interfaceSubscribe); }
  static void Unsubscribe(T* interfaceSubscribe) { container().Unsubscribe(interfaceSubscribe); }

 protected:
  static void Invoke(const std::function<void(T*)>& action) { container().Invoke(action); }

 private:
  static events::GameEvent<T>& container() {
    static events::GameEvent<T> _container;
    return _container;
  }
};

}  // namespace core
