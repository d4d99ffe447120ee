/*
 * Stores indexed triangle geometry, derives its normals and bounds, blends its morph targets and
 * generates basic solids. Vertices go in first, because the other arrays are measured against
 * their count: setVertices refits what is already there, and the other setters throw on a
 * mismatch. Round solids turn a profile of (radius, y) points into rings through Lathe, and flat
 * ends come from AddCap. The builders fill their meshes through the same public setters, so their
 * output passes the same checks.
 */
#include "platform/render/mesh.h"


#include <algorithm>
#include <cmath>

#include "platform/core/exceptions.h"

namespace platform {

namespace {
constexpr float kPi = 3.14159265358979f;
}

Bounds Bounds::Transformed(const Mat4& m) const {
  // Arvo's method: the new extents are the absolute matrix applied to the old ones.
  const Vec3 c = Vec3(m * Vec4(center, 1));
  // `m[j][i]` is column j, row i; the translation column is left out, as moving a box does not
  // resize it. A quarter turn about Z takes extents (1, 2, 3) to (2, 1, 3).
  Vec3 e{0};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) e[i] += std::fabs(m[j][i]) * extents[j];
  Bounds b;
  b.center = c;
  b.extents = e;
  return b;
}

void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  uv_.clear();
  colors_.clear();
  triangles_.clear();
  blendShapes_.clear();
  bounds_ = Bounds();
  closed_ = false;
  version_ = NextContentVersion();
}

// An unchanged count keeps the old normals and uvs. A new count resets them to straight up and
// zero, so the caller sets them, or recalculates the normals, afterwards.
void Mesh::setVertices(std::vector<Vec3> v) {
  vertices_ = std::move(v);
  // Normals and uvs of another vertex count would be read past their end.
  if (normals_.size() != vertices_.size()) normals_.assign(vertices_.size(), Vec3(0, 1, 0));
  if (uv_.size() != vertices_.size()) uv_.assign(vertices_.size(), Vec2(0));
  // Empty colours stay empty. Otherwise, growing from 4 to 6 vertices keeps the four colours and
  // adds two white ones.
  if (!colors_.empty() && colors_.size() != vertices_.size()) colors_.resize(vertices_.size(), Color::white());
  // Triangles pointing past the new vertices are dropped rather than drawn from garbage.
  for (uint32_t i : triangles_)
    if (i >= vertices_.size()) {
      triangles_.clear();
      break;
    }
  RecalculateBounds();
  version_ = NextContentVersion();
}

// The check comes before the move, so a throw leaves the mesh and its version as they were. The
// other throwing setters do the same.
void Mesh::setNormals(std::vector<Vec3> n) {
  if (n.size() != vertices_.size()) throw ArgumentException("Mesh normals must match the vertex count.");
  normals_ = std::move(n);
  version_ = NextContentVersion();
}

void Mesh::setUV(std::vector<Vec2> uv) {
  if (uv.size() != vertices_.size()) throw ArgumentException("Mesh uvs must match the vertex count.");
  uv_ = std::move(uv);
  version_ = NextContentVersion();
}

void Mesh::setColors(std::vector<Color> c) {
  if (!c.empty() && c.size() != vertices_.size())
    throw ArgumentException("Mesh colours must match the vertex count.");
  colors_ = std::move(c);
  version_ = NextContentVersion();
}

void Mesh::setTriangles(std::vector<uint32_t> t) {
  if (t.size() % 3 != 0) throw ArgumentException("The triangle index count must be a multiple of 3.");
  for (uint32_t i : t)
    if (i >= vertices_.size())
      throw ArgumentException("Triangle index " + std::to_string(i) + " is outside the " +
                              std::to_string(vertices_.size()) + " vertices.");
  triangles_ = std::move(t);
  version_ = NextContentVersion();
}

