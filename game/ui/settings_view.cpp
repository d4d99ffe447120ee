/*
 * Runs the settings window and its two toggles. Start connects the buttons and OnDestroy
 * disconnects the same pairs. A toggle flips its SenserInfo, reads the state back and repaints its
 * button, so the picture follows the stored setting and no second copy is kept here.
 */
#include "game/ui/settings_view.h"

#include "platform/runtime/scene_object.h"

namespace game::ui {

void SettingsView::Awake() {
  RegisterOperation("Show", &SettingsView::Open);
  RegisterOperation("Hide", &SettingsView::Close);
  RegisterOperation("SwitchPanel", &SettingsView::SwitchPanel);
}

void SettingsView::Start() {
  // The window starts hidden, which matches the initial false of isShowed_.
  if (auto* w = _window.get()) w->SetActive(false);
  if (auto* b = _openBtn.get()) b->onClick.Add(this, &SettingsView::Open);
  if (auto* b = _audioBtn.get()) b->onClick.Add(this, &SettingsView::SwitchAudio);
  if (auto* b = _vibrateBtn.get()) b->onClick.Add(this, &SettingsView::SwitchVibrate);
  for (auto& ref : _closeBtns)
    if (auto* b = ref.get()) b->onClick.Add(this, &SettingsView::Close);
}

// Mirrors Start: a handler added there needs its removal here, or the button would keep a callback
// to a destroyed view.
void SettingsView::OnDestroy() {
  if (auto* b = _openBtn.get()) b->onClick.Remove(this, &SettingsView::Open);
  if (auto* b = _audioBtn.get()) b->onClick.Remove(this, &SettingsView::SwitchAudio);
  if (auto* b = _vibrateBtn.get()) b->onClick.Remove(this, &SettingsView::SwitchVibrate);
  for (auto& ref : _closeBtns)
    if (auto* b = ref.get()) b->onClick.Remove(this, &SettingsView::Close);
}

void SettingsView::Show() {
  isShowed_ = true;
  if (auto* w = _window.get()) w->SetActive(true);
  // Both buttons are repainted on opening, since the settings may have changed while the window
  // was closed.
  OnSwitchedAudio(_audioInfo->isEnable());
  OnSwitchedVibrate(_vibrationInfo->isEnable());
}

void SettingsView::Hide() {
  isShowed_ = false;
  if (auto* w = _window.get()) w->SetActive(false);
}

void SettingsView::SwitchPanel() {
  if (isShowed_)
    Hide();
  else
    Show();
}

void SettingsView::SwitchAudio() {
  _audioInfo->SwitchEnable();
  OnSwitchedAudio(_audioInfo->isEnable());
}

void SettingsView::SwitchVibrate() {
  _vibrationInfo->SwitchEnable();
  OnSwitchedVibrate(_vibrationInfo->isEnable());
}

void SettingsView::OnSwitchedAudio(bool enable) {
  Paint(_audioBtn.get(), enable, _audioEnableImage.get(), _audioDisableImage.get());
}

void SettingsView::OnSwitchedVibrate(bool enable) {
  Paint(_vibrateBtn.get(), enable, _vibroEnableImage.get(), _vibroDisableImage.get());
}

void SettingsView::Paint(platform::Button* button, bool enable, platform::Sprite* on, platform::Sprite* off) const {
  if (!button) return;
  if (_switchColor)
    if (auto* g = button->targetGraphic()) g->setColor(enable ? _turnOnColor : _turnOffColor);
  if (_switchSprite) {
    // The target graphic may be something other than an Image, or null; the cast then gives null
    // and the button's own Image is tried.
    auto* img = dynamic_cast<platform::Image*>(button->targetGraphic());
    if (!img) img = button->GetComponent<platform::Image>();
    if (img) img->setSprite(enable ? on : off);
  }
}

}  // namespace game::ui
