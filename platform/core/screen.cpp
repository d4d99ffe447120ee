/*
 * Holds one process-wide picture size, starting at the defaults; SetSize raises each side to at
 * least one pixel.
 */
#include "platform/core/screen.h"

#include <algorithm>

namespace platform {

namespace {
struct ScreenSize {
  int w = Screen::DefaultWidth, h = Screen::DefaultHeight;
};
ScreenSize& Size() {
  static ScreenSize s;
  return s;
}
}  // namespace

int Screen::width() { return Size().w; }
int Screen::height() { return Size().h; }
void Screen::SetSize(int w, int h) {
  Size().w = std::max(1, w);
  Size().h = std::max(1, h);
}

}  // namespace platform
