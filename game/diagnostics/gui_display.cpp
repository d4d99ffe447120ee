/*
 * Lays out and draws numbered rows of debug text sized to the screen. The shorter MakeLabel
 * overloads fill in blue or the left side and end in the four-argument one, which draws with the
 * rect and style from GetGUIInfo.
 */
#include "game/diagnostics/gui_display.h"

namespace engine {

using platform::gui::GUI;

GUIInfo GUIDisplay::GetGUIInfo(int index, const platform::Color& color, GUISide anchor) {
  const int w = GUI::screenWidth();
  const int h = GUI::screenHeight();
  GUIInfo info;
  info.guiStyle.alignment =
      anchor == GUISide::Right ? platform::gui::TextAnchor::UpperRight : platform::gui::TextAnchor::UpperLeft;
  info.guiStyle.fontSize = h * 3 / 100;
  info.guiStyle.textColor = color;
  // Readable over any part of the scene.
  info.guiStyle.outlineColor = platform::Color(1, 1, 1, 0.85f);
  // Rows are one font size apart: at height 1080 the font is 1080 * 3 / 100 = 32, so row 2 starts
  // at y = 64.
  info.rect = {0, static_cast<float>(index * info.guiStyle.fontSize), static_cast<float>(w),
               static_cast<float>(h * 2 / 100)};
  return info;
}

void GUIDisplay::MakeLabel(const std::string& text, int index, const platform::Color& color, GUISide anchor) {
  const GUIInfo info = GetGUIInfo(index, color, anchor);
  GUI::Label(info.rect, text, info.guiStyle);
}

void GUIDisplay::MakeLabel(const std::string& text, int index, const platform::Color& color) {
  MakeLabel(text, index, color, GUISide::Left);
}

void GUIDisplay::MakeLabel(const std::string& text, int index) {
  MakeLabel(text, index, platform::Color(0, 0, 1, 1), GUISide::Left);
}

}  // namespace engine
