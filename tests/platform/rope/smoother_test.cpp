/*
 * Checks the smooth curve laid through a rope's particles and the meshes built around it. The
 * fixture tests lay a rope, move or recolour particles in the solver's arrays and then question
 * the smoother or the mesh renderer; they need Lay first, because particle indices come from the
 * loaded rope. The other tests need no world: they pass points, radii and colours to
 * SmoothSections and hand the resulting sections to BuildTubeMesh or BuildShadowRibbon. The end
 * section has a shortcut of its own, which is held to the same result as the full list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/rope/rope_fixture.h"

using namespace platform;
using namespace ropetest;

namespace {

// A place along the rope, with mu running from 0 at the start to 1 at the end, and the point
// expected there in the rope object's frame.
struct SectionCase {
  float mu;
  Vec3 position;
};
class StraightSections : public RopeFixture, public ::testing::WithParamInterface<SectionCase> {};

TEST_P(StraightSections, LieOnTheLineAndPointAlongIt) {
  // The rope object sits away from the origin: sections are in its own frame.
  ropeObject->transform()->setPosition(Vec3(10, 0, -4));
  Lay(Vec3(0, 1, 0), Vec3(4, 1, 0));
  const SectionCase c = GetParam();
  const RopeSection s = smoother->GetSectionAt(c.mu);
  EXPECT_LT(glm::length(s.position - c.position), 1e-4f);
  EXPECT_LT(glm::length(s.tangent - Vec3(1, 0, 0)), 1e-4f);
  // The three directions must form a frame: the normal is square to the tangent and the binormal
  // is tangent x normal. With a unit tangent, a binormal of length 1 also means that the normal
  // has length 1.
  EXPECT_NEAR(glm::dot(s.normal, s.tangent), 0.f, 1e-5f);
  EXPECT_LT(glm::length(s.binormal - glm::cross(s.tangent, s.normal)), 1e-5f);
  EXPECT_NEAR(glm::length(s.binormal), 1.f, 1e-5f);
  EXPECT_NEAR(s.thickness, 0.1f, 1e-6f);
}

// On this 4 m rope mu 0.25 lies 1 m along, at x = 1. Values outside 0 to 1 are held at the nearer
// end: 1.5 gives the same point as 1, and -1 the same as 0.
INSTANTIATE_TEST_SUITE_P(Positions, StraightSections,
                         ::testing::Values(SectionCase{1.f, Vec3(4, 1, 0)}, SectionCase{0.f, Vec3(0, 1, 0)},
                                           SectionCase{0.5f, Vec3(2, 1, 0)}, SectionCase{0.25f, Vec3(1, 1, 0)},
                                           SectionCase{1.5f, Vec3(4, 1, 0)}, SectionCase{-1.f, Vec3(0, 1, 0)}));

TEST_F(RopeFixture, EndSectionFollowsTheLastParticles) {
  Lay(Vec3(0), Vec3(3, 0, 0));
  // Bend the last particle up: the end section points up-and-along, ending on it.
  auto order = rope->ParticlesInOrder();
  const size_t last = static_cast<size_t>(order.back());
  // The last particle goes straight above its neighbour, while the rope before it runs along x.
  // The tangent's y must then exceed 0.7, which is a slope of roughly 45 degrees or steeper.
  solver->positions()[last] = solver->positions()[static_cast<size_t>(order[order.size() - 2])] + Vec4(0, 0.1f, 0, 0);
  const RopeSection s = smoother->GetSectionAt(1);
  EXPECT_LT(glm::length(s.position - Vec3(solver->positions()[last])), 1e-4f);
  EXPECT_GT(s.tangent.y, 0.7f);
}

// The end section found without keeping the sections is the bit-for-bit same as the one read off
// the kept sections: the hose's water jet sits there, and a replay must see it where it was.
struct EndCase {
  // The name becomes the test's suffix in the suite below, so it has to be unique there and made
  // of letters, digits or underscores.
  const char* name;
  std::vector<Vec3> points;
  int subdivisions;
};
class EndSection : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndSection, IsTheLastOfTheKeptSections) {
  const EndCase& c = GetParam();
  std::vector<float> radii;
  std::vector<Color> colors;
  for (size_t i = 0; i < c.points.size(); ++i) {
    // Radius and colour differ from point to point, so an end section that took them from the
    // wrong particle would not match. With three points the radii are 0.05, 0.06 and 0.07.
    radii.push_back(0.05f + 0.01f * static_cast<float>(i));
    colors.push_back(Color(0.1f * static_cast<float>(i), 0.5f, 1, 1));
  }
  std::vector<RopeSection> sections;
  SmoothSections(c.points, radii, colors, c.subdivisions, sections);
  const RopeSection want = SectionAt(sections, 1);
  const RopeSection got = SmoothEndSection(c.points, radii, colors, c.subdivisions);
  // The comparisons are exact, with no tolerance. They also rule out NaN, which is unequal to
  // itself, so the cases with points on one spot must give finite frames by both routes.
  EXPECT_EQ(got.position, want.position);
  EXPECT_EQ(got.tangent, want.tangent);
  EXPECT_EQ(got.normal, want.normal);
  EXPECT_EQ(got.binormal, want.binormal);
  EXPECT_EQ(got.thickness, want.thickness);
  EXPECT_EQ(got.color, want.color);
  EXPECT_EQ(got.mu, want.mu);
}

std::vector<Vec3> Coil(int n) {
  std::vector<Vec3> out;
  for (int i = 0; i < n; ++i) {
    const float a = 0.37f * static_cast<float>(i);
    out.push_back(Vec3(std::cos(a), 0.05f * static_cast<float>(i), std::sin(a)));
  }
  return out;
}

// The first two cases have too few points to form a segment, and both routes must still agree on
// what they return. One subdivision covers the curve with nothing added between its points.
INSTANTIATE_TEST_SUITE_P(
    Curves, EndSection,
    ::testing::Values(EndCase{"none", {}, 4}, EndCase{"one", {Vec3(1, 2, 3)}, 4},
                      EndCase{"two", {Vec3(0), Vec3(1, 0.5f, 0)}, 4}, EndCase{"coil", Coil(40), 4},
                      EndCase{"coilUnsubdivided", Coil(40), 1},
                      // The last particles on one spot: the end lies before the tail of no length.
                      EndCase{"restingTail", {Vec3(0), Vec3(1, 0, 0), Vec3(2, 1, 0), Vec3(2, 1, 0), Vec3(2, 1, 0)}, 4},
                      EndCase{"allOnOneSpot", {Vec3(1), Vec3(1), Vec3(1)}, 4},
                      EndCase{"upright", {Vec3(0), Vec3(0, 1, 0), Vec3(0, 2, 0)}, 3}),
    [](const ::testing::TestParamInfo<EndCase>& i) { return std::string(i.param.name); });

TEST_F(RopeFixture, EndSectionOfTheSmootherIsTheSectionAtOne) {
  Lay(Vec3(0), Vec3(3, 0, 0));
  auto order = rope->ParticlesInOrder();
  solver->positions()[static_cast<size_t>(order.back())] += Vec4(0, 0.2f, 0.1f, 0);
  // No step is run between the two calls, so both answer for the same particle positions,
  // including the end just moved off the line.
  const RopeSection fast = smoother->GetEndSection();
  const RopeSection kept = smoother->GetSectionAt(1);
  EXPECT_EQ(fast.position, kept.position);
  EXPECT_EQ(fast.tangent, kept.tangent);
  EXPECT_EQ(fast.binormal, kept.binormal);
}

// Nothing is laid here, so the rope has no particles. Rebuilding must give an empty list, and
// asking for a section must then return one at the origin instead of reading past the list.
TEST_F(RopeFixture, SectionsOfAnUnloadedRopeAreEmpty) {
  smoother->Rebuild();
  EXPECT_TRUE(smoother->sections().empty());
  const RopeSection s = smoother->GetSectionAt(1);
  EXPECT_EQ(s.position, Vec3(0));
}

TEST(TubeMesh, RingsSitAtEachSectionsThicknessFacingOutward) {
  std::vector<Vec3> points{{0, 0, 0}, {1, 0, 0}, {2, 0.5f, 0}, {3, 0.5f, 1}};
  std::vector<float> radii{0.1f, 0.2f, 0.3f, 0.1f};
  std::vector<Color> colors{Color::white(), Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1)};
  std::vector<RopeSection> sections;
  SmoothSections(points, radii, colors, 2, sections);
  // Four points make three segments of two sections each, plus the closing one: 3 * 2 + 1 = 7.
  ASSERT_EQ(sections.size(), 7u);
  TubeMesh mesh;
  const int sides = 6;
  BuildTubeMesh(sections, sides, 1, mesh);
  // One vertex per side on each ring and one centre for each cap: 7 * 6 + 2 = 44. Rings repeat no
  // vertex at the seam, and the caps reuse the ring vertices. The index count below comes to (6 *
  // 6 * 2 + 2 * 6) * 3 = 252.
  ASSERT_EQ(mesh.vertices.size(), sections.size() * sides + 2);
  EXPECT_EQ(mesh.normals.size(), mesh.vertices.size());
  EXPECT_EQ(mesh.colors.size(), mesh.vertices.size());
  // Sides: 2 triangles per quad; caps: one fan per end.
  EXPECT_EQ(mesh.indices.size(), static_cast<size_t>(((sections.size() - 1) * sides * 2 + 2 * sides) * 3));
  for (size_t r = 0; r < sections.size(); ++r)
    for (int k = 0; k < sides; ++k) {
      // Vertices are stored ring after ring in section order, so vertex k of ring r is at r *
      // sides + k, with the cap centres outside that range.
      const size_t v = r * sides + static_cast<size_t>(k);
      EXPECT_NEAR(glm::length(mesh.vertices[v] - sections[r].position), sections[r].thickness, 1e-5f);
      EXPECT_EQ(mesh.colors[v], sections[r].color);
    }
  // Vertex 36 is the first of the seventh and last ring, which must have the last point's blue.
  EXPECT_EQ(mesh.colors[6 * sides], Color(0, 0, 1));
  // Every triangle faces the way its vertices' normals do.
  for (size_t t = 0; t < mesh.indices.size(); t += 3) {
    const Vec3 a = mesh.vertices[mesh.indices[t]], b = mesh.vertices[mesh.indices[t + 1]],
               c = mesh.vertices[mesh.indices[t + 2]];
    const Vec3 face = glm::cross(b - a, c - a);
    // The three normals are added up because the vertices of a triangle can have different ones;
    // only the side they favour together counts, not their length.
    const Vec3 n = mesh.normals[mesh.indices[t]] + mesh.normals[mesh.indices[t + 1]] + mesh.normals[mesh.indices[t + 2]];
    EXPECT_GT(glm::dot(face, n), 0.f) << "triangle " << t / 3;
  }
}

// The renderer takes the tube for a closed volume: every edge is shared by two triangles, which
// run along it opposite ways.
TEST(TubeMesh, EveryEdgeIsSharedByTwoTrianglesRunningItOppositeWays) {
  std::vector<Vec3> points{{0, 0, 0}, {1, 0, 0}, {2, 0.5f, 0}, {3, 0.5f, 1}};
  std::vector<float> radii(points.size(), 0.1f);
  std::vector<Color> colors(points.size(), Color::white());
  std::vector<RopeSection> sections;
  SmoothSections(points, radii, colors, 2, sections);
  // Three is the smallest number of sides that encloses a volume, and there the wrap from the last
  // side to the first is a third of the ring.
  for (int sides : {3, 8}) {
    TubeMesh mesh;
    BuildTubeMesh(sections, sides, 1, mesh);
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    // Edges are counted by direction: triangle 0, 1, 2 adds 0-1, 1-2 and 2-0. A neighbour wound
    // the same way round adds 1-0 for the shared edge, so each direction must occur once. Vertices
    // are told apart by index, so two at the same position would leave the edge open.
    for (size_t t = 0; t < mesh.indices.size(); t += 3)
      for (int e = 0; e < 3; ++e) ++edges[{mesh.indices[t + e], mesh.indices[t + (e + 1) % 3]}];
    for (const auto& [edge, count] : edges) {
      EXPECT_EQ(count, 1) << sides << " sides: edge " << edge.first << "-" << edge.second << " run the same way twice";
      const auto back = edges.find({edge.second, edge.first});
      EXPECT_TRUE(back != edges.end() && back->second == 1)
          << sides << " sides: edge " << edge.first << "-" << edge.second << " has no triangle the other side";
    }
  }
}

// Seen from the light, the ribbon's edges are the round tube's outline: at each section, the
// ring's farthest points either way across the tube's own direction, in the plane through the
// section's centre square to the light. Its faces turn towards the light.
struct RibbonCase {
  const char* name;
  // Need not have length 1. The test normalizes it for its own measurements but gives it to
  // BuildShadowRibbon as it stands, so the ribbon must not depend on its length.
  Vec3 towardsLight;
};
class ShadowRibbon : public ::testing::TestWithParam<RibbonCase> {};

TEST_P(ShadowRibbon, ItsEdgesAreTheRoundTubesOutlineSeenFromTheLight) {
  std::vector<Vec3> points{{0, 0, 0}, {1, 0, 0}, {2, 0.5f, 0}, {3, 0.5f, 1}};
  std::vector<float> radii{0.1f, 0.2f, 0.3f, 0.1f};
  std::vector<Color> colors(points.size(), Color::white());
  std::vector<RopeSection> sections;
  SmoothSections(points, radii, colors, 2, sections);
  const Vec3 light = glm::normalize(GetParam().towardsLight);
  // The farthest vertex is at most half a side, pi / 256 rad, away from the true outline. It
  // therefore falls short by less than 0.0001 of the radius, well inside the 0.001 allowed below.
  const int sides = 256;  // as good as round
  TubeMesh tube, ribbon;
  BuildTubeMesh(sections, sides, 1.5f, tube);
  BuildShadowRibbon(sections, GetParam().towardsLight, 1.5f, ribbon);
  ASSERT_EQ(ribbon.vertices.size(), 2 * sections.size());
  // Each gap between neighbouring sections is one quad of two triangles: 7 sections give 14
  // vertices and 36 indices.
  ASSERT_EQ(ribbon.indices.size(), 6 * (sections.size() - 1));
  for (size_t i = 0; i < sections.size(); ++i) {
    const Vec3 c = sections[i].position;
    // Across the tube as the light sees it.
    const Vec3 along = sections[i].tangent - light * glm::dot(sections[i].tangent, light);
    // This needs a part of the tangent that is square to the light. None of the lights below runs
    // along this tube; that case has a test of its own, since normalizing a zero vector gives no
    // direction.
    const Vec3 across = glm::normalize(glm::cross(light, along));
    float lo = 1e9f, hi = -1e9f;
    for (int k = 0; k < sides; ++k) {
      const float d = glm::dot(tube.vertices[i * sides + static_cast<size_t>(k)] - c, across);
      lo = std::min(lo, d);
      hi = std::max(hi, d);
    }
    const float r = sections[i].thickness * 1.5f;
    const Vec3 a = ribbon.vertices[2 * i], b = ribbon.vertices[2 * i + 1];
    // Taking the smaller and the larger of the two leaves open which vertex of a pair is on which
    // side. The winding check further down settles which way the faces turn.
    EXPECT_NEAR(std::min(glm::dot(a - c, across), glm::dot(b - c, across)), lo, 1e-3f * r) << "section " << i;
    EXPECT_NEAR(std::max(glm::dot(a - c, across), glm::dot(b - c, across)), hi, 1e-3f * r) << "section " << i;
    EXPECT_NEAR(glm::dot(a - c, light), 0.f, 1e-5f) << "section " << i;
    EXPECT_NEAR(glm::dot(b - c, light), 0.f, 1e-5f) << "section " << i;
  }
  for (size_t t = 0; t < ribbon.indices.size(); t += 3) {
    const Vec3 a = ribbon.vertices[ribbon.indices[t]], b = ribbon.vertices[ribbon.indices[t + 1]],
               c = ribbon.vertices[ribbon.indices[t + 2]];
    EXPECT_GT(glm::dot(glm::cross(b - a, c - a), light), 0.f) << "triangle " << t / 3;
  }
}
INSTANTIATE_TEST_SUITE_P(Lights, ShadowRibbon,
                         ::testing::Values(RibbonCase{"Overhead", {0, 1, 0}}, RibbonCase{"LowAcross", {0, 1, 2}},
                                           RibbonCase{"LowAlong", {-2, 1, 0}},
                                           RibbonCase{"Slanted", {-1, 2, 0.5f}}),
                         [](const ::testing::TestParamInfo<RibbonCase>& i) { return std::string(i.param.name); });

// A tube running straight at the light shows it a disc: the strip still spans the tube's width
// (across its binormal) instead of shrinking to a line or going wrong.
TEST(ShadowRibbonEdge, WhereTheTubeRunsAlongTheLightTheStripKeepsItsWidth) {
  std::vector<Vec3> points{{0, 0, 0}, {0, 1, 0}, {0, 2, 0}};
  std::vector<float> radii(points.size(), 0.2f);
  std::vector<Color> colors(points.size(), Color::white());
  std::vector<RopeSection> sections;
  SmoothSections(points, radii, colors, 1, sections);
  TubeMesh ribbon;
  // The light and the tube both run along y, so their cross product is zero and cannot say which
  // way is across. The ribbon must still be twice the radius wide, 2 * 0.2 = 0.4, and level.
  BuildShadowRibbon(sections, {0, 3, 0}, 1, ribbon);
  ASSERT_EQ(ribbon.vertices.size(), 2 * sections.size());
  for (size_t i = 0; i < sections.size(); ++i) {
    const Vec3 d = ribbon.vertices[2 * i + 1] - ribbon.vertices[2 * i];
    EXPECT_NEAR(glm::length(d), 0.4f, 1e-5f) << "section " << i;
    EXPECT_NEAR(d.y, 0.f, 1e-5f) << "section " << i;
  }
  TubeMesh none;
  // A zero vector has no direction to normalize, so the result must be an empty mesh and not one
  // full of NaN.
  BuildShadowRibbon(sections, Vec3(0), 1, none);
  EXPECT_TRUE(none.vertices.empty()) << "no light, no strip";
}

TEST_F(RopeFixture, MeshRendererDrawsOnlyWhileEnabledWithTheParticlesColours) {
  Lay(Vec3(0), Vec3(1, 0, 0));
  renderer->setEnabled(false);
  tw->Step();
  EXPECT_TRUE(renderer->mesh().vertices.empty());
  // The colours are written while the renderer is off, after the rope was laid in white. The mesh
  // built once it is on again must show them, not the laid ones.
  for (int p : rope->ParticlesInOrder()) solver->colors()[static_cast<size_t>(p)] = Color(0, 1, 1, 1);
  renderer->setEnabled(true);
  tw->Step();
  ASSERT_FALSE(renderer->mesh().vertices.empty());
  for (const Color& c : renderer->mesh().colors) EXPECT_EQ(c, Color(0, 1, 1, 1));
}

}  // namespace
