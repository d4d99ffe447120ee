/*
 * Checks how a transform hierarchy converts between local and world values. The fixture builds a
 * parent with a non-trivial position, rotation and scale and hangs a child under it, so the
 * expected numbers depend on all three being combined. The tests then read, write, reparent and
 * move this pair, and compare within a small tolerance because the rotations go through floating
 * point.
 */
#include <gtest/gtest.h>

#include "tests/testkit/test_world.h"

using namespace platform;
using testkit::TestWorld;

namespace {
void ExpectVec(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

struct TransformFixture : ::testing::Test {
  TestWorld w;
  Transform* parent = nullptr;
  Transform* child = nullptr;
  void SetUp() override {
    parent = w.Create("Parent")->transform();
    child = w.Create("Child", parent)->transform();
    parent->setPosition({10, 0, 0});
    parent->setEulerAngles({0, 90, 0});
    parent->setLocalScale({2, 2, 2});
    child->setLocalPosition({0, 0, 1});
  }
};
}  // namespace

TEST_F(TransformFixture, ChildWorldPoseFollowsTheParent) {
  // Parent turned right by 90 and scaled by 2: local forward 1 is world +X 2.
  ExpectVec(child->position(), {12, 0, 0});
  ExpectVec(child->forward(), {1, 0, 0});
  ExpectVec(parent->TransformPoint({0, 0, 1}), {12, 0, 0});
  ExpectVec(parent->InverseTransformPoint({12, 0, 0}), {0, 0, 1});
  ExpectVec(parent->TransformDirection({0, 0, 1}), {1, 0, 0});
  ExpectVec(child->lossyScale(), {2, 2, 2});
}

TEST_F(TransformFixture, SettingWorldValuesUnderAParent) {
  // The world offset from the parent is +4 on Z. With the parent turned by 90, local +X points
  // along world -Z, and its scale halves the distance, hence local X -2.
  child->setPosition({10, 0, 4});
  ExpectVec(child->position(), {10, 0, 4});
  ExpectVec(child->localPosition(), {-2, 0, 0});
  child->setRotation(Quat(1, 0, 0, 0));
  ExpectVec(child->forward(), {0, 0, 1});
  // World yaw 0 under a parent yaw of 90 needs a local yaw of -90, reported as 270.
  ExpectVec(child->localEulerAngles(), {0, 270, 0}, 1e-2f);
}

TEST_F(TransformFixture, ReparentingKeepsOrResetsTheWorldPose) {
  Transform* other = w.Create("Other")->transform();
  other->setPosition({0, 5, 0});
  const Vec3 before = child->position();
  child->SetParent(other, true);
  ExpectVec(child->position(), before);
  child->SetParent(parent, false);
  // The first SetParent turned world (12, 0, 0) into (12, -5, 0) relative to the other parent at Y
  // 5.
  ExpectVec(child->localPosition(), {12, -5, 0}, 1e-3f);  // local values kept
  EXPECT_EQ(child->parent(), parent);
  EXPECT_EQ(other->childCount(), 0u);
  // The child is under this parent again, so the call would close a cycle.
  EXPECT_THROW(parent->SetParent(child), ArgumentException);
}

TEST_F(TransformFixture, MovingUnderAnInactiveParentDeactivates) {
  SceneObject* off = w.Create("Off");
  off->SetActive(false);
  child->SetParent(off->transform());
  EXPECT_FALSE(child->sceneObject()->activeInHierarchy());
  child->SetParent(nullptr);
  EXPECT_TRUE(child->sceneObject()->activeInHierarchy());
}

TEST_F(TransformFixture, LookAtAndChangeTracking) {
  Transform* t = w.Create("Looker")->transform();
  t->LookAt(Vec3(0, 0, -5));
  ExpectVec(t->forward(), {0, 0, -1});
  t->setHasChanged(false);
  const auto v = child->version();
  parent->Translate({1, 0, 0}, true);
  EXPECT_GT(child->version(), v) << "a child knows its parent moved";
  EXPECT_FALSE(t->hasChanged());
  EXPECT_EQ(parent->Find("Child"), child);
  EXPECT_EQ(parent->Find("Nope"), nullptr);
}
