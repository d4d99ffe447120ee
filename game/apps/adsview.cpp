/*
 * Draws the boxes, buttons and texts of the simulated ads and groups them into windows that can be
 * shown or hidden. OnGUI sets the shared font sizes from the screen height and then calls the Draw
 * of the concrete view. A window adds a centred text to an existing scene object and switches that
 * object on and off as a whole.
 */
#include "game/apps/adsview.h"

namespace apps::adsview {

using platform::gui::GUI;
using platform::gui::Rect;

float GUIView::heightScaling = 0;

void GUIView::ComputeScaling() { heightScaling = static_cast<float>(GUI::screenHeight()) / 1920.f; }

void GUIView::Initialize(const GUIContent& content, const Rect& rect) {
  isEnable = true;
  _content = content;
  _rect = rect;
}

void GUIView::OnGUI() {
  if (!isEnable) return;
  // Zero stands for not yet computed, so a view drawn before any simulator set the scale still
  // gets one.
  if (heightScaling <= 0) ComputeScaling();
  // The fraction is cut off: at 960 high the scale is 0.5, and 17.5 becomes 17.
  const int size = static_cast<int>(heightScaling * 35.f);
  auto& skin = GUI::skin();
  skin.label.fontSize = size;
  skin.box.fontSize = size;
  skin.button.fontSize = size;
  Draw();
}

void GUIBox::Draw() { GUI::Box(_rect, _content.text); }

void GUIButton::Initialize(const GUIContent& content, const Rect& rect, Action onClick) {
  GUIView::Initialize(content, rect);
  _onClick = std::move(onClick);
}

void GUIButton::Draw() {
  if (GUI::Button(_rect, _content.text)) {
    // Copy: the handler may hide or rebuild this window.
    if (Action a = _onClick) a();
  }
}

void GUIText::Initialize(const GUIContent& content, const Rect& rect) {
  GUIView::Initialize(content, rect);
  // The font size of 0 is only a placeholder, since Draw takes the current label size from the
  // skin each time.
  _style = platform::gui::GUIStyle{0, platform::gui::TextAnchor::MiddleCenter};
}

void GUIText::Initialize(const GUIContent& content, const Rect& rect, const std::string& text) {
  Initialize(content, rect);
  _text = text;
}

void GUIText::Draw() {
  _style.fontSize = GUI::skin().label.fontSize;
  GUI::Label(_rect, _text, _style);
}

Window::Window(platform::SceneObject* windowObject) {
  if (!windowObject || !windowObject->isAlive())
    throw platform::ArgumentNullException("The window needs its scene object (windowObject is missing).");
  _windowObject = platform::Ref<platform::SceneObject>(windowObject);
  // Without this the object would go away with its scene while the provider still refers to it.
  if (platform::World* w = windowObject->world()) w->KeepAcrossLoads(windowObject);
  GUIText* text = windowObject->AddComponent<GUIText>();
  const float w = static_cast<float>(GUI::screenWidth() / 2), h = static_cast<float>(GUI::screenHeight() / 2);
  // The rectangle has no size, so centred text spreads around the middle of the screen.
  text->Initialize(GUIContent{""}, Rect{w, h, 0, 0});
  _text = platform::Ref<GUIText>(text);
  // Comes last because it needs both references set; a new window therefore starts hidden.
  HideWindow();
}

void Window::ShowWindow(const std::string& placementName) {
  if (GUIText* t = _text.get()) t->SetText(placementName);
  _isEnable = true;
  // If the object has been destroyed, only the flag changes.
  if (auto* o = _windowObject.get()) o->SetActive(true);
}

void Window::HideWindow() {
  if (GUIText* t = _text.get()) t->SetText("");
  _isEnable = false;
  if (auto* o = _windowObject.get()) o->SetActive(false);
}

}  // namespace apps::adsview
