#pragma once
#include "platform/core/math.h"

namespace engine::input {

// One gesture of the primary pointer, in screen pixels (z is 0). The computed values read
// the live pointer position.
struct InputInfo {
  platform::Vec3 lastPosition{0, 0, 0};
  platform::Vec3 initPoint{0, 0, 0};

  platform::Vec3 currentPosition() const;
  platform::Vec3 daltaDrag() const { return currentPosition() - initPoint; }
  float lengthDrag() const;
  platform::Vec3 lastDaltaDrag() const { return currentPosition() - lastPosition; }
};

class IClick {
 public:
  virtual ~IClick() = default;
  virtual void OnClick(InputInfo data) = 0;
};

class IBeginDrag {
 public:
  virtual ~IBeginDrag() = default;
  virtual void OnBeginDrag(InputInfo data) = 0;
};

class IDrag {
 public:
  virtual ~IDrag() = default;
  virtual void OnDrag(InputInfo data) = 0;
};

class IEndDrag {
 public:
  virtual ~IEndDrag() = default;
  virtual void OnEndDrag(InputInfo data) = 0;
};

}  // namespace engine::input
