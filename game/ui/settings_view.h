/*
 * Declares the settings window as a component that the canvas can also switch as a panel. The
 * references and look options are reflected fields, while the shown flag is private state.
 * Opening, closing and toggling all end in Show and Hide, which keep that flag in step with the
 * window object.
 */
#pragma once
#include <vector>

#include "game/senser/senser_info.h"
#include "game/ui/ipanel.h"
#include "platform/assets/registry.h"
#include "platform/render/sprite.h"
#include "platform/runtime/component.h"
#include "platform/ui/ui.h"

namespace game::ui {

// The settings window: a toggle for sound and one for vibration, each painted by its state.
class SettingsView : public platform::Component, public IPanel {
 public:
  static void Reflect(platform::TypeBuilder<SettingsView>& b) {
    b.field("_audioInfo", &SettingsView::_audioInfo)
        .field("_vibrationInfo", &SettingsView::_vibrationInfo)
        .field("_window", &SettingsView::_window)
        .field("_switchColor", &SettingsView::_switchColor)
        .field("_switchSprite", &SettingsView::_switchSprite)
        .field("_turnOnColor", &SettingsView::_turnOnColor)
        .field("_turnOffColor", &SettingsView::_turnOffColor)
        .field("_audioEnableImage", &SettingsView::_audioEnableImage)
        .field("_audioDisableImage", &SettingsView::_audioDisableImage)
        .field("_vibroEnableImage", &SettingsView::_vibroEnableImage)
        .field("_vibroDisableImage", &SettingsView::_vibroDisableImage)
        .field("_openBtn", &SettingsView::_openBtn)
        .field("_closeBtns", &SettingsView::_closeBtns)
        .field("_audioBtn", &SettingsView::_audioBtn)
        .field("_vibrateBtn", &SettingsView::_vibrateBtn);
  }
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void Show() override;
  void Hide() override;
  // Chooses between Show and Hide by isShowed_, not by asking the window object.
  void SwitchPanel();
  void SwitchAudio();
  void SwitchVibrate();
  // Repaints the audio button for the given state; it does not change the setting itself.
  void OnSwitchedAudio(bool enable);
  void OnSwitchedVibrate(bool enable);
  bool isShowed() const { return isShowed_; }

  platform::Ref<engine::senser::SenserInfo> _audioInfo;
  platform::Ref<engine::senser::SenserInfo> _vibrationInfo;
  platform::Ref<platform::SceneObject> _window;
  // Colour and sprite are independent ways to show the state; with both off, the buttons look the
  // same on and off.
  bool _switchColor = true;
  bool _switchSprite = true;
  // Both colours default to white, so the tint tells on from off once at least one of them is set
  // differently.
  platform::Color _turnOnColor = platform::Color::white();
  platform::Color _turnOffColor = platform::Color::white();
  platform::Ref<platform::Sprite> _audioEnableImage, _audioDisableImage;
  platform::Ref<platform::Sprite> _vibroEnableImage, _vibroDisableImage;
  platform::Ref<platform::Button> _openBtn;
  // A list, so several buttons can close the window; empty entries are skipped.
  std::vector<platform::Ref<platform::Button>> _closeBtns;
  platform::Ref<platform::Button> _audioBtn;
  platform::Ref<platform::Button> _vibrateBtn;

 private:
  void Paint(platform::Button* button, bool enable, platform::Sprite* on, platform::Sprite* off) const;
  void Open() { Show(); }
  void Close() { Hide(); }
  // Written by Show and Hide alone, so code that switches _window directly would leave it out of
  // date.
  bool isShowed_ = false;
};

}  // namespace game::ui
