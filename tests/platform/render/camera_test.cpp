/*
 * Checks how a camera maps between world and screen, which camera counts as the main one, and how
 * prioritised virtual cameras drive a real one. The projection tests fix the screen size and field
 * of view so that expected pixels can be worked out by hand, and go both ways, by points and by
 * rays. The virtual camera tests change rigs or their target, step the world, and only then read
 * the camera's transform, since the step is what moves it. Screen size is shared beyond a single
 * test, so the fixture that changes it also resets it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/screen.h"
#include "platform/render/camera.h"
#include "platform/render/register.h"
#include "tests/testkit/test_world.h"

using namespace platform;

namespace {

// The tolerance applies to each component separately. For screen points that means pixels in x and
// y but world units of depth in z.
void ExpectNear(const Vec3& a, const Vec3& b, float tol, const char* what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRenderTypes();
    // A width to height ratio of 0.5 makes the horizontal half-extent half the vertical one, so
    // mixing up the two axes shows in the results.
    Screen::SetSize(400, 800);
    cam = tw.Create("Camera")->AddComponent<Camera>();
    cam->_fieldOfView = 90;
  }
  void TearDown() override { Screen::SetSize(Screen::DefaultWidth, Screen::DefaultHeight); }
  testkit::TestWorld tw;
  Camera* cam = nullptr;
};

struct ScreenCase {
  const char* name;
  Vec3 camPos;
  Vec3 camEuler;
  Vec3 world;
  Vec3 screen;  // expected x, y in pixels, z depth
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class WorldToScreen : public CameraTest, public ::testing::WithParamInterface<ScreenCase> {};

// 400 x 800 screen, vertical fov 90: tan = 1, so at depth d the view spans ±d vertically
// and ±d/2 horizontally.
TEST_P(WorldToScreen, KnownCamerasPlacePointsWhereExpected) {
  const auto& c = GetParam();
  cam->transform()->setPosition(c.camPos);
  cam->transform()->setEulerAngles(c.camEuler);
  // The way back starts from the table's screen point, not from the one just computed, so two
  // errors that cancel out cannot pass.
  ExpectNear(cam->WorldToScreenPoint(c.world), c.screen, 1e-2f, "screen point");
  // And back.
  ExpectNear(cam->ScreenToWorldPoint(c.screen), c.world, 1e-3f, "world point");
}

// LowerLeftQuarter worked through: at depth 4 the view reaches 4 up and 2 sideways, so x = 200 +
// (-1 / 2) * 200 = 100 and y = 400 + (-2 / 4) * 400 = 200.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorldToScreen,
    ::testing::Values(ScreenCase{"AheadIsCentre", {0, 0, 0}, {0, 0, 0}, {0, 0, 10}, {200, 400, 10}},
                      // Right in the world is right on the screen: the picture is not mirrored.
                      ScreenCase{"RightEdge", {0, 0, 0}, {0, 0, 0}, {5, 0, 10}, {400, 400, 10}},
                      ScreenCase{"TopEdge", {0, 0, 0}, {0, 0, 0}, {0, 10, 10}, {200, 800, 10}},
                      ScreenCase{"LowerLeftQuarter", {0, 0, 0}, {0, 0, 0}, {-1, -2, 4}, {100, 200, 4}},
                      ScreenCase{"MovedCamera", {3, 1, -2}, {0, 0, 0}, {3, 1, 8}, {200, 400, 10}},
                      // Turned 90° about Y the camera looks along +X; +Z is then to its left.
                      ScreenCase{"TurnedRight", {0, 0, 0}, {0, 90, 0}, {10, 0, 2.5f}, {100, 400, 10}},
                      // Looking straight down, world +Z is up the screen.
                      ScreenCase{"LookingDown", {0, 10, 0}, {90, 0, 0}, {0, 0, 5}, {200, 600, 10}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraTest, ScreenPointRaysPassThroughTheWorldPointsTheyCameFrom) {
  cam->transform()->setPosition({2, 6, -9});
  cam->transform()->LookAt(Vec3(0, 0, 0));
  const Vec3 targets[] = {{0, 0, 0}, {3, 1, 2}, {-4, 0, 5}, {1, -1, -3}};
  for (const Vec3& w : targets) {
    const Vec3 s = cam->WorldToScreenPoint(w);
    const Ray r = cam->ScreenPointToRay(s);
    EXPECT_NEAR(glm::length(r.direction), 1.f, 1e-5f);
    // The point lies on the ray: its distance from the line is zero.
    const Vec3 toPoint = w - r.origin;
    // The dot product is a distance along the ray only because the direction has length 1, as
    // checked above. A positive value puts the point ahead of the ray's origin.
    const float along = glm::dot(toPoint, r.direction);
    EXPECT_GT(along, 0);
    EXPECT_NEAR(glm::length(toPoint - r.direction * along), 0.f, 1e-3f);
  }
}

TEST_F(CameraTest, ScreenCentreRayGoesAlongForward) {
  cam->transform()->setPosition({0, 10, -10});
  cam->transform()->setEulerAngles({45, 0, 0});
  // Half of 400 x 800 is the screen's centre. The ray is expected to start on the near plane, not
  // at the camera's position.
  const Ray r = cam->ScreenPointToRay({200, 400, 0});
  ExpectNear(r.direction, cam->transform()->forward(), 1e-5f, "direction");
  ExpectNear(r.origin, cam->transform()->position() + cam->transform()->forward() * cam->_near, 1e-4f, "origin");
}

TEST_F(CameraTest, PointsBehindReportNegativeDepth) {
  // The camera looks along +Z, so a point at z = -5 is behind it.
  EXPECT_LT(cam->WorldToScreenPoint({0, 0, -5}).z, 0);
}

TEST_F(CameraTest, OrthographicRaysAreParallel) {
  cam->_orthographic = true;
  // The size is half the view's height: 4 up and down, and 4 * 400 / 800 = 2 to each side, which
  // gives the corner (-2, -4) below.
  cam->_orthographicSize = 4;
  const Ray a = cam->ScreenPointToRay({0, 0, 0}), b = cam->ScreenPointToRay({400, 800, 0});
  ExpectNear(a.direction, b.direction, 1e-6f, "parallel");
  ExpectNear(a.origin, Vec3(-2, -4, cam->_near), 1e-4f, "lower-left corner");
  ExpectNear(cam->WorldToScreenPoint({2, 4, 7}), Vec3(400, 800, 7), 1e-3f, "upper-right corner");
}

TEST_F(CameraTest, MainPrefersTheTaggedEnabledCamera) {
  auto* other = tw.Create("Other")->AddComponent<Camera>();
  // With no camera tagged, the choice falls back to an enabled one, here the one created first.
  EXPECT_EQ(Camera::main(), cam);
  other->sceneObject()->setTag("MainCamera");
  EXPECT_EQ(Camera::main(), other);
  other->setEnabled(false);
  EXPECT_EQ(Camera::main(), cam);
  // The tagged camera is still disabled at this point, so switching off this object leaves no
  // camera to choose.
  cam->sceneObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

// ---- virtual cameras ----

class RigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRenderTypes();
    camObj = tw.Create("Camera");
    camObj->AddComponent<Camera>();
    brain = camObj->AddComponent<CameraBrain>();
    target = tw.Create("Target")->transform();
  }
  VirtualCamera* Rig(const char* name, int priority, Vec3 offset) {
    auto* r = tw.Create(name)->AddComponent<VirtualCamera>();
    r->_priority = priority;
    r->_offset = offset;
    // Without damping a rig reaches its place in a single step, so tests can compare exact
    // positions right after one.
    r->_damping = 0;
    r->setFollow(target);
    r->setLookAt(target);
    return r;
  }
  testkit::TestWorld tw;
  SceneObject* camObj = nullptr;
  CameraBrain* brain = nullptr;
  Transform* target = nullptr;
};

TEST_F(RigTest, TheHighestPriorityActiveRigPlacesTheCamera) {
  auto* low = Rig("Low", 5, {0, 5, -5});
  // The tiny z offset keeps the view direction from being exactly vertical, where looking at the
  // target would leave the roll undefined.
  auto* high = Rig("High", 20, {0, 10, 0.001f});
  tw.Step();
  EXPECT_EQ(brain->activeRig(), high);
  ExpectNear(camObj->transform()->position(), {0, 10, 0.001f}, 1e-4f, "high rig");
  high->sceneObject()->SetActive(false);
  tw.Step();
  EXPECT_EQ(brain->activeRig(), low);
  ExpectNear(camObj->transform()->position(), {0, 5, -5}, 1e-4f, "low rig");
  // Looking at the target.
  ExpectNear(camObj->transform()->forward(), glm::normalize(Vec3(0, -5, 5)), 1e-4f, "look-at");
}

TEST_F(RigTest, EqualPrioritiesGoToTheRigActivatedLast) {
  auto* a = Rig("A", 10, {1, 1, 1});
  auto* b = Rig("B", 10, {2, 2, 2});
  tw.Step();
  EXPECT_EQ(brain->activeRig(), b);
  // Switching the object off and on counts as a new activation, so A overtakes B although it was
  // created earlier.
  a->sceneObject()->SetActive(false);
  a->sceneObject()->SetActive(true);
  tw.Step();
  EXPECT_EQ(brain->activeRig(), a);
}

TEST_F(RigTest, TheCameraFollowsAMovingTargetAndDampingLagsBehind) {
  auto* r = Rig("R", 10, {0, 4, -4});
  // The first step runs undamped and settles the camera at (0, 4, -4). Damping set before it would
  // mix the initial approach into the lag measured below.
  tw.Step();
  r->_damping = 0.5f;
  target->setPosition({10, 0, 0});
  tw.Step();
  // The target jumped 10 units, so the gap starts at 10 and must still exceed 1 after one damped
  // step.
  const float gap = glm::length(camObj->transform()->position() - Vec3(10, 4, -4));
  EXPECT_GT(gap, 1.f);  // still on the way
  tw.StepSeconds(5);
  ExpectNear(camObj->transform()->position(), {10, 4, -4}, 1e-2f, "arrived");
}

TEST_F(RigTest, ADetachedRigKeepsTheCameraWhereItWas) {
  auto* r = Rig("R", 10, {0, 4, -4});
  tw.Step();
  const Vec3 before = camObj->transform()->position();
  r->setFollow(nullptr);
  r->setLookAt(nullptr);
  target->setPosition({50, 0, 0});
  // The target has moved 50 units away, so a rig still holding on to it would drag the camera
  // along within these steps.
  tw.Step(3);
  ExpectNear(camObj->transform()->position(), before, 1e-4f, "stays");
}

}  // namespace
