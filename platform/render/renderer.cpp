/*
 * Works out which mesh, colour and world box a renderer component is drawn with. MeshFilter builds
 * its authored shape on first use from caches shared by all filters, and makes a private copy when
 * code asks to change it. MeshRenderer draws the filter's mesh as it is, while SkinnedMeshRenderer
 * substitutes a baked morph when a weight is active. Bounds start from that same drawn mesh and
 * are then moved to world space.
 */
#include "platform/render/renderer.h"

#include <fmt/format.h>

#include <map>

#include "platform/runtime/scene_object.h"

namespace platform {

namespace {
std::shared_ptr<Mesh> MakeShape(PrimitiveShape s, const Vec3& size) {
  switch (s) {
    case PrimitiveShape::None: return nullptr;
    case PrimitiveShape::Box: return Mesh::Box(size);
    case PrimitiveShape::Sphere: return Mesh::Sphere(size.x * 0.5f);
    case PrimitiveShape::Capsule: return Mesh::Capsule(size.x * 0.5f, size.y);
    case PrimitiveShape::Cylinder: return Mesh::Cylinder(size.x * 0.5f, size.y);
    case PrimitiveShape::Cone: return Mesh::Cone(size.x * 0.5f, size.y);
    case PrimitiveShape::Plane: return Mesh::Plane(Vec2(size.x, size.z), 4);
  }
  return nullptr;
}

// Offsets are measured from the unmorphed mesh. Normal offsets stay empty, so Mesh::Morph
// recomputes the normals.
void AddMorph(Mesh& m, const MorphTarget& t) {
  BlendShape b;
  b.name = t._name;
  const auto& v = m.vertices();
  const auto& n = m.normals();
  b.deltaVertices.resize(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    switch (t._kind) {
      case MorphKind::Inflate: b.deltaVertices[i] = n[i] * t._amount; break;
      // Here the amount scales the coordinates: at 0.2 and full weight, (0.5, 1, 0) gets the
      // offset (0.1, -0.2, 0) and ends at (0.6, 0.8, 0).
      case MorphKind::Squash: b.deltaVertices[i] = Vec3(v[i].x, -v[i].y, v[i].z) * t._amount; break;
      case MorphKind::Stretch: b.deltaVertices[i] = Vec3(0, v[i].y, 0) * t._amount; break;
    }
  }
  m.AddBlendShape(std::move(b));
}
}  // namespace

namespace {
// Filters with the same authored shape share one mesh, so the renderer can draw them together.
std::shared_ptr<Mesh> SharedShape(PrimitiveShape s, const Vec3& size, const std::vector<MorphTarget>& morphs) {
  static std::map<std::string, std::shared_ptr<Mesh>> cache;
  // The key holds all that shapes the mesh. Morphs count in order, because their position becomes
  // the blend shape index.
  std::string key = fmt::format("{}:{}:{}:{}", static_cast<int>(s), size.x, size.y, size.z);
  for (auto& m : morphs) key += fmt::format("|{}:{}:{}", m._name, static_cast<int>(m._kind), m._amount);
  auto& slot = cache[key];
  if (!slot) {
    slot = MakeShape(s, size);
    if (slot)
      for (auto& m : morphs) AddMorph(*slot, m);
  }
  return slot;
}

// The round shapes with half the segments, shared the same way (null for the others).
std::shared_ptr<Mesh> CoarseShape(PrimitiveShape s, const Vec3& size) {
  static std::map<std::string, std::shared_ptr<Mesh>> cache;
  // Depth is left out of the key because the round shapes use x and y alone. Other shapes store a
  // null entry.
  auto& slot = cache[fmt::format("{}:{}:{}", static_cast<int>(s), size.x, size.y)];
  if (!slot) {
    const float r = size.x * 0.5f, h = size.y;
    switch (s) {
      case PrimitiveShape::Sphere: slot = Mesh::Sphere(r, 8, 6); break;
      case PrimitiveShape::Capsule: slot = Mesh::Capsule(r, h, 8, 3); break;
      case PrimitiveShape::Cylinder: slot = Mesh::Cylinder(r, h, 8); break;
      case PrimitiveShape::Cone: slot = Mesh::Cone(r, h, 8); break;
      default: break;
    }
  }
  return slot;
}
}  // namespace

Mesh* MeshFilter::mesh() {
  // A mesh given through setMesh already counts as owned and is returned without a copy.
  if (!owned_) {
    // The first change-minded access gets this filter its own copy.
    if (const auto& shared = sharedMesh()) mesh_ = std::make_shared<Mesh>(*shared);
    owned_ = true;
  }
  return mesh_.get();
}

const std::shared_ptr<Mesh>& MeshFilter::sharedMesh() {
  // The authored fields are read only while there is no mesh, so changing `_shape`, `_size` or
  // `_morphs` later does not rebuild it.
  if (!mesh_ && _shape != PrimitiveShape::None) {
    mesh_ = SharedShape(_shape, _size, _morphs);
    if (_morphs.empty()) coarse_ = CoarseShape(_shape, _size);
    owned_ = false;
  }
  return mesh_;
}

Mesh* MeshFilter::coarseShape() {
  // Once the filter's mesh is its own, the coarse one no longer stands for it.
  return sharedMesh() && !owned_ ? coarse_.get() : nullptr;
}

// A material set from code wins over the authored one. The private fallback is made on first need
// and then kept.
Material* Renderer::sharedMaterial() {
  if (Material* m = override_.get()) return m;
  if (Material* m = _material.get()) return m;
  if (!own_) own_ = std::make_shared<Material>(_color, _transparent);
  return own_.get();
}

void Renderer::setSharedMaterial(Material* m) { override_ = Ref<Material>(m); }

Color Renderer::drawColor() {
  if (block_.HasColor(kBaseColor)) return block_.GetColor(kBaseColor);
  return sharedMaterial()->color();
}

bool Renderer::drawTransparent() {
  // The property block can turn blending on but not off: a transparent material stays transparent
  // at full alpha.
  if (sharedMaterial()->transparent()) return true;
  // A faded block colour needs blending even on an opaque material.
  return block_.HasColor(kBaseColor) && block_.GetColor(kBaseColor).a < 0.999f;
}

Mesh* MeshRenderer::drawnMesh() {
  auto* f = GetComponent<MeshFilter>();
  return f ? f->sharedMesh().get() : nullptr;
}

// Without a mesh the box has no size and sits at the object's position.
Bounds MeshRenderer::bounds() {
  Mesh* m = drawnMesh();
  Bounds local = m ? m->bounds() : Bounds();
  return local.Transformed(transform()->localToWorldMatrix());
}

void SkinnedMeshRenderer::CheckIndex(int index) {
  if (index < 0 || index >= blendShapeCount())
    throw ArgumentOutOfRangeException("Blend shape index " + std::to_string(index) + " is out of range (the mesh has " +
                                      std::to_string(blendShapeCount()) + ").");
}

int SkinnedMeshRenderer::blendShapeCount() {
  auto* f = GetComponent<MeshFilter>();
  Mesh* m = f ? f->sharedMesh().get() : nullptr;
  return m ? m->blendShapeCount() : 0;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) {
  CheckIndex(index);
  return static_cast<size_t>(index) < _blendShapeWeights.size() ? _blendShapeWeights[static_cast<size_t>(index)] : 0.f;
}

// The list may be shorter than the mesh's shapes, and missing entries read as 0. Setting index 2
// on an empty list stores 0, 0 and the weight.
void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
  CheckIndex(index);
  if (_blendShapeWeights.size() <= static_cast<size_t>(index)) _blendShapeWeights.resize(static_cast<size_t>(index) + 1, 0.f);
  _blendShapeWeights[static_cast<size_t>(index)] = weight;
}

