#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/debug_draw.h"
#include "platform/render/mesh.h"

namespace platform {

class Camera;
class Sprite;
class World;

// A lit (or unlit) mesh drawn once with its own model matrix and colour.
struct MeshDraw {
  const Mesh* mesh = nullptr;
  Mat4 model{1};
  Color color = Color::white();
  Bounds box{};  // world box, for culling
  // Ids that order the opaque pass the same way in every run (never heap addresses).
  int32_t meshId = 0;
  int32_t objectId = 0;
  bool transparent = false;
  bool castShadows = true;
  bool receiveShadows = true;
  bool unlit = false;
  // A convex shape (the primitive shapes) cannot shadow its own lit side.
  bool convex = false;
  // The triangles it casts its shadow with close a volume (a convex shape): see Mesh::closed.
  bool closed = false;
  // What casts its shadow in its place, inside its box (null: `mesh`): a small round shape's
  // version with fewer segments, or the filter's shadow caster.
  const Mesh* castMesh = nullptr;
  // The mesh that casts its shadow.
  const Mesh* caster() const { return castMesh ? castMesh : mesh; }
};

// A flat picture lying in its model's XZ plane (ground markings), `size` in world units.
struct SpriteDraw {
  const Sprite* sprite = nullptr;
  Mat4 model{1};
  Color color = Color::white();
  Vec2 size{1, 1};
  int sortingOrder = 0;
};

// Camera-facing particles sharing one picture (null: the renderer's soft round dot).
struct ParticleQuad {
  Vec3 position;
  float size = 0.2f;
  Color color = Color::white();
};
struct ParticleBatch {
  const Sprite* sprite = nullptr;
  std::vector<ParticleQuad> particles;
};

// Vertices of UI triangles, in screen pixels (z = 0) or world units.
struct UIVertex {
  Vec3 position;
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

// RGBA pixels the UI's text commands sample (white, coverage in alpha); owned by whoever sets it.
struct FontAtlasImage {
  const uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
};

// Everything one frame draws, filled by the modules that own the things drawn and read by the
// renderer's passes (shadow, opaque, transparent, particles, UI, debug lines).
struct DrawList {
  std::vector<MeshDraw> meshes;
  std::vector<SpriteDraw> sprites;
  std::vector<ParticleBatch> particles;  // in the order their pictures first appear
  std::vector<UIDrawList> ui;            // drawn in this order, over the world
  std::vector<DebugLine> lines;          // world space, over everything
  FontAtlasImage font;

  // The batch of `sprite`, made at the end when it is new.
  ParticleBatch& ParticlesOf(const Sprite* sprite);
  void Clear();
};

// Fills its part of the frame's list; `camera` may be null.
using DrawListProvider = std::function<void(World& world, const Camera* camera, DrawList& out)>;

// Registers (or, with an empty function, removes) the provider called `name`; providers run
// by ascending `order`, then name. Modules above the renderer register theirs when their types
// are registered, so the renderer never needs to know them.
void SetDrawListProvider(const std::string& name, int order, DrawListProvider provider);

// Provider orders of the platform's own modules.
namespace draw_order {
inline constexpr int kPrepare = -100;  // brings drawn data up to date (the rope's tube)
inline constexpr int kScene = 0;       // mesh and sprite renderers
inline constexpr int kEffects = 100;   // particles
inline constexpr int kUI = 200;        // canvases and the joystick
inline constexpr int kDebug = 300;     // debug lines
}  // namespace draw_order

// Clears `out` and runs every provider on it.
void CollectDrawList(World& world, const Camera* camera, DrawList& out);

}  // namespace platform
