#pragma once
#include <memory>
#include <vector>

#include "platform/assets/registry.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/sprite.h"
#include "platform/runtime/component.h"

namespace platform {

enum class PrimitiveShape { None, Box, Sphere, Capsule, Cylinder, Cone, Plane };

// Authored morph of a procedural mesh, for scenes that need a blend shape without a
// modelled one: Inflate pushes every vertex out along its normal, Squash flattens along Y
// and widens, Stretch lengthens along Y. `amount` is in mesh units at weight 100.
enum class MorphKind { Inflate, Squash, Stretch };
struct MorphTarget {
  static void Reflect(TypeBuilder<MorphTarget>& b) {
    b.field("_name", &MorphTarget::_name).field("_kind", &MorphTarget::_kind).field("_amount", &MorphTarget::_amount);
  }
  std::string _name = "Morph";
  MorphKind _kind = MorphKind::Inflate;
  float _amount = 0.2f;
};

// Holds the mesh that a renderer on the same object draws: a procedural shape made at
// start-up, or one given in code (runtime meshes rebuilt by a component).
class MeshFilter : public Component {
 public:
  static void Reflect(TypeBuilder<MeshFilter>& b) {
    b.field("_shape", &MeshFilter::_shape).field("_size", &MeshFilter::_size).field("_morphs", &MeshFilter::_morphs);
  }
  MeshFilter() = default;
  // A copied object gets its own copy of a mesh its original owned.
  MeshFilter(const MeshFilter& o)
      : Component(o), _shape(o._shape), _size(o._size), _morphs(o._morphs), coarse_(o.coarse_), owned_(o.owned_) {
    if (o.mesh_) mesh_ = o.owned_ ? std::make_shared<Mesh>(*o.mesh_) : o.mesh_;
  }
  // This filter's own mesh, safe to change: the first call copies a shared shape.
  Mesh* mesh();
  // The mesh drawn. Filters with the same authored shape share it (changing it changes
  // them all); a mesh given with setMesh is whatever the caller shares.
  const std::shared_ptr<Mesh>& sharedMesh();
  void setMesh(std::shared_ptr<Mesh> m) {
    mesh_ = std::move(m);
    owned_ = true;
    caster_.reset();
  }
  // The same round shape (sphere, capsule, cylinder, cone) with half the segments, for the
  // shadow it casts: inside the drawn one and under 8 % of its radius off it. Null for a box
  // (as coarse as it gets), a plane, a morphed shape, or a mesh of the filter's own.
  Mesh* coarseShape();
  // A simpler mesh, inside this one's bounds, that casts its shadow in its place (a rope's
  // ribbon across the light), kept up by the code that makes the mesh. Null: the mesh casts
  // its own. A new mesh forgets it, and a copied object does not take it along.
  Mesh* shadowCaster() const { return caster_.get(); }
  void setShadowCaster(std::shared_ptr<Mesh> m) { caster_ = std::move(m); }

  PrimitiveShape _shape = PrimitiveShape::None;
  // Box: the size. Sphere: x = diameter. Capsule/Cylinder/Cone: x = diameter, y = height.
  // Plane: x by z.
  Vec3 _size{1, 1, 1};
  std::vector<MorphTarget> _morphs;

 private:
  std::shared_ptr<Mesh> mesh_;
  std::shared_ptr<Mesh> coarse_;  // made with the shared shape
  std::shared_ptr<Mesh> caster_;
  bool owned_ = false;
};

// Base of everything drawn in the world. Disabling the component hides it.
class Renderer : public Component {
 public:
  // The material shared with other renderers (never null: a renderer without an authored
  // material owns a private one of its _color).
  Material* sharedMaterial();
  void setSharedMaterial(Material* m);

  // Copies `block` in; an empty block removes the overrides.
  void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
  // Copies the current overrides into `out` (empty when none were set).
  void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
  bool HasPropertyBlock() const { return !block_.isEmpty(); }
  // The colour drawn: the block's "_BaseColor" when it has one, else the material's.
  Color drawColor();
  bool drawTransparent();

  // World-space box around what is drawn.
  virtual Bounds bounds() = 0;

