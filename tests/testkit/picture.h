#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/window/window.h"
#include "tests/testkit/test_world.h"

namespace testkit {

struct Pixel {
  int r, g, b;
};

// Picture tests: a hidden GL window and renderer, a world, and the pixels of the last frame drawn.
class PictureTest : public ::testing::Test {
 protected:
  // Opens the window and the renderer; false, with the reason, on a machine without GL.
  bool OpenGL(std::string& why);
  void TearDown() override;
  // Renders the world and reads the frame back.
  void Draw();
  // Writes the frame drawn last to a PNG beside the build, for a look by eye.
  void Keep(const std::string& fileName);
  // Screen coordinates start at the bottom-left; the picture's rows at the top.
  Pixel At(platform::Vec2 screen) const;
  Pixel AtWorld(platform::Vec3 p) const;
  static int Brightness(Pixel p) { return p.r + p.g + p.b; }

  std::unique_ptr<platform::Window> window;
  std::unique_ptr<platform::GLRenderer> renderer;
  std::unique_ptr<TestWorld> tw;
  std::vector<uint8_t> px;
  int w = 0, h = 0;
};

}  // namespace testkit

// In SetUp: skips the test where no GL context can be made.
#define HEIST_OPEN_GL_OR_SKIP()                 \
  do {                                          \
    std::string why_;                           \
    if (!OpenGL(why_)) GTEST_SKIP() << why_;    \
  } while (0)
