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
// machine's blow, the hose's jet while it pumps, every bundle banked on a pile, the robber's shock (with a pulse), and the
// level completed (a pulse; the win panel plays the jingle).
class SoundHooks : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<SoundHooks>&) {}
  void Start() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void Blow();
  void Banked(int32_t total);
  void Shocked();
  void Completed();
  platform::Ref<level::Level> level_;
  platform::Ref<heist::CharacterController> player_;
  std::vector<platform::Ref<heist::ATM>> atms_;
  bool completedHooked_ = false;
  bool jet_ = false;
};

}  // namespace game::ui
