#include "game/senser/senser_info.h"

#include "game/data/object_saver.h"
#include "platform/core/log.h"

namespace engine::senser {

std::string SenserInfo::GetKey() { return "Senser." + std::to_string(instanceId()); }

void SenserInfo::Initialize() {
  _data = platform::SaveStore::LoadOrRecover(GetKey(), data::ObjectSaver::GetSavingPathFile<Data>(GetKey()), _data);
}

void SenserInfo::SaveData() {
  try {
    platform::SaveStore::Save(GetKey(), _data, data::ObjectSaver::GetSavingPathFile<Data>(GetKey()));
  } catch (const platform::SaveError& e) {
    platform::Log::Error(std::string("The setting ") + name() + " was not saved: " + e.what());
  }
}

void SenserInfo::SwitchEnable() {
  _data.isEnable = !_data.isEnable;
  SaveData();
  onSwitch.Invoke(_data.isEnable);
}

void SenserInfo::SetEnable(bool enable) {
  if (enable == _data.isEnable) return;
  _data.isEnable = enable;
  SaveData();
  onSwitch.Invoke(enable);
}

}  // namespace engine::senser
