/*
 * Pins the rotation conventions that the math helpers share: angles in degrees, +z forward,
 * positive yaw toward +x and positive pitch toward -y. Rotations are mostly checked by turning the
 * forward axis and comparing the result, since a quaternion and its negative mean the same
 * rotation. Further tests cover the way back to angles, the angle between two directions or
 * rotations, and rays.
 */
#include <gtest/gtest.h>

#include "platform/core/math.h"

using namespace platform;

namespace {
void ExpectVec(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Euler, TurnsTheForwardAxisAsTheGameExpects) {
  struct Case {
    Vec3 euler;
    Vec3 forward;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 1}},
      {{0, 90, 0}, {1, 0, 0}},    // yaw right
      {{0, -90, 0}, {-1, 0, 0}},  // yaw left
      {{0, 180, 0}, {0, 0, -1}},
      {{90, 0, 0}, {0, -1, 0}},  // pitch down
      {{0, 0, 90}, {0, 0, 1}},   // roll keeps forward
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
    ExpectVec(EulerToQuat(c.euler) * axis::forward, c.forward);
  }
}

TEST(Euler, RoundTripsInTheRange0To360) {
  // Pitch stays within 90 degrees of level, 350 being -10. Beyond that the same rotation has
  // another set of angles, and comparing them one by one could fail.
  const Vec3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 5, 0}, {45, 135, 300}, {0, 0, 0}};
  for (const Vec3& e : cases) {
    const Vec3 back = QuatToEuler(EulerToQuat(e));
    SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z);
    ExpectVec(back, e, 1e-2f);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.f);
      EXPECT_LT(back[i], 360.f);
    }
  }
  // Angles come back from 0 up to but not including 360, so a yaw of -90 reads as 270.
  const Vec3 negative = QuatToEuler(EulerToQuat({0, -90, 0}));
  EXPECT_NEAR(negative.y, 270.f, 1e-2f);
}

TEST(LookRotation, PointsForwardAlongTheDirection) {
  // Not all of these have length 1, and one points straight up, where an up axis gives no help in
  // choosing the roll.
  const Vec3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 0, 1}, {0, 1, 0}, {0.3f, -0.5f, 2}};
  for (const Vec3& d : dirs) {
    const Quat q = LookRotation(d);
    ExpectVec(q * axis::forward, glm::normalize(d));
  }
  // A zero direction cannot be normalised. The result must leave forward as it is instead of
  // producing NaN.
  EXPECT_NEAR(glm::length(LookRotation({0, 0, 0}) * axis::forward - axis::forward), 0.f, 1e-6f);
}

TEST(Angles, AngleBetweenVectorsAndRotations) {
  EXPECT_NEAR(Angle(Vec3(1, 0, 0), Vec3(0, 0, 1)), 90.f, 1e-3f);
  EXPECT_NEAR(Angle(Vec3(1, 0, 0), Vec3(-1, 0, 0)), 180.f, 1e-3f);
  EXPECT_NEAR(Angle(EulerToQuat({0, 30, 0}), EulerToQuat({0, 100, 0})), 70.f, 1e-2f);
  // The difference is signed and takes the short way round: from 350 to 10 is +20 through zero,
  // not -340.
  EXPECT_NEAR(DeltaAngle(350.f, 10.f), 20.f, 1e-4f);
  EXPECT_NEAR(DeltaAngle(10.f, 350.f), -20.f, 1e-4f);
}

TEST(Ray, NormalisesItsDirection) {
  Ray r({1, 2, 3}, {0, 0, 5});
  ExpectVec(r.direction, {0, 0, 1});
  // Distance is in world units because the direction was normalised: z is 3 + 2 = 5, while the raw
  // direction would give 13.
  ExpectVec(r.GetPoint(2), {1, 2, 5});
}
