#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Camera;
class Light;
class World;
struct DrawList;
struct MeshDraw;

// Draws a frame's draw list with OpenGL 3.3 core (the GLES 3 subset), in passes: the shadow
// map of the one directional light, flat-coloured lit meshes, transparent meshes and ground
// sprites back to front, camera-facing particles, the UI, and debug lines on top. The
// modules that own what is drawn fill the list (see draw_list.h), so the renderer knows
// nothing above it. Frames go into an off-screen target of the window's size, so they can be
// read back (screenshots) and are then copied to the window. Needs a current GL context;
// headless runs never make one.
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
  // Draws `list` as seen by `camera` (none: only the screen-space UI) the same way.
  void Draw(const DrawList& list, const Camera* camera, int width, int height);
  // Copies the off-screen target to the window's framebuffer.
  void BlitToWindow();
  // The last frame, RGBA, top row first.
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);
  // Writes the last frame as a PNG; false with `error` set when it cannot.
  bool WriteScreenshot(const std::string& file, std::string& error);

  struct Stats {
    int meshes = 0, transparent = 0, sprites = 0, particles = 0, uiTriangles = 0, shadowCasters = 0;
    int debugLines = 0;
    int shadowMapsReused = 0;   // 1 when the shadow map of the frame before still held
    int shadowMapsPatched = 0;  // 1 when only the texels of casters that moved were drawn again
  };
  const Stats& stats() const { return stats_; }

  // Drawn after the UI into the off-screen target (the immediate-mode GUI goes here).
  std::function<void()> overlay;

 private:
  void DrawMeshes(std::vector<const MeshDraw*>& items, bool lit, bool sort = true);
  void UseLitProgram(const Light* light);
  void FindFlatReceivers(const DrawList& list);
  void PlanarShadowPass(const DrawList& list, const Light& light);
  void ShadowPass(const DrawList& list, const Camera& camera, const Light& light);
  void OpaquePass(std::vector<const MeshDraw*>& opaque);
  void TransparentPass(const DrawList& list);
  void ParticlePass(const DrawList& list, const Camera& camera);
  void UIPass(const DrawList& list, int width, int height);
  void DebugPass(const DrawList& list);

  struct Impl;
  std::unique_ptr<Impl> impl_;
  Stats stats_;
};

}  // namespace platform
