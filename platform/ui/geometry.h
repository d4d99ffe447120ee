#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace platform {

class Camera;
class Sprite;

struct UIVertex {
  Vec3 position;  // screen pixels (z = 0) or world units
  Vec2 uv;
  Vec4 color;
};

// What a run of triangles is textured with: a sprite, the font atlas, or plain white.
struct UIDrawCommand {
  const Sprite* sprite = nullptr;
  bool font = false;
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

// Triangles of one canvas in drawing order.
struct UIDrawList {
  bool world = false;
  int sortingOrder = 0;
  std::vector<UIVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<UIDrawCommand> commands;

  void Clear();
  // Quad from four corners (lower-left, lower-right, upper-right, upper-left) and their uvs.
  void AddQuad(const Vec3 p[4], const Vec2 uv[4], const Vec4& color, const Sprite* sprite, bool font);
  // A fan around p[0] through the following points.
  void AddFan(const std::vector<Vec3>& p, const std::vector<Vec2>& uv, const Vec4& color, const Sprite* sprite);

 private:
  void Use(const Sprite* sprite, bool font);
};

// The triangles of every enabled canvas (screen-space ones in pixels, world-space ones in
// world units, facing `camera`), canvases in sorting order; then the joystick's ring and
// knob while it is held, on a list of their own.
void BuildUIGeometry(const Camera* camera, std::vector<UIDrawList>& out);

}  // namespace platform
