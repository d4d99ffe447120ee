/*
 * Checks a FieldOfView on a cone built in code: which targets it lists, what outline and fan mesh
 * it makes around obstacles, and how it fades. Target and Wall place colliders on two layers,
 * which the cone's two masks tell apart. Apart from the timing test, scans are called directly
 * through FindVisibleTargets, while the outline and mesh come from stepping the world. A step also
 * follows the creating or moving of colliders, so that physics queries find them in their new
 * place.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/guards/vision/field_of_view.h"
#include "platform/physics/physics.h"
#include "platform/render/register.h"
#include "tests/testkit/test_world.h"

namespace {

using game::guards::FieldOfView;
using namespace platform;

constexpr int kTargetLayer = 8;
constexpr int kObstacleLayer = 9;

// A cone at the origin looking along +Z, radius 4, 30 degrees; targets on layer 8, walls on 9.
class FieldOfViewTest : public ::testing::Test {
 protected:
  FieldOfViewTest() : tw(0.02f) {
    RegisterPhysicsTypes();
    RegisterRenderTypes();
    SceneObject* o = tw.Create("Cone");
    filter = o->AddComponent<MeshFilter>();
    renderer = o->AddComponent<MeshRenderer>();
    material = std::make_unique<Material>(Color(1, 0.85f, 0.2f, 0.45f), true);
    renderer->setSharedMaterial(material.get());
    fov = o->AddComponent<FieldOfView>();
    fov->_viewMeshFilter = filter;
    fov->_renderer = renderer;
    fov->ViewRadius = 4;
    fov->ViewAngle = 30;
    fov->_targetMask = 1 << kTargetLayer;
    fov->_obstacleMask = 1 << kObstacleLayer;
    // One ray step per degree, which over 30 degrees gives 30 steps and 31 rays.
    fov->_meshResolution = 1;
    fov->_edgeResolveIterations = 6;
    fov->_edgeDstThreshold = 0.5f;
  }
  SceneObject* Target(const Vec3& at, float radius = 0.3f) {
    SceneObject* o = tw.Create("Target");
    o->setLayer(kTargetLayer);
    o->transform()->setPosition(at);
    o->AddComponent<SphereCollider>()->setRadius(radius);
    return o;
  }
  SceneObject* Wall(const Vec3& at, const Vec3& size) {
    SceneObject* o = tw.Create("Wall");
    o->setLayer(kObstacleLayer);
    o->transform()->setPosition(at);
    o->AddComponent<BoxCollider>()->setSize(size);
    return o;
  }
  // Angle from the cone's forward to the target, computed as the scan does.
  static float AngleTo(const Vec3& at) {
    const Vec3 dir = at / glm::length(at);
    return Angle(axis::forward, dir);
  }

  testkit::TestWorld tw;
  MeshFilter* filter = nullptr;
  MeshRenderer* renderer = nullptr;
  std::unique_ptr<Material> material;
  FieldOfView* fov = nullptr;
};

struct AngleCase {
  const char* name;
  float extraHalfAngle;  // added to the target's angle to make the cone's half angle
  bool seen;
};

class FieldOfViewAngle : public FieldOfViewTest, public ::testing::WithParamInterface<AngleCase> {};

TEST_P(FieldOfViewAngle, TheHalfAngleItselfIsOutside) {
  const Vec3 at(1.2f, 0, 2.5f);
  Target(at);
  // The target lies about 25.6 degrees off, so the cone is about 51.3 degrees wide. Doubling a
  // float is exact, so half of it is again the very same angle and exactly_half compares equal
  // values.
  fov->ViewAngle = 2 * (AngleTo(at) + GetParam().extraHalfAngle);
  tw.Step();
  fov->FindVisibleTargets();
  EXPECT_EQ(fov->VisibleTargets().size(), GetParam().seen ? 1u : 0u);
}

// The lambda turns the case name into part of the test name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FieldOfViewAngle,
                         ::testing::Values(AngleCase{"exactly_half", 0.f, false}, AngleCase{"just_inside", 0.01f, true},
                                           AngleCase{"just_outside", -0.01f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FieldOfViewTest, HeightCountsInTheAngleTest) {
  // Straight ahead on the flat cone, but 2 units up: 26.6 degrees off in 3D, outside 15.
  SceneObject* above = Target({0, 2, 4 - 0.1f});
  tw.Step();
  // The target is about 4.4 units away (2 up, 3.9 ahead). With radius 4 it would be out of range,
  // and the empty list would say nothing about the angle.
  fov->ViewRadius = 5;
  fov->FindVisibleTargets();
  EXPECT_TRUE(fov->VisibleTargets().empty());
  above->transform()->setPosition({0, 0.5f, 3.9f});
  tw.Step();
  fov->FindVisibleTargets();
  ASSERT_EQ(fov->VisibleTargets().size(), 1u);
  EXPECT_EQ(fov->VisibleTargets()[0].get(), above->transform());
}

TEST_F(FieldOfViewTest, OnlyTheLineToThePivotCounts) {
  // A big target whose pivot hides behind a thin post: most of its body is in plain view.
  Target({0, 0, 3}, 0.8f);
  SceneObject* post = Wall({0, 0, 1.5f}, {0.1f, 2, 0.1f});
  tw.Step();
  fov->FindVisibleTargets();
  EXPECT_TRUE(fov->VisibleTargets().empty()) << "the post crosses the line to the pivot";
  // The post now spans x 0.45 to 0.55, clear of the line to the pivot at x = 0.
  post->transform()->setPosition({0.5f, 0, 1.5f});
  tw.Step();
  fov->FindVisibleTargets();
  EXPECT_EQ(fov->VisibleTargets().size(), 1u) << "the post beside the line hides nothing";
}

TEST_F(FieldOfViewTest, ListsEveryTargetColliderAndOnlyTargetLayers) {
  Target({0.3f, 0, 2});
  Target({-0.3f, 0, 3});
  SceneObject* other = Target({0, 0, 2.5f});
  // Layer 0 is in neither mask. The line to the target at z = 3 passes through this sphere, at x =
  // -0.25 where its radius is 0.3, so the count of 2 also shows that it does not block the view.
  other->setLayer(0);
  tw.Step();
  fov->FindVisibleTargets();
  EXPECT_EQ(fov->VisibleTargets().size(), 2u);
}

TEST_F(FieldOfViewTest, TheListIsEmptyUntilTheFirstScanAfterAFifthOfASecond) {
  Target({0, 0, 2});
  tw.Step();  // starts the cone
  EXPECT_TRUE(fov->VisibleTargets().empty());
  tw.StepSeconds(0.16f);
  EXPECT_TRUE(fov->VisibleTargets().empty()) << "0.18 s after start";
  tw.StepSeconds(0.04f);
  EXPECT_EQ(fov->VisibleTargets().size(), 1u) << "0.22 s after start";
  // The accessor hands out the cone's own list, so its contents change under a kept reference at
  // the next scan. The size is still 1 after that scan, so old entries do not pile up.
  const auto* list = &fov->VisibleTargets();
  tw.StepSeconds(0.2f);
  EXPECT_EQ(&fov->VisibleTargets(), list) << "refilled in place";
  EXPECT_EQ(fov->VisibleTargets().size(), 1u);
}

TEST_F(FieldOfViewTest, WithNothingInTheWayTheOutlineIsAnArcOfStepCountPlusOnePoints) {
  fov->transform()->setEulerAngles({0, 90, 0});  // the arc follows the yaw
  tw.Step();
  const int stepCount = 30;
  ASSERT_EQ(fov->outline().size(), static_cast<size_t>(stepCount + 1));
  for (size_t i = 0; i < fov->outline().size(); ++i) {
    const Vec3 p = fov->outline()[i];
    EXPECT_NEAR(glm::length(p), 4.f, 1e-4f);
    const float yaw = glm::degrees(std::atan2(p.x, p.z));
    // Outline points are in world space: the yaws run from 75 for the first to 105 for the last.
    EXPECT_NEAR(yaw, 90 - 15 + static_cast<float>(i), 1e-3f);
  }
  Mesh* mesh = fov->viewMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->name(), "View Mesh");
  EXPECT_EQ(filter->sharedMesh().get(), mesh);
  // The apex plus 31 outline points makes 32 vertices, and 30 triangles of three indices make 90.
  // Vertex 16 is outline point 15, the middle ray.
  EXPECT_EQ(mesh->vertexCount(), static_cast<size_t>(stepCount + 2));
  EXPECT_EQ(mesh->triangles().size(), static_cast<size_t>(3 * stepCount));
  EXPECT_EQ(mesh->vertices()[0], Vec3(0));
  // Local space: the yaw is taken out again, so the fan points along local +Z.
  EXPECT_NEAR(mesh->vertices()[16].z, 4.f, 1e-4f);
  EXPECT_EQ(mesh->triangles()[0], 0u);
  EXPECT_EQ(mesh->triangles()[1], 1u);
  EXPECT_EQ(mesh->triangles()[2], 2u);
  EXPECT_EQ(mesh->normals().size(), mesh->vertexCount());
}

TEST_F(FieldOfViewTest, HalfwayRoundingGoesToTheEvenStepCount) {
  fov->ViewAngle = 25;
  fov->_meshResolution = 0.5f;  // 12.5 rays: 12
  tw.Step();
  // This is the telling case: rounding halves up would give 13 steps and 14 points, while ties to
  // even gives 12 steps and 13 points.
  EXPECT_EQ(fov->outline().size(), 13u);
  fov->_meshResolution = 0.54f;  // 13.5: 14
  tw.Step();
  EXPECT_EQ(fov->outline().size(), 15u);
}

TEST_F(FieldOfViewTest, AWallCornerAddsRefinedPointsBetweenTwoRays) {
  // A thin wall covering the right half of the cone at distance 2: the rays left of its corner miss.
  Wall({1.05f, 0, 2.05f}, {2, 2, 0.1f});
  tw.Step();
  const auto& outline = fov->outline();
  // The wall spans x 0.05 to 2.05, and its near corner (0.05, 2) lies at about 1.4 degrees. The
  // rays are at whole degrees, so the one at 1 degree passes the corner, the one at 2 degrees
  // hits, and the edge is refined between them.
  EXPECT_EQ(outline.size(), 31u + 2u) << "one edge, two refined points";
  // The refined pair straddles the corner at x = 0.05 closely.
  int nearCorner = 0;
  for (const Vec3& p : outline)
    if (std::abs(std::atan2(p.x, p.z) - std::atan2(0.05f, 2.f)) < glm::radians(1.f)) ++nearCorner;
  EXPECT_GE(nearCorner, 2);
  for (const Vec3& p : outline) EXPECT_NE(p, Vec3(0));
  EXPECT_EQ(fov->viewMesh()->vertexCount(), outline.size() + 1);
}

TEST_F(FieldOfViewTest, RefinementWithoutIterationsFindsNoPointAndAddsNone) {
  Wall({1.05f, 0, 2.05f}, {2, 2, 0.1f});
  fov->_edgeResolveIterations = 0;
  tw.Step();
  EXPECT_EQ(fov->outline().size(), 31u);
  // The ray at -10 degrees misses the wall and the one at 10 hits it, so there is an edge to look
  // for. With no iterations both points stay zero, which stands for not found and must not get
  // into the outline.
  const FieldOfView::EdgeInfo e = fov->FindEdge(fov->ViewCast(-10), fov->ViewCast(10));
  EXPECT_EQ(e.pointA, Vec3(0));
  EXPECT_EQ(e.pointB, Vec3(0));
}

TEST_F(FieldOfViewTest, AViewRayStopsAtAnObstacleOrEndsAtTheRadius) {
  Wall({0, 0, 2.5f}, {1, 2, 1});
  tw.Step();
  const auto hit = fov->ViewCast(0);
  EXPECT_TRUE(hit.hit);
  EXPECT_NEAR(hit.dst, 2.f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 2.f, 1e-3f);
  // Ninety degrees lies far outside the cone: ViewCast takes a world angle and does not limit it
  // to ViewAngle.
  const auto miss = fov->ViewCast(90);
  EXPECT_FALSE(miss.hit);
  EXPECT_FLOAT_EQ(miss.dst, 4.f);
  EXPECT_NEAR(miss.point.x, 4.f, 1e-5f);
  EXPECT_FLOAT_EQ(miss.angle, 90.f);
  const FieldOfView::ViewCastInfo none;
  EXPECT_FALSE(none.hit);
  EXPECT_EQ(none.dst, 0.f);
}

TEST_F(FieldOfViewTest, DirectionsFromLocalAndGlobalAngles) {
  fov->transform()->setEulerAngles({0, 90, 0});
  const Vec3 global = fov->DirFromAngle(0, true);
  EXPECT_NEAR(global.z, 1.f, 1e-6f);
  // A local angle has the object's yaw added: 0 + 90 points along world +X, while the global 0
  // above stays at world +Z.
  const Vec3 local = fov->DirFromAngle(0, false);
  EXPECT_NEAR(local.x, 1.f, 1e-5f);
  EXPECT_NEAR(local.y, 0.f, 1e-6f);
}

TEST_F(FieldOfViewTest, HidingTwiceFadesFromTheFullMaterialColourBothTimes) {
  tw.Step();
  fov->Hide();
  EXPECT_TRUE(fov->IsHided);
  tw.StepSeconds(0.1f);  // part-way
  const Color mid = renderer->drawColor();
  EXPECT_GT(mid.a, 0.f);
  EXPECT_LT(mid.a, 0.45f);
  // This comes 0.1 s into the first fade, so the two overlap. The 0.42 s stepped after it outlast
  // a quarter-second fade.
  fov->Hide();
  tw.Step();
  // Two fades run; the second starts again from the shared material's full colour.
  tw.StepSeconds(0.4f);
  EXPECT_NEAR(renderer->drawColor().a, 0.f, 1e-5f);
  EXPECT_EQ(material->color(), Color(1, 0.85f, 0.2f, 0.45f)) << "the shared material is never changed";
  EXPECT_NEAR(renderer->drawColor().r, 1.f, 1e-6f);
  fov->Show();
  EXPECT_FALSE(fov->IsHided);
  tw.StepSeconds(0.3f);
  EXPECT_NEAR(renderer->drawColor().a, 0.45f, 1e-5f);
}

TEST_F(FieldOfViewTest, TheFirstFrameOfAHideStartsAtTheMaterialColour) {
  tw.Step();
  fov->Hide();
  tw.Step();
  const Color c = renderer->drawColor();
  EXPECT_NEAR(c.g, 0.85f, 1e-6f);
  // One step of 0.02 s is 8% of the fade, so at an even rate alpha would be about 0.41, between
  // the two bounds.
  EXPECT_LT(c.a, 0.45f);
  EXPECT_GT(c.a, 0.3f) << "one frame into a quarter-second fade";
}

}  // namespace
