/*
 * Opens a hidden GL window, draws a world into it and looks up single pixels of the result. A test
 * first calls OpenGL, then creates tw itself, and calls Draw before At or AtWorld, since these
 * read the buffer and size that Draw fills.
 */
#include "tests/testkit/picture.h"

#include <algorithm>

#include "platform/input/input.h"
#include "platform/core/screen.h"
#include "platform/render/camera.h"

namespace testkit {

using namespace platform;

bool PictureTest::OpenGL(std::string& why) {
  WindowOptions o;
  o.hidden = true;
  window = Window::Open(o, why);
  if (!window) {
    why = "no GL window: " + why;
    return false;
  }
  renderer = std::make_unique<GLRenderer>();
  if (!renderer->Init(why)) {
    why = "no usable GL: " + why;
    return false;
  }
  Input::Reset();
  return true;
}

// Also copes with a failed OpenGL, where some pointers are still null. The renderer is released
// while the window's GL context still exists.
void PictureTest::TearDown() {
  tw.reset();
  renderer.reset();
  window.reset();
  Input::Reset();
  Screen::SetSize(Screen::DefaultWidth, Screen::DefaultHeight);
  AssetDatabase::get().Clear();
}

void PictureTest::Draw() {
  renderer->Render(tw->world(), window->width(), window->height());
  ASSERT_TRUE(renderer->ReadPixels(px, w, h));
}

void PictureTest::Keep(const std::string& fileName) {
  std::string error;
  EXPECT_TRUE(renderer->WriteScreenshot(std::string(HEIST_BINARY_DIR) + "/" + fileName, error)) << error;
}

Pixel PictureTest::At(Vec2 s) const {
  const int x = std::clamp(static_cast<int>(s.x), 0, w - 1);
  const int y = std::clamp(h - 1 - static_cast<int>(s.y), 0, h - 1);
  const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
  return {p[0], p[1], p[2]};
}

Pixel PictureTest::AtWorld(Vec3 p) const { return At(Vec2(Camera::main()->WorldToScreenPoint(p))); }

}  // namespace testkit
