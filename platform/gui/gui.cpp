/*
 * Forwards each immediate-mode GUI call to the current backend, filling in the skin's style where
 * the caller passes none. The backend pointer and the skin are shared by the whole program.
 */
#include "platform/gui/gui.h"

namespace platform::gui {

namespace {
NullBackend& DefaultBackend() {
  static NullBackend b;
  return b;
}
// Not owned: a backend must be unset before it is destroyed.
GuiBackend* g_backend = nullptr;
}  // namespace

GUISkin& GUI::skin() {
  static GUISkin s;
  return s;
}

GuiBackend& GUI::backend() { return g_backend ? *g_backend : DefaultBackend(); }
void GUI::setBackend(GuiBackend* b) { g_backend = b; }

void GUI::Reset() {
  g_backend = nullptr;
  // Assigns in place, so references obtained from skin() stay valid.
  skin() = GUISkin{};
}

void GUI::Box(const Rect& rect, const std::string& caption) { backend().Box(rect, caption, skin().box); }
bool GUI::Button(const Rect& rect, const std::string& caption) { return backend().Button(rect, caption, skin().button); }
void GUI::Label(const Rect& rect, const std::string& text) { backend().Label(rect, text, skin().label); }
void GUI::Label(const Rect& rect, const std::string& text, const GUIStyle& style) {
  backend().Label(rect, text, style);
}
int GUI::screenWidth() { return backend().screenWidth(); }
int GUI::screenHeight() { return backend().screenHeight(); }

}  // namespace platform::gui
