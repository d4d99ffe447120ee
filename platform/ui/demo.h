#pragma once
#include <string>

#include "platform/assets/registry.h"
#include "platform/ui/ui.h"

namespace platform {

// The render sandbox's panel: counts the button's clicks into the label and sweeps the
// bar's fill back and forth.
class SandboxPanel : public Component {
 public:
  static void Reflect(TypeBuilder<SandboxPanel>& b) {
    b.field("_button", &SandboxPanel::_button)
        .field("_label", &SandboxPanel::_label)
        .field("_bar", &SandboxPanel::_bar)
        .field("_sweepSeconds", &SandboxPanel::_sweepSeconds);
  }
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  int clicks() const { return clicks_; }

  Ref<Button> _button;
  Ref<Text> _label;
  Ref<Image> _bar;
  // 0 keeps the bar as authored.
  float _sweepSeconds = 4;

 private:
  void Clicked();
  int clicks_ = 0;
  Event<>::Id subscription_ = 0;
};

}  // namespace platform
