#pragma once
#include <cstdint>
#include <functional>

#include "platform/core/event.h"

namespace platform {
class Transform;
}

namespace game::heist {

// Life of a target the water jet blows away.
enum class BlowState : int32_t { NotBlow = 0, Blowing = 1, Blowed = 2 };

// Contract shared by the cash machine and the guard: prepare (a bar fills), the nozzle locks on,
// the target is blown for a while, then blown out (and tells its listeners so the nozzle drops).
class IBlowable {
 public:
  virtual ~IBlowable() = default;

  virtual BlowState State() const = 0;
  // Read and write access to the two notifications; subscribers add and remove themselves.
  virtual platform::Event<>& OnStartBlow() = 0;
  virtual platform::Event<>& OnBlowOut() = 0;

  virtual platform::Transform* GetAttachPoint() = 0;
  virtual void PrepareBlow(float duration, std::function<void()> onComplete) = 0;
  virtual void CancelPrepare() = 0;
  virtual void StartBlow() = 0;
  virtual void BlowOut() = 0;
};

}  // namespace game::heist
