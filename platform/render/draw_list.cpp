/*
 * Gathers what one frame draws into flat lists. CollectDrawList empties the target and runs the
 * registered providers over it in order; the scene and debug providers are built in, and
 * SetDrawListProvider adds, replaces or removes entries in the same registry. UI geometry goes
 * through UIDrawList, which packs triangles into shared buffers and splits them into commands by
 * texture. The lists point at meshes and sprites without owning them, so those must outlive the
 * drawing of the frame.
 */
#include "platform/render/draw_list.h"

#include <algorithm>
#include <tuple>

#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/runtime/world.h"

namespace platform {

void UIDrawList::Clear() {
  vertices.clear();
  indices.clear();
  commands.clear();
}

// Must run before a shape's indices are appended, since a new command starts at the current end of
// the buffer. Only the last command is compared: sprites A, B, A make three commands, because
// merging the A's would change what covers what.
void UIDrawList::Use(const Sprite* sprite, bool font) {
  if (commands.empty() || commands.back().sprite != sprite || commands.back().font != font) {
    UIDrawCommand c;
    c.sprite = sprite;
    c.font = font;
    c.firstIndex = static_cast<uint32_t>(indices.size());
    commands.push_back(c);
  }
}

void UIDrawList::AddQuad(const Vec3 p[4], const Vec2 uv[4], const Vec4& color, const Sprite* sprite, bool font) {
  Use(sprite, font);
  const uint32_t b = static_cast<uint32_t>(vertices.size());
  for (int i = 0; i < 4; ++i) vertices.push_back({p[i], uv[i], color});
  // Indices count from the list's start, so they are offset by the vertices already there: after 8
  // vertices a quad adds 8, 9, 10, 8, 10, 11.
  indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
  commands.back().indexCount += 6;
}

void UIDrawList::AddFan(const std::vector<Vec3>& p, const std::vector<Vec2>& uv, const Vec4& color,
                        const Sprite* sprite) {
  // Too few points make no triangle, and leaving before Use avoids an empty command.
  if (p.size() < 3) return;
  Use(sprite, false);
  const uint32_t b = static_cast<uint32_t>(vertices.size());
  // uv needs at least as many entries as p.
  for (size_t i = 0; i < p.size(); ++i) vertices.push_back({p[i], uv[i], color});
  // n points give n - 2 triangles, all sharing p[0]; the outline has to suit a fan, as a convex
  // one does.
  for (uint32_t i = 1; i + 1 < p.size(); ++i) {
    indices.insert(indices.end(), {b, b + i, b + i + 1});
    commands.back().indexCount += 3;
  }
}

ParticleBatch& DrawList::ParticlesOf(const Sprite* sprite) {
  for (auto& b : particles)
    if (b.sprite == sprite) return b;
  // Growing the vector can move the batches, so a reference returned earlier must not be kept
  // across a call that adds one.
  particles.push_back({sprite, {}});
  return particles.back();
}

void DrawList::Clear() {
  meshes.clear();
  sprites.clear();
  particles.clear();
  ui.clear();
  lines.clear();
  font = {};
}

namespace {

// Round shapes no bigger than this (m) cast their shadows from the shape with fewer segments:
// on a limb the outlines part by a few millimetres, and the flattened and mapped casters were
// mostly the bodies' triangles, every one set up by the software GL's vertex stage.
constexpr float kCoarseUpTo = 0.5f;

// The renderers of the scene: lit meshes and ground sprites.
void AddSceneRenderers(World& world, const Camera*, DrawList& out) {
  for (MeshRenderer* r : world.FindAll<MeshRenderer>()) {
    if (!r->enabled()) continue;
    Mesh* m = r->drawnMesh();
    if (!m || m->triangles().empty()) continue;
    MeshDraw d;
    d.color = r->drawColor();
    if (d.color.a <= 0) continue;
    d.mesh = m;
    d.model = r->transform()->localToWorldMatrix();
    d.box = m->bounds().Transformed(d.model);
    d.meshId = m->instanceId();
    d.objectId = r->instanceId();
    d.transparent = r->drawTransparent();
    d.castShadows = r->castShadows();
    d.receiveShadows = r->receiveShadows();
    d.unlit = r->sharedMaterial()->unlit();
    if (auto* f = r->GetComponent<MeshFilter>()) {
      // The filter's shape, coarse version and shadow caster describe its own mesh. When the
      // renderer draws another one, none of them apply.
      const bool shape = f->sharedMesh().get() == m;
      // Morphs can bend a primitive out of its convex form, so a filter with any is not counted as
      // convex.
      d.convex = shape && f->_shape != PrimitiveShape::None && f->_shape != PrimitiveShape::Plane && f->_morphs.empty();
      if (shape) {
        const Vec3 size = d.box.size();
        // Judged by the largest side of the world box: 0.2 x 0.6 x 0.2 is too big and goes on to
        // the filter's shadow caster. If castMesh stays null, caster() returns the drawn mesh.
        if (d.convex && std::max({size.x, size.y, size.z}) <= kCoarseUpTo)
          d.castMesh = f->coarseShape();
        else if (f->shadowCaster())
          d.castMesh = f->shadowCaster();
      }
    }
    // Has to follow the choice of castMesh, which caster() reads.
    d.closed = d.convex || d.caster()->closed();
    out.meshes.push_back(d);
  }
  for (SpriteRenderer* s : world.FindAll<SpriteRenderer>()) {
    if (!s->enabled()) continue;
    MaterialPropertyBlock b;
    s->GetPropertyBlock(b);
    // A colour in the property block overrides the renderer's own, also for the alpha test below.
    const Color c = b.HasColor(kBaseColor) ? b.GetColor(kBaseColor) : s->color();
    if (c.a <= 0) continue;
    out.sprites.push_back({s->sprite(), s->transform()->localToWorldMatrix(), c, s->_size, s->_sortingOrder});
  }
}

void AddDebugLines(World&, const Camera*, DrawList& out) {
  if (!DebugDraw::enabled()) return;
  const auto& lines = DebugDraw::FrameLines();
  out.lines.insert(out.lines.end(), lines.begin(), lines.end());
}

struct Provider {
  std::string name;
  int order;
  DrawListProvider fn;
};

std::vector<Provider>& Providers() {
  // Built on the first call, so providers can be registered even while other static objects are
  // being set up.
  static std::vector<Provider> list = {{"scene", draw_order::kScene, AddSceneRenderers},
                                       {"debug", draw_order::kDebug, AddDebugLines}};
  return list;
}

}  // namespace

void SetDrawListProvider(const std::string& name, int order, DrawListProvider provider) {
  auto& list = Providers();
  // Removing the old entry first makes a repeated registration replace it instead of running
  // twice, and an empty function a plain removal.
  std::erase_if(list, [&](const Provider& p) { return p.name == name; });
  if (!provider) return;
  list.push_back({name, order, std::move(provider)});
  // Names break ties between equal orders, so the sequence does not depend on who registered
  // first.
  std::stable_sort(list.begin(), list.end(), [](const Provider& a, const Provider& b) {
    return std::tie(a.order, a.name) < std::tie(b.order, b.name);
  });
}

void CollectDrawList(World& world, const Camera* camera, DrawList& out) {
  out.Clear();
  // A copy: a provider may register another (types registered lazily).
  const std::vector<Provider> list = Providers();
  // A provider registered during this loop first runs at the next collection.
  for (const Provider& p : list) p.fn(world, camera, out);
}

}  // namespace platform
