#pragma once
#include <vector>

#include "platform/assets/registry.h"
#include "platform/runtime/component.h"

namespace game::level {
class Level;
}
namespace game::heist {
class CharacterController;
class ATM;
}

namespace game::ui {

// The gameplay's sounds and pulses, heard from the events the level already raises: a
// machine's blow with the hose's jet running until it is blown out, every bundle banked on a pile, the robber's shock (with a pulse), and the
// level completed (a pulse; the win panel plays the jingle).
class SoundHooks : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<SoundHooks>&) {}
  void Start() override;
  void OnDestroy() override;

 private:
  void Blow();
  void BlownOut();
  void Banked(int32_t total);
  void Shocked();
  void Completed();
  platform::Ref<level::Level> level_;
  platform::Ref<heist::CharacterController> player_;
  std::vector<platform::Ref<heist::ATM>> atms_;
  bool completedHooked_ = false;
};

}  // namespace game::ui