// `out` must not be the filter's own mesh, since it is cleared before the source is read. Without
// a source it is left empty.
void SkinnedMeshRenderer::BakeMesh(Mesh& out) {
  auto* f = GetComponent<MeshFilter>();
  Mesh* src = f ? f->sharedMesh().get() : nullptr;
  out.Clear();
  if (!src) return;
  std::vector<Vec3> v, n;
  src->Morph(_blendShapeWeights, v, n);
  out.setVertices(std::move(v));
  out.setNormals(std::move(n));
  out.setUV(src->uv());
  out.setTriangles(src->triangles());
}

Mesh* SkinnedMeshRenderer::drawnMesh() {
  auto* f = GetComponent<MeshFilter>();
  Mesh* src = f ? f->sharedMesh().get() : nullptr;
  if (!src) return nullptr;
  bool any = false;
  for (float w : _blendShapeWeights) any = any || w != 0;
  if (!any || src->blendShapeCount() == 0) return src;
  // Baking is repeated only when the source mesh, its version or the weights differ from the last
  // bake. The same mesh object is refilled, and its new version shows the change.
  if (!baked_ || bakedFrom_ != src || bakedSource_ != src->version() || bakedWeights_ != _blendShapeWeights) {
    if (!baked_) baked_ = std::make_shared<Mesh>("Baked");
    BakeMesh(*baked_);
    bakedFrom_ = src;
    bakedSource_ = src->version();
    bakedWeights_ = _blendShapeWeights;
  }
  return baked_.get();
}

// drawnMesh bakes first if needed, so the box encloses the morphed vertices.
Bounds SkinnedMeshRenderer::bounds() {
  Mesh* m = drawnMesh();
  Bounds local = m ? m->bounds() : Bounds();
  return local.Transformed(transform()->localToWorldMatrix());
}

// The sprite's second dimension runs along Z, and its box has no height until the object is
// tilted.
Bounds SpriteRenderer::bounds() {
  Bounds local(Vec3(0), Vec3(_size.x, 0, _size.y));
  return local.Transformed(transform()->localToWorldMatrix());
}

}  // namespace platform
