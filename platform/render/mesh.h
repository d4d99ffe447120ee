#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/content_version.h"

namespace platform {

// An axis-aligned box.
struct Bounds {
  Vec3 center{0, 0, 0};
  Vec3 extents{0, 0, 0};
  Bounds() = default;
  Bounds(const Vec3& c, const Vec3& size) : center(c), extents(size * 0.5f) {}
  Vec3 size() const { return extents * 2.f; }
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  void SetMinMax(const Vec3& lo, const Vec3& hi) {
    center = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
  }
  void Encapsulate(const Vec3& p) { SetMinMax(glm::min(min(), p), glm::max(max(), p)); }
  void Encapsulate(const Bounds& b) { SetMinMax(glm::min(min(), b.min()), glm::max(max(), b.max())); }
  bool Contains(const Vec3& p) const {
    const Vec3 lo = min(), hi = max();
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
  }
  // The world box around this local box moved by `m`.
  Bounds Transformed(const Mat4& m) const;
};

// One morph target: an offset per vertex at weight 100.
struct BlendShape {
  std::string name;
  std::vector<Vec3> deltaVertices;
  // Optional; empty means normals are recomputed from the morphed vertices.
  std::vector<Vec3> deltaNormals;
};

// Triangle geometry. Runtime meshes are rebuilt with Clear / setVertices / setTriangles /
// RecalculateNormals; the renderer uploads a mesh again whenever its version changes.
// Triangles wind counter-clockwise seen from the outside (front faces).
class Mesh : public Object {
 public:
  Mesh() = default;
  explicit Mesh(std::string name) { setName(std::move(name)); }

  const std::vector<Vec3>& vertices() const { return vertices_; }
  const std::vector<Vec3>& normals() const { return normals_; }
  const std::vector<Vec2>& uv() const { return uv_; }
  const std::vector<uint32_t>& triangles() const { return triangles_; }
  // One per vertex, multiplied with the renderer's colour; empty (all white) unless set.
  const std::vector<Color>& colors() const { return colors_; }
  size_t vertexCount() const { return vertices_.size(); }

  // Empties vertices, normals, uvs, colours, triangles and blend shapes, and forgets `closed`.
  void Clear();
  // Said by the mesh's maker: its triangles close a volume, every edge shared by two of them,
  // facing out. Such a mesh's faces towards a light cover all of its shadow.
  bool closed() const { return closed_; }
  void setClosed(bool c) { closed_ = c; }
  void setVertices(std::vector<Vec3> v);
  void setNormals(std::vector<Vec3> n);
  void setUV(std::vector<Vec2> uv);
  // Throws ArgumentException unless empty or one per vertex.
  void setColors(std::vector<Color> c);
  // Throws ArgumentException when the count is not a multiple of 3 or an index is
  // outside the vertices.
  void setTriangles(std::vector<uint32_t> t);
  // Smooth normals: each vertex gets the normalised sum of its triangles' area-weighted normals.
  void RecalculateNormals();
  void RecalculateBounds();
  // The local box around the vertices (kept current by setVertices).
  const Bounds& bounds() const { return bounds_; }

  // --- blend shapes; the renderer's weights run 0..100 ---
  int blendShapeCount() const { return static_cast<int>(blendShapes_.size()); }
  // Throws ArgumentException when the delta count differs from the vertex count.
  void AddBlendShape(BlendShape shape);
  const BlendShape& GetBlendShape(int index) const;
  // -1 when none has that name.
  int GetBlendShapeIndex(const std::string& name) const;
  // Vertices morphed by `weights` (0..100 each, one per shape; missing ones count as 0).
  void Morph(const std::vector<float>& weights, std::vector<Vec3>& outVertices, std::vector<Vec3>& outNormals) const;

  // Changed on every change, to a value no other mesh or sprite has had.
  uint64_t version() const { return version_; }

  // --- procedural shapes, centred at the origin; tessellated for phones (and software GL) ---
  static std::shared_ptr<Mesh> Box(const Vec3& size = Vec3(1));
  static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 16, int rings = 12);
  // Along Y: total height includes both caps.
  static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.f, int segments = 16, int rings = 6);
  static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2.f, int segments = 16);
  // Base at y = -height/2, tip at +height/2.
  static std::shared_ptr<Mesh> Cone(float radius = 0.5f, float height = 1.f, int segments = 16);
  // In the XZ plane, facing +Y.
  static std::shared_ptr<Mesh> Plane(const Vec2& size = Vec2(10), int divisions = 1);

 private:
  std::vector<Vec3> vertices_, normals_;
  std::vector<Vec2> uv_;
  std::vector<Color> colors_;
  std::vector<uint32_t> triangles_;
  std::vector<BlendShape> blendShapes_;
  Bounds bounds_;
  bool closed_ = false;
  uint64_t version_ = NextContentVersion();
};

}  // namespace platform
