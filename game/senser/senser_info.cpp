/*
 * Both setters change _data before saving and announcing; SetEnable with the current value does
 * neither, SwitchEnable always flips.
 */
#include "game/senser/senser_info.h"


namespace engine::senser {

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