namespace {
// Smooth normals: each vertex takes the area-weighted sum of its faces' normals.
std::vector<Vec3> SmoothNormals(const std::vector<Vec3>& vertices, const std::vector<uint32_t>& triangles) {
  std::vector<Vec3> n(vertices.size(), Vec3(0));
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
    // The cross product is twice the triangle's area long, so leaving it unnormalised gives large
    // faces more weight.
    const Vec3 f = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    n[a] += f;
    n[b] += f;
    n[c] += f;
  }
  for (auto& v : n) {
    const float l = glm::length(v);
    // Vertices in no triangle, or whose face normals cancel out, have no direction, so they point
    // up.
    v = l > 1e-12f ? v / l : Vec3(0, 1, 0);
  }
  return n;
}
}  // namespace

void Mesh::RecalculateNormals() {
  normals_ = SmoothNormals(vertices_, triangles_);
  version_ = NextContentVersion();
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = Bounds();
    return;
  }
  Vec3 lo = vertices_[0], hi = vertices_[0];
  for (auto& v : vertices_) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  bounds_.SetMinMax(lo, hi);
}

void Mesh::AddBlendShape(BlendShape shape) {
  if (shape.deltaVertices.size() != vertices_.size())
    throw ArgumentException("Blend shape \"" + shape.name + "\" has " + std::to_string(shape.deltaVertices.size()) +
                            " offsets for " + std::to_string(vertices_.size()) + " vertices.");
  if (!shape.deltaNormals.empty() && shape.deltaNormals.size() != vertices_.size())
    throw ArgumentException("Blend shape \"" + shape.name + "\" normal offsets must match the vertex count.");
  blendShapes_.push_back(std::move(shape));
  version_ = NextContentVersion();
}

const BlendShape& Mesh::GetBlendShape(int index) const {
  if (index < 0 || index >= blendShapeCount())
    throw IndexOutOfRangeException("Blend shape index " + std::to_string(index) + " is out of range.");
  return blendShapes_[static_cast<size_t>(index)];
}

int Mesh::GetBlendShapeIndex(const std::string& name) const {
  for (int i = 0; i < blendShapeCount(); ++i)
    if (blendShapes_[static_cast<size_t>(i)].name == name) return i;
  return -1;
}

void Mesh::Morph(const std::vector<float>& weights, std::vector<Vec3>& outV, std::vector<Vec3>& outN) const {
  outV = vertices_;
  outN = normals_;
  bool recompute = false;
  for (size_t s = 0; s < blendShapes_.size() && s < weights.size(); ++s) {
    // A weight of 50 adds half of each offset. Nothing is clamped, so 150 extrapolates.
    const float w = weights[s] / 100.f;
    if (w == 0) continue;
    const auto& shape = blendShapes_[s];
    for (size_t i = 0; i < outV.size(); ++i) outV[i] += shape.deltaVertices[i] * w;
    // One active shape without normal offsets is enough to rebuild all normals from the final
    // positions, which discards the offsets other shapes added.
    if (shape.deltaNormals.empty())
      recompute = true;
    else
      for (size_t i = 0; i < outN.size(); ++i) outN[i] += shape.deltaNormals[i] * w;
  }
  if (recompute) {
    outN = SmoothNormals(outV, triangles_);
  } else {
    // Added offsets change a normal's length, so it is scaled back to 1, unless it is too short to
    // divide by.
    for (auto& v : outN) {
      const float l = glm::length(v);
      if (l > 1e-12f) v /= l;
    }
  }
}

