#pragma once
#include <string>

#include "platform/core/exceptions.h"

namespace core {

// Marker of project assets and components that follow the template's conventions.
class IAsset {
 public:
  virtual ~IAsset() = default;
};

class IAwake : public virtual IAsset {
 public:
  virtual void Awake() = 0;
};

class IResetData : public virtual IAsset {
 public:
  virtual void ResetData() = 0;
};

class IValidate : public virtual IAsset {
 public:
  virtual void Validate() = 0;
};

// A saved-data asset: a text key, a save, a reset, a load when the asset is loaded.
class IData : public virtual IAwake, public virtual IResetData, public virtual IAsset {
 public:
  virtual std::string GetKey() = 0;
  virtual void SaveData() = 0;
};

namespace exceptions {

// For an object used before it was initialized.
PLATFORM_EXCEPTION(NonInitializeException, platform::Exception)

}  // namespace exceptions
}  // namespace core
