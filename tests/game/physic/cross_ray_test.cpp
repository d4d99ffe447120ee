/*
 * Casts a camera ray through a screen point onto a flat horizontal or vertical plane and checks
 * whether it hits and where. Each ray test poses the fixture's camera, builds a CrossRay on it,
 * casts, and then reads isReached and point. Two tables hold the geometry, one for the hit points
 * and one for the debug outline of the plane. The screen size, the pointer and the debug lines are
 * shared by the whole process, so the fixture puts them back after each test.
 */
#include <gtest/gtest.h>

#include "game/physic/cross_ray.h"
#include "platform/input/input.h"
#include "platform/core/screen.h"
#include "platform/render/debug_draw.h"
#include "tests/testkit/test_world.h"

using engine::physic::CrossRay;
using engine::physic::NormalAxis;
using platform::Vec3;

namespace {

// Compares with a tolerance, because turning Euler angles into a ray leaves small float errors in
// each coordinate.
void ExpectNear(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-3f);
  EXPECT_NEAR(a.y, b.y, 1e-3f);
  EXPECT_NEAR(a.z, b.z, 1e-3f);
}

// A 400 x 800 screen; the screen centre is (200, 400).
class Probe : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Screen::SetSize(400, 800);
    cam = tw.Create("Camera")->AddComponent<platform::Camera>();
    platform::DebugDraw::Clear();
  }
  void TearDown() override {
    platform::Screen::SetSize(platform::Screen::DefaultWidth, platform::Screen::DefaultHeight);
    platform::Input::Reset();
    platform::DebugDraw::Clear();
  }
  void Place(Vec3 position, Vec3 euler) {
    cam->transform()->setPosition(position);
    cam->transform()->setEulerAngles(euler);
  }
  testkit::TestWorld tw;
  platform::Camera* cam = nullptr;
  const Vec3 kCentre{200, 400, 0};
  // Screen y grows upwards, so 799 is the top row of an 800 pixel screen. From a level camera the
  // ray through it climbs and cannot meet ground below.
  const Vec3 kTop{200, 799, 0};
};

struct HitCase {
  const char* name;
  NormalAxis axis;
  float offset;
  Vec3 camPos, camEuler;
  Vec3 screen;
  bool reached;
  Vec3 point;  // expected when reached
};

