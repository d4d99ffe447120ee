/*
 * Checks the mesh builders, runtime mesh editing, box bounds and blend shapes on plain CPU data,
 * with no renderer involved. Each ready-made shape goes through one parameterised test that walks
 * its triangle list; the fan tests build a mesh by hand the way running code would, vertices
 * first, then triangles, then normals. That order matters, because triangle indices are checked
 * against the vertices present at the time. The remaining tests compare transformed boxes and
 * morphed vertices with values worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/mesh.h"

using namespace platform;

namespace {

struct ShapeCase {
  const char* name;
  std::shared_ptr<Mesh> (*make)();
  Vec3 size;
};
// GoogleTest finds this overload by argument type and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class Primitives : public ::testing::TestWithParam<ShapeCase> {};

// Every triangle's winding agrees with its vertex normals (front faces point out), and
// the bounds match the shape's size.
TEST_P(Primitives, FacesPointOutwardAndBoundsFitTheSize) {
  auto m = GetParam().make();
  // Fatal, because with no triangles the loop below would find nothing wrong and the winding check
  // would pass emptily.
  ASSERT_FALSE(m->triangles().empty());
  ASSERT_EQ(m->normals().size(), m->vertexCount());
  const auto& v = m->vertices();
  const auto& t = m->triangles();
  int disagreeing = 0;
  for (size_t i = 0; i < t.size(); i += 3) {
    // The cross product of two edges points to the side from which the corners run
    // counter-clockwise, and its length is twice the triangle's area.
    const Vec3 f = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
    // A triangle with two corners in one spot, as can occur at a pole or tip, has no direction to
    // compare.
    if (glm::length(f) < 1e-9f) continue;
    // The sum is left unnormalised since only the sign of the dot product counts. Adding three
    // normals lets smooth shapes pass although no single normal equals the face's.
    const Vec3 n = m->normals()[t[i]] + m->normals()[t[i + 1]] + m->normals()[t[i + 2]];
    if (glm::dot(f, n) <= 0) ++disagreeing;
  }
  EXPECT_EQ(disagreeing, 0);
  const Vec3 s = m->bounds().size();
  EXPECT_NEAR(s.x, GetParam().size.x, 1e-3f);
  EXPECT_NEAR(s.y, GetParam().size.y, 1e-3f);
  EXPECT_NEAR(s.z, GetParam().size.z, 1e-3f);
}

// Sizes are full extents: a radius of 0.5 gives 1 across, and the capsule's height of 2 includes
// its round caps. The plane has no thickness, so its y size is 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Primitives,
    ::testing::Values(ShapeCase{"Box", [] { return Mesh::Box({1, 2, 3}); }, {1, 2, 3}},
                      ShapeCase{"Sphere", [] { return Mesh::Sphere(0.5f); }, {1, 1, 1}},
                      ShapeCase{"Capsule", [] { return Mesh::Capsule(0.5f, 2.f); }, {1, 2, 1}},
                      ShapeCase{"Cylinder", [] { return Mesh::Cylinder(0.5f, 2.f); }, {1, 2, 1}},
                      ShapeCase{"Cone", [] { return Mesh::Cone(0.5f, 1.f); }, {1, 1, 1}},
                      ShapeCase{"Plane", [] { return Mesh::Plane({4, 6}, 3); }, {4, 0, 6}}),
    [](const auto& info) { return std::string(info.param.name); });

// The vision cone's fan: centre plus an arc of points, triangles (0, k+1, k+2).
std::shared_ptr<Mesh> Fan(int points, float radius) {
  // Needs at least two points, since the angle step divides by points - 1. The arc runs from -45
  // to 45 degrees around +z; with 61 points the step is 1.5 degrees and point 30 lies straight
  // ahead.
  auto m = std::make_shared<Mesh>("View Mesh");
  std::vector<Vec3> v{{0, 0, 0}};
  for (int k = 0; k < points; ++k) {
    const float a = glm::radians(-45.f + 90.f * static_cast<float>(k) / static_cast<float>(points - 1));
    v.push_back({std::sin(a) * radius, 0, std::cos(a) * radius});
  }
  std::vector<uint32_t> t;
  for (int k = 0; k < points - 1; ++k) t.insert(t.end(), {0u, static_cast<uint32_t>(k + 1), static_cast<uint32_t>(k + 2)});
  m->Clear();
  m->setVertices(std::move(v));
  // Must follow setVertices: the highest index equals the number of arc points, which is only
  // valid once the vertices are in.
  m->setTriangles(std::move(t));
  m->RecalculateNormals();
  return m;
}

TEST(RuntimeMesh, AFanBuiltClockwiseFromAboveFacesUpAfterRecomputedNormals) {
  auto m = Fan(61, 5);
  EXPECT_EQ(m->vertexCount(), 62u);
  EXPECT_EQ(m->triangles().size(), 3u * 60u);
  for (const Vec3& n : m->normals()) {
    EXPECT_NEAR(n.y, 1.f, 1e-5f);
  }
  // Holds because 61 is odd: the middle point has angle 0 and so z = 5. An even count would
  // straddle the axis and stay slightly short of it.
  EXPECT_NEAR(m->bounds().max().z, 5.f, 1e-4f);
  EXPECT_NEAR(m->bounds().min().y, 0.f, 1e-6f);
}

TEST(RuntimeMesh, RebuildingWithFewerVerticesDropsStaleTrianglesAndBumpsTheVersion) {
  // Ten arc points give 11 vertices and indices up to 10.
  auto m = Fan(10, 1);
  const uint64_t v0 = m->version();
  m->setVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
  EXPECT_GT(m->version(), v0);
  // The old triangles pointed past the three vertices.
  EXPECT_TRUE(m->triangles().empty());
  // Normals keep one entry per vertex even though nobody recalculated them after the change.
  EXPECT_EQ(m->normals().size(), 3u);
}

TEST(RuntimeMesh, AMeshMadeAfterAnotherWasFreedNeverTakesItsVersion) {
  // The renderer keeps GPU copies by address and version: a new mesh at a freed one's address
  // with the old one's version would be drawn with the old one's buffers.
  uint64_t first = 0;
  {
    auto a = Mesh::Box();
    first = a->version();
  }
  // The first box has been released by now, so the allocator is free to hand out its address
  // again. The version must therefore differ across meshes, not just across edits of one mesh.
  auto b = Mesh::Box();
  EXPECT_NE(b->version(), first);
  auto c = Mesh::Box();
  EXPECT_NE(c->version(), b->version());
}

struct BadTriangles {
  const char* name;
  std::vector<uint32_t> indices;
};
void PrintTo(const BadTriangles& c, std::ostream* os) { *os << c.name; }

class TriangleChecks : public ::testing::TestWithParam<BadTriangles> {};

// With three vertices the valid indices are 0 to 2, so {0, 1, 3} fails by one, and {0, 1} leaves a
// triangle incomplete. A refused list must not be stored even in part.
TEST_P(TriangleChecks, AreRefusedWithAnArgumentError) {
  Mesh m;
  m.setVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
  EXPECT_THROW(m.setTriangles(GetParam().indices), ArgumentException);
  EXPECT_TRUE(m.triangles().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, TriangleChecks,
                         ::testing::Values(BadTriangles{"NotMultipleOfThree", {0, 1}},
                                           BadTriangles{"IndexPastTheEnd", {0, 1, 3}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Bounds, TransformedBoxHoldsEveryMovedCorner) {
  const Bounds b({1, 2, 3}, {2, 4, 6});
  // Read from right to left: the box is stretched along x, then turned, then moved. After a 30
  // degree turn its corners no longer line up with the axes, so moving min and max alone would not
  // enclose it.
  const Mat4 m = glm::translate(Mat4(1), Vec3(5, 0, 0)) * glm::mat4_cast(AngleAxis(30, {0, 1, 0})) *
                 glm::scale(Mat4(1), Vec3(2, 1, 1));
  const Bounds w = b.Transformed(m);
  for (int i = 0; i < 8; ++i) {
    // Each bit of i picks max or min on one axis: i = 5 is binary 101 and takes max x, min y, max
    // z.
    const Vec3 c{i & 1 ? b.max().x : b.min().x, i & 2 ? b.max().y : b.min().y, i & 4 ? b.max().z : b.min().z};
    const Vec3 p = Vec3(m * Vec4(c, 1));
    // The outermost corners lie exactly on the faces of w, so each is pulled a ten-thousandth
    // towards the centre to keep rounding from pushing it out.
    EXPECT_TRUE(w.Contains(p + (w.center - p) * 1e-4f)) << i;
  }
  // Tight: a 90° turn swaps x and z extents exactly.
  const Bounds turned = b.Transformed(glm::mat4_cast(AngleAxis(90, {0, 1, 0})));
  EXPECT_NEAR(turned.size().x, 6, 1e-4f);
  EXPECT_NEAR(turned.size().z, 2, 1e-4f);
}

TEST(BlendShapes, WeightsMorphVerticesLinearlyFromZeroToHundred) {
  Mesh m;
  m.setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  m.setTriangles({0, 1, 2});
  m.RecalculateNormals();
  m.AddBlendShape({"Up", {{0, 0, 2}, {0, 0, 2}, {0, 0, 2}}, {}});
  m.AddBlendShape({"Right", {{1, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {}});
  struct Case {
    std::vector<float> w;
    Vec3 v0;
  };
  // Weights are percentages and shapes add up: 50 of Up moves z by half of 2, and 100 of both
  // gives (1, 0, 2). The last case passes one weight for two shapes; the missing one counts as 0.
  const Case cases[] = {{{0, 0}, {0, 0, 0}}, {{50, 0}, {0, 0, 1}}, {{100, 0}, {0, 0, 2}}, {{100, 100}, {1, 0, 2}},
                        {{25}, {0, 0, 0.5f}}};
  for (const auto& c : cases) {
    std::vector<Vec3> v, n;
    m.Morph(c.w, v, n);
    EXPECT_NEAR(v[0].x, c.v0.x, 1e-5f);
    EXPECT_NEAR(v[0].z, c.v0.z, 1e-5f);
  }
  EXPECT_EQ(m.GetBlendShapeIndex("Right"), 1);
  EXPECT_EQ(m.GetBlendShapeIndex("Nope"), -1);
  // A shape needs one offset per vertex; this one has a single offset for three vertices.
  EXPECT_THROW(m.AddBlendShape({"Short", {{0, 0, 0}}, {}}), ArgumentException);
}

}  // namespace

namespace {

TEST(RoundShapes, BoundsAreTheDiameterWhateverTheSegmentCount) {
  // None of these counts is a multiple of 4, so evenly spaced points on the circle cannot touch
  // all four extremes. A pentagon inscribed in a circle of diameter 1 is at most about 0.95 wide,
  // which would fail here.
  for (int segments : {5, 6, 7, 18, 30}) {
    const auto m = Mesh::Cylinder(0.5f, 1.f, segments);
    EXPECT_NEAR(m->bounds().size().x, 1.f, 1e-4f) << segments;
    EXPECT_NEAR(m->bounds().size().z, 1.f, 1e-4f) << segments;
  }
}

}  // namespace
