#pragma once
#include <string>

#include "game/data/saved_data.h"
#include "platform/assets/registry.h"
#include "platform/core/event.h"

namespace engine::senser {

// A saved on/off setting.
struct Data {
  static constexpr const char* kTypeName = "engine.senser.Data";
  bool isEnable = true;
  void Reset() { isEnable = true; }

  static void Reflect(platform::TypeBuilder<Data>& b) { b.field("isEnable", &Data::isEnable); }
};

// One switch of the settings window (sound, vibration); saved at every change, then announced.
class SenserInfo : public data::SavedData<Data> {
 public:
  platform::Event<bool> onSwitch;

  SenserInfo() : SavedData("Senser.") {}
  bool isEnable() const { return _data.isEnable; }
  void ResetData() override { _data.Reset(); }
  void SwitchEnable();
  void SetEnable(bool enable);

  static void Reflect(platform::TypeBuilder<SenserInfo>& b) { b.field("_data", &SenserInfo::_data); }

 protected:
  std::string NotSavedMessage() override { return "The setting " + name() + " was not saved: "; }
};

}  // namespace engine::senser