TEST_F(Probe, WhereTheRayMeetsThePlane) {
  // In the 45 degree case the camera is 5 up and 5 back, and the ray drops one unit for each unit
  // forward, so it lands on the origin.
  const HitCase cases[] = {
      {"ground under a camera looking down", NormalAxis::Horizontal, 0, {3, 10, 4}, {90, 0, 0}, kCentre, true,
       {3, 0, 4}},
      {"ground raised by the offset", NormalAxis::Horizontal, 2, {3, 10, 4}, {90, 0, 0}, kCentre, true, {3, 2, 4}},
      {"ground ahead of a camera looking down at 45 degrees", NormalAxis::Horizontal, 0, {0, 5, -5}, {45, 0, 0},
       kCentre, true, {0, 0, 0}},
      {"a ray rising above the horizon misses the ground below", NormalAxis::Horizontal, 0, {0, 5, 0}, {0, 0, 0},
       kTop, false, {}},
      {"a ray along the ground is parallel to it", NormalAxis::Horizontal, 0, {0, 5, 0}, {0, 0, 0}, kCentre,
       false, {}},
      {"a plane above a camera looking down lies behind it", NormalAxis::Horizontal, 20, {0, 10, 0}, {90, 0, 0},
       kCentre, false, {}},
      {"the wall lies at z = -offset", NormalAxis::Vertical, 3, {1, 2, -10}, {0, 0, 0}, kCentre, true,
       {1, 2, -3}},
      {"a negative offset puts the wall on the positive side", NormalAxis::Vertical, -3, {1, 2, -10}, {0, 0, 0},
       kCentre, true, {1, 2, 3}},
      {"a wall behind the camera is missed", NormalAxis::Vertical, 3, {0, 0, 5}, {0, 0, 0}, kCentre, false, {}},
      {"a ray along the wall is parallel to it", NormalAxis::Vertical, 0, {0, 0, -5}, {0, 90, 0}, kCentre, false,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Place(c.camPos, c.camEuler);
    CrossRay probe(cam, c.axis, c.offset);
    // No case expects (7, 7, 7), so a miss that wrote to the point would show up below.
    probe.setPoint({7, 7, 7});
    probe.ThrowRaycast(c.screen);
    EXPECT_EQ(probe.isReached(), c.reached);
    ExpectNear(probe.point(), c.reached ? c.point : Vec3(7, 7, 7));
  }
}

TEST_F(Probe, AMissClearsReachedAndKeepsTheLastPoint) {
  Place({0, 10, 0}, {90, 0, 0});
  CrossRay probe(cam);
  probe.ThrowRaycast(kCentre);
  ASSERT_TRUE(probe.isReached());
  const Vec3 hit = probe.point();
  // The probe must follow the camera after construction: from the earlier downward pose, a cast at
  // kTop would still meet the ground.
  Place({0, 5, 0}, {0, 0, 0});
  probe.ThrowRaycast(kTop);
  EXPECT_FALSE(probe.isReached());
  ExpectNear(probe.point(), hit);
}

TEST_F(Probe, WithoutAPositionItProbesAtThePointer) {
  Place({0, 10, 0}, {90, 0, 0});
  // With the axis and offset left out, the plane is the ground at y = 0, as the hit at the origin
  // shows.
  CrossRay probe(cam);
  // The pointer is up here: probing needs a position, not a press.
  platform::Input::SetPointer(false, {200, 400});
  probe.ThrowRaycast();
  EXPECT_TRUE(probe.isReached());
  ExpectNear(probe.point(), {0, 0, 0});
  platform::Input::SetPointer(false, {300, 400});
  probe.ThrowRaycast();
  EXPECT_GT(probe.point().x, 0.5f);  // right of the centre on screen is +x on the ground
}

// The setters called after construction must not move the plane. The hit stays at y = 1, not 5,
// and a switch to the wall would make the downward ray run along it and miss.
TEST_F(Probe, ThePlaneIsFixedAtConstruction) {
  Place({0, 10, 0}, {90, 0, 0});
  CrossRay probe(cam, NormalAxis::Horizontal, 1);
  probe.setOffset(5);
  probe.setNormalAxis(NormalAxis::Vertical);
  probe.ThrowRaycast(kCentre);
  EXPECT_TRUE(probe.isReached());
  EXPECT_NEAR(probe.point().y, 1.f, 1e-3f);
}

// From this pose a cast at the ground would hit, so the miss comes from the absent plane and not
// from the camera's direction.
TEST_F(Probe, AnUnknownAxisBuildsNoPlaneAndDrawsNothing) {
  Place({0, 10, 0}, {90, 0, 0});
  CrossRay probe(cam, static_cast<NormalAxis>(5));
  probe.ThrowRaycast(kCentre);
  EXPECT_FALSE(probe.isReached());
  probe.OnDrawGizmosSelected();
  EXPECT_TRUE(platform::DebugDraw::Lines().empty());
}

TEST_F(Probe, AMissingCameraIsRefused) {
  EXPECT_THROW(CrossRay(nullptr), platform::ArgumentNullException);
}

struct SquareCase {
  const char* name;
  NormalAxis axis;
  float offset;
  Vec3 corners[4];
};

// The square is 40 units wide and centred on the origin along the plane, wherever the camera is.
// Its corners are listed in drawing order.
TEST_F(Probe, TheDebugSquareOutlinesThePlane) {
  if (!platform::DebugDraw::enabled()) GTEST_SKIP() << "debug lines are off in this build";
  const SquareCase cases[] = {
      {"ground", NormalAxis::Horizontal, 2, {{-20, 2, -20}, {20, 2, -20}, {20, 2, 20}, {-20, 2, 20}}},
      {"wall", NormalAxis::Vertical, 3, {{-20, -20, -3}, {20, -20, -3}, {20, 20, -3}, {-20, 20, -3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case with an empty list, so the count of four covers one square only.
    platform::DebugDraw::Clear();
    CrossRay(cam, c.axis, c.offset).OnDrawGizmosSelected();
    const auto& lines = platform::DebugDraw::Lines();
    ASSERT_EQ(lines.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      ExpectNear(lines[i].from, c.corners[i]);
      // Each edge ends where the next begins, and the modulo closes the loop: edge 3 runs from
      // corner 3 back to corner 0.
      ExpectNear(lines[i].to, c.corners[(i + 1) % 4]);
      EXPECT_GT(lines[i].color.r, 0.9f);
      EXPECT_GT(lines[i].color.g, 0.9f);
      EXPECT_LT(lines[i].color.b, 0.1f);
    }
  }
}

}  // namespace
