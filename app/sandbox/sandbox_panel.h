#pragma once
#include <string>

#include "platform/assets/registry.h"
#include "platform/ui/ui.h"

namespace sandbox {

// The render sandbox's panel: counts the button's clicks into the label and sweeps the
// bar's fill back and forth.
class SandboxPanel : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<SandboxPanel>& b) {
    b.field("_button", &SandboxPanel::_button)
        .field("_label", &SandboxPanel::_label)
        .field("_bar", &SandboxPanel::_bar)
        .field("_sweepSeconds", &SandboxPanel::_sweepSeconds);
  }
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  int clicks() const { return clicks_; }

  platform::Ref<platform::Button> _button;
  platform::Ref<platform::Text> _label;
  platform::Ref<platform::Image> _bar;
  // 0 keeps the bar as authored.
  float _sweepSeconds = 4;

 private:
  void Clicked();
  int clicks_ = 0;
};

}  // namespace sandbox