  bool castShadows() const { return _castShadows; }
  bool receiveShadows() const { return _receiveShadows; }

  Ref<Material> _material;
  Color _color = Color::white();
  bool _transparent = false;
  bool _castShadows = true;
  bool _receiveShadows = true;

 protected:
  template <class T>
  static void ReflectRenderer(TypeBuilder<T>& b) {
    b.field("_material", &Renderer::_material)
        .field("_color", &Renderer::_color)
        .field("_transparent", &Renderer::_transparent)
        .field("_castShadows", &Renderer::_castShadows)
        .field("_receiveShadows", &Renderer::_receiveShadows);
  }

 private:
  MaterialPropertyBlock block_;
  std::shared_ptr<Material> own_;
  Ref<Material> override_;
};

// Draws the mesh of the MeshFilter on its object.
class MeshRenderer : public Renderer {
 public:
  static void Reflect(TypeBuilder<MeshRenderer>& b) { ReflectRenderer(b); }
  Bounds bounds() override;
  // The mesh as drawn (null without a MeshFilter or mesh).
  virtual Mesh* drawnMesh();
};

// A mesh renderer whose mesh morphs by blend-shape weights (0..100 each).
// Weight i drives the mesh's blend shape i; the drawn vertices are
// base + sum(weight_i / 100 * delta_i). Weights survive mesh rebuilds with the same count.
class SkinnedMeshRenderer : public MeshRenderer {
 public:
  static void Reflect(TypeBuilder<SkinnedMeshRenderer>& b) {
    ReflectRenderer(b);
    b.field("_blendShapeWeights", &SkinnedMeshRenderer::_blendShapeWeights);
  }
  // Throws ArgumentOutOfRangeException for an index the mesh has no shape for.
  float GetBlendShapeWeight(int index);
  void SetBlendShapeWeight(int index, float weight);
  int blendShapeCount();
  // Writes the morphed mesh into `out` (vertices, normals, triangles, bounds).
  void BakeMesh(Mesh& out);
  Bounds bounds() override;
  Mesh* drawnMesh() override;

  std::vector<float> _blendShapeWeights;

 private:
  void CheckIndex(int index);
  std::shared_ptr<Mesh> baked_;
  uint64_t bakedSource_ = 0;
  std::vector<float> bakedWeights_;
  const Mesh* bakedFrom_ = nullptr;
};

// A flat sprite lying in its object's XZ plane (on the ground), facing +Y; `_size` in world
// units. Ground markings fade through color().
class SpriteRenderer : public Renderer {
 public:
  static void Reflect(TypeBuilder<SpriteRenderer>& b) {
    b.field("_sprite", &SpriteRenderer::_sprite)
        .field("_color", &SpriteRenderer::_color)
        .field("_size", &SpriteRenderer::_size)
        .field("_sortingOrder", &SpriteRenderer::_sortingOrder);
  }
  SpriteRenderer() {
    _transparent = true;
    _castShadows = false;
  }
  Color color() const { return _color; }
  void setColor(const Color& c) { _color = c; }
  Sprite* sprite() const { return _sprite.get(); }
  void setSprite(Sprite* s) { _sprite = Ref<Sprite>(s); }
  Bounds bounds() override;

  Ref<Sprite> _sprite;
  Vec2 _size{1, 1};
  int _sortingOrder = 0;
};

}  // namespace platform

PLATFORM_ENUM_NAMES(platform::PrimitiveShape, {"None", platform::PrimitiveShape::None},
                    {"Box", platform::PrimitiveShape::Box}, {"Sphere", platform::PrimitiveShape::Sphere},
                    {"Capsule", platform::PrimitiveShape::Capsule}, {"Cylinder", platform::PrimitiveShape::Cylinder},
                    {"Cone", platform::PrimitiveShape::Cone}, {"Plane", platform::PrimitiveShape::Plane})
PLATFORM_ENUM_NAMES(platform::MorphKind, {"Inflate", platform::MorphKind::Inflate},
                    {"Squash", platform::MorphKind::Squash}, {"Stretch", platform::MorphKind::Stretch})
