#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class World;

// Draws a world with OpenGL 3.3 core (the GLES 3 subset): flat-coloured lit meshes with one
// directional light and its shadow map, transparent meshes and ground sprites back to
// front, camera-facing particles, then the UI canvases and the joystick. Frames go into an
// off-screen target of the window's size, so they can be read back (screenshots) and are
// then copied to the window. Needs a current GL context; headless runs never make one.
class GLRenderer {
 public:
  GLRenderer();
  ~GLRenderer();
  GLRenderer(const GLRenderer&) = delete;
  GLRenderer& operator=(const GLRenderer&) = delete;

  // False with `error` set when the context lacks what is needed.
  bool Init(std::string& error);

  // Draws the frame of `world` at width x height pixels into the off-screen target, which
  // stays bound afterwards so overlays (the immediate-mode GUI) can draw on top.
  void Render(World& world, int width, int height);
  // Copies the off-screen target to the window's framebuffer.
  void BlitToWindow();
  // The last frame, RGBA, top row first.
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);
  // Writes the last frame as a PNG; false with `error` set when it cannot.
  bool WriteScreenshot(const std::string& file, std::string& error);

  struct Stats {
    int meshes = 0, transparent = 0, sprites = 0, particles = 0, uiTriangles = 0, shadowCasters = 0;
  };
  const Stats& stats() const { return stats_; }

  // Drawn after the UI into the off-screen target (the immediate-mode GUI goes here).
  std::function<void()> overlay;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Stats stats_;
};

}  // namespace platform
