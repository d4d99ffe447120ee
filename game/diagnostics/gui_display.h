#pragma once
#include <cstdint>
#include <string>

#include "platform/core/math.h"
#include "platform/gui/gui.h"

namespace engine {

enum class GUISide : int32_t { Left = 0, Right = 1 };

struct GUIInfo {
  platform::gui::GUIStyle guiStyle;
  platform::gui::Rect rect;
};

// One line of debug text per numbered row at the top of the screen, sized to the screen
// height. Only inside the debug GUI's drawing pass.
class GUIDisplay {
 public:
  static GUIInfo GetGUIInfo(int index, const platform::Color& color, GUISide anchor);
  static void MakeLabel(const std::string& text, int index, const platform::Color& color, GUISide anchor);
  static void MakeLabel(const std::string& text, int index, const platform::Color& color);
  static void MakeLabel(const std::string& text, int index);
};

}  // namespace engine
