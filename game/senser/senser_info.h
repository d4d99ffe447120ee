#pragma once
#include <string>

#include "game/core/contracts.h"
#include "platform/assets/registry.h"
#include "platform/core/event.h"

namespace engine::senser {

// A saved on/off setting.
struct Data {
  static constexpr const char* kTypeName = "engine.senser.Data";
  bool isEnable = true;
  void Reset() { isEnable = true; }

  template <class Self, class V>
  static void Fields(Self& s, V&& v) {
    v("isEnable", s.isEnable);
  }
  static void Reflect(platform::TypeBuilder<Data>& b) { b.field("isEnable", &Data::isEnable); }
};

// One switch of the settings window (sound, vibration); saved at every change, then announced.
class SenserInfo : public platform::Asset, public core::IData {
 public:
  platform::Event<bool> onSwitch;

  bool isEnable() const { return _data.isEnable; }
  std::string GetKey() override;
  void Initialize();
  void Awake() override { Initialize(); }
  void OnLoaded() override { Awake(); }
  void SaveData() override;
  void ResetData() override { _data.Reset(); }
  void SwitchEnable();
  void SetEnable(bool enable);

  static void Reflect(platform::TypeBuilder<SenserInfo>& b) { b.field("_data", &SenserInfo::_data); }

  // Authored field; the asset file sets it.
  Data _data;
};

}  // namespace engine::senser