std::shared_ptr<Mesh> Mesh::Box(const Vec3& size) {
  auto m = std::make_shared<Mesh>("Box");
  const Vec3 h = size * 0.5f;
  std::vector<Vec3> v, n;
  std::vector<Vec2> uv;
  std::vector<uint32_t> t;
  // Each face: normal, and two axes whose cross product is the normal.
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& nn : normals) {
    // On the Y faces the cross product with up would be zero and could not be normalised.
    const Vec3 u = std::fabs(nn.y) > 0.5f ? Vec3(1, 0, 0) : glm::normalize(glm::cross(Vec3(0, 1, 0), nn));
    const Vec3 w = glm::cross(nn, u);
    const uint32_t base = static_cast<uint32_t>(v.size());
    const float su[4] = {-1, 1, 1, -1}, sw[4] = {-1, -1, 1, 1};
    for (int k = 0; k < 4; ++k) {
      // Each component of the sum is 1 or -1, and h scales it to the surface. For size (2, 4, 6)
      // the first corner of the +X face is (1, -1, 1) * (1, 2, 3) = (1, -2, 3).
      v.push_back((nn + u * su[k] + w * sw[k]) * h);
      n.push_back(nn);
      uv.push_back({(su[k] + 1) * 0.5f, (sw[k] + 1) * 0.5f});
    }
    t.insert(t.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  m->setVertices(std::move(v));
  m->setNormals(std::move(n));
  m->setUV(std::move(uv));
  m->setTriangles(std::move(t));
  return m;
}

namespace {
// A surface of revolution about Y from a profile of (radius, y) points, bottom to top.
std::shared_ptr<Mesh> Lathe(const std::string& name, const std::vector<Vec2>& profile, int segments) {
  // A multiple of four puts vertices on ±X and ±Z, so the bounds are the true diameter.
  segments = std::max(4, (segments + 3) / 4 * 4);
  auto m = std::make_shared<Mesh>(name);
  std::vector<Vec3> v;
  std::vector<Vec2> uv;
  std::vector<uint32_t> t;
  const int rows = static_cast<int>(profile.size());
  // The extra column at s = segments repeats the first position with u = 1, so the texture does
  // not run backwards across the last strip. The profile needs at least two points.
  for (int r = 0; r < rows; ++r)
    for (int s = 0; s <= segments; ++s) {
      const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      v.push_back({profile[r].x * std::sin(a), profile[r].y, profile[r].x * std::cos(a)});
      uv.push_back({static_cast<float>(s) / segments, static_cast<float>(r) / (rows - 1)});
    }
  const uint32_t stride = static_cast<uint32_t>(segments + 1);
  for (int r = 0; r + 1 < rows; ++r)
    for (int s = 0; s < segments; ++s) {
      // a and b lie on one ring, c and d on the next one up. Where a ring has radius 0, one of the
      // two triangles has no area and adds nothing to the normals.
      const uint32_t a = r * stride + s, b = a + 1, c = a + stride, d = c + 1;
      // Counter-clockwise from outside with +Z forward, +X right.
      t.insert(t.end(), {a, b, d, a, d, c});
    }
  m->setVertices(std::move(v));
  m->setUV(std::move(uv));
  m->setTriangles(std::move(t));
  m->RecalculateNormals();
  return m;
}

// Closes a lathe ring at height y with a flat disc facing up or down.
void AddCap(Mesh& m, float radius, float y, bool up, int segments) {
  // The same rounding as in Lathe: a request for 10 gives 12 in both, so the rim meets the side's
  // ring.
  segments = std::max(4, (segments + 3) / 4 * 4);
  // The arrays are copied out before setVertices, which resets normals and uvs when the count
  // changes.
  auto v = m.vertices();
  auto n = m.normals();
  auto uv = m.uv();
  auto t = m.triangles();
  const uint32_t centre = static_cast<uint32_t>(v.size());
  v.push_back({0, y, 0});
  n.push_back({0, up ? 1.f : -1.f, 0});
  uv.push_back({0.5f, 0.5f});
  for (int s = 0; s <= segments; ++s) {
    const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
    v.push_back({radius * std::sin(a), y, radius * std::cos(a)});
    n.push_back({0, up ? 1.f : -1.f, 0});
    uv.push_back({0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
  }
  for (int s = 0; s < segments; ++s) {
    const uint32_t a = centre + 1 + s, b = a + 1;
    // The angle runs from +Z towards +X, counter-clockwise seen from above, so the lower cap
    // reverses the order.
    if (up)
      t.insert(t.end(), {centre, a, b});
    else
      t.insert(t.end(), {centre, b, a});
  }
  m.setVertices(std::move(v));
  m.setNormals(std::move(n));
  m.setUV(std::move(uv));
  m.setTriangles(std::move(t));
}
}  // namespace

// The profile is a half circle from the bottom pole to the top. With 12 rings each step is 15
// degrees and r = 6 is the equator. `rings` is a divisor and must be at least 1.
std::shared_ptr<Mesh> Mesh::Sphere(float radius, int segments, int rings) {
  std::vector<Vec2> p;
  for (int r = 0; r <= rings; ++r) {
    const float a = -kPi / 2 + kPi * static_cast<float>(r) / static_cast<float>(rings);
    p.push_back({radius * std::cos(a), radius * std::sin(a)});
  }
  // The float cosine of a quarter turn is not exactly 0, but the poles have to close to a point.
  p.front().x = p.back().x = 0;
  return Lathe("Sphere", p, segments);
}

std::shared_ptr<Mesh> Mesh::Capsule(float radius, float height, int segments, int rings) {
  // Half the straight part: radius 0.5 and height 2 give 0.5, so the ends lie at -1 and 1. A
  // height below the diameter gives 0, which leaves a sphere.
  const float half = std::max(0.f, height * 0.5f - radius);
  std::vector<Vec2> p;
  for (int r = 0; r <= rings; ++r) {
    const float a = -kPi / 2 + (kPi / 2) * static_cast<float>(r) / static_cast<float>(rings);
    p.push_back({radius * std::cos(a), -half + radius * std::sin(a)});
  }
  // This arc starts with a second full-radius ring; the band between it and the lower arc's last
  // ring is the straight side.
  for (int r = 0; r <= rings; ++r) {
    const float a = (kPi / 2) * static_cast<float>(r) / static_cast<float>(rings);
    p.push_back({radius * std::cos(a), half + radius * std::sin(a)});
  }
  p.front().x = p.back().x = 0;
  return Lathe("Capsule", p, segments);
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments) {
  auto m = Lathe("Cylinder", {{radius, -height / 2}, {radius, height / 2}}, segments);
  // Side normals point straight out.
  auto n = m->normals();
  // This has to run before the caps are added, as it overwrites the normals of the whole mesh.
  for (size_t i = 0; i < n.size(); ++i) n[i] = glm::normalize(Vec3(m->vertices()[i].x, 0, m->vertices()[i].z));
  m->setNormals(std::move(n));
  AddCap(*m, radius, height / 2, true, segments);
  AddCap(*m, radius, -height / 2, false, segments);
  return m;
}

std::shared_ptr<Mesh> Mesh::Cone(float radius, float height, int segments) {
  // The tip is a ring of radius 0 instead of one shared vertex, so normals there follow single
  // side faces and do not average to straight up.
  auto m = Lathe("Cone", {{radius, -height / 2}, {0, height / 2}}, segments);
  AddCap(*m, radius, -height / 2, false, segments);
  return m;
}

std::shared_ptr<Mesh> Mesh::Plane(const Vec2& size, int divisions) {
  if (divisions < 1) divisions = 1;
  auto m = std::make_shared<Mesh>("Plane");
  std::vector<Vec3> v, n;
  std::vector<Vec2> uv;
  std::vector<uint32_t> t;
  for (int z = 0; z <= divisions; ++z)
    for (int x = 0; x <= divisions; ++x) {
      // With 4 divisions and a width of 10, x runs -5, -2.5, 0, 2.5, 5. `size.y` is the extent
      // along Z.
      const float fx = static_cast<float>(x) / divisions, fz = static_cast<float>(z) / divisions;
      v.push_back({(fx - 0.5f) * size.x, 0, (fz - 0.5f) * size.y});
      n.push_back({0, 1, 0});
      uv.push_back({fx, fz});
    }
  const uint32_t stride = static_cast<uint32_t>(divisions + 1);
  for (int z = 0; z < divisions; ++z)
    for (int x = 0; x < divisions; ++x) {
      const uint32_t a = z * stride + x, b = a + 1, c = a + stride, d = c + 1;
      // Seen from above (+Y): a(x0,z0) -> c(x0,z1) -> d(x1,z1) is counter-clockwise.
      t.insert(t.end(), {a, c, d, a, d, b});
    }
  m->setVertices(std::move(v));
  m->setNormals(std::move(n));
  m->setUV(std::move(uv));
  m->setTriangles(std::move(t));
  return m;
}

}  // namespace platform
