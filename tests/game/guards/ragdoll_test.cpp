/*
 * Runs a RagdollHelper on the guard prefab through its cycle of animated, ragdolled and blending
 * back, in a small physics world stepped 0.02 s at a time. Build has to come first in a test,
 * because the guard, cap, gun and helper pointers are null until it sets them. The tests then
 * switch, push or blend and read the result from the helper's state and from the rig's bodies,
 * colliders and transforms, stepping the world where physics or the blend must catch up.
 */
#include <gtest/gtest.h>

#include "game/guards/hat.h"
#include "game/guards/ragdoll_helper.h"
#include "game/guards/register.h"
#include "game/guards/weapon.h"
#include "platform/anim/animator.h"
#include "platform/anim/register.h"
#include "platform/assets/asset_database.h"
#include "platform/fx/register.h"
#include "platform/physics/physics.h"
#include "platform/render/register.h"
#include "tests/testkit/test_world.h"

namespace {

using game::guards::RagdollHelper;
using State = RagdollHelper::RagdollState;
using namespace platform;

// The guard rig as authored (ragdoll bodies, joints, cap and gun), with a ragdoll helper added, on a
// floor whose top is at `floorTop`.
class RagdollTest : public ::testing::Test {
 protected:
  RagdollTest() {
    RegisterPhysicsTypes();
    RegisterRenderTypes();
    RegisterAnimTypes();
    RegisterFxTypes();
    game::guards::RegisterGuardsTypes();
    // The database is one shared instance, so it is emptied here of whatever an earlier test left,
    // and again in the destructor.
    db.Clear();
    db.setRoot(testkit::AssetDir());
  }
  ~RagdollTest() override { db.Clear(); }

  // The floor box is 1 unit thick and centred half a unit under floorTop: for 0.5 the centre is at
  // 0 and the box spans -0.5 to 0.5.
  void Build(float floorTop = 0, bool disableColliders = true) {
    SceneObject* floor = tw.Create("Floor");
    floor->transform()->setPosition({0, floorTop - 0.5f, 0});
    floor->AddComponent<BoxCollider>()->setSize({40, 1, 40});
    guard = tw->Instantiate(*db.LoadPrefab("prefabs/Guard")->root());
    cap = guard->transform()->Find("Hips/Spine/Chest/Neck/Head/Cap")->sceneObject();
    gun = guard->transform()->Find("Hips/Spine/Chest/RightShoulder/RightUpperArm/RightLowerArm/RightHand/Gun")
              ->sceneObject();
    cap->AddComponent<game::guards::Hat>();
    gun->AddComponent<game::guards::Weapon>();
    ragdoll = guard->AddComponent<RagdollHelper>();
    ragdoll->_root = guard->transform();
    ragdoll->_ragdollRoot = guard->transform()->Find("Hips");
    ragdoll->anim = guard->GetComponent<Animator>();
    ragdoll->_disableColliders = disableColliders;
    tw.Step();
  }
  Transform* Bone(const char* path) { return guard->transform()->Find(path); }
  // Lays the guard down as a ragdoll where it stands, then switches the ragdoll off.
  void FallAndBlendBack() {
    // Returns right after the switch-off with no step in between, so the caller sees the blend at
    // its very start.
    ragdoll->StartBlow();
    ragdoll->BlowOut();
    tw.StepSeconds(2);
    ragdoll->setRagdolled(false);
  }

  testkit::TestWorld tw{0.02f};
  AssetDatabase& db = AssetDatabase::get();
  SceneObject* guard = nullptr;
  SceneObject* cap = nullptr;
  SceneObject* gun = nullptr;
  RagdollHelper* ragdoll = nullptr;
};

TEST_F(RagdollTest, GathersTheRigBodiesWithoutTheCapAndTheGun) {
  Build();
  // Hips, chest, head, two arms and two legs of two bodies each.
  EXPECT_EQ(ragdoll->rigidBodies().size(), 11u);
  ASSERT_EQ(ragdoll->colliders().size(), ragdoll->rigidBodies().size());
  for (size_t i = 0; i < ragdoll->rigidBodies().size(); ++i) {
    EXPECT_EQ(ragdoll->colliders()[i]->sceneObject(), ragdoll->rigidBodies()[i]->sceneObject())
        << "the two lists stay in step";
    EXPECT_EQ(ragdoll->rigidBodies()[i]->interpolation(), BodyInterpolation::Interpolate);
  }
  EXPECT_EQ(cap->GetComponent<RigidBody>()->interpolation(), BodyInterpolation::None);
  EXPECT_FALSE(ragdoll->bodyParts.empty());
  EXPECT_EQ(ragdoll->bodyParts.front().transform, Bone("Hips"));
  EXPECT_TRUE(ragdoll->rigidBodies().front()->isKinematic()) << "start leaves the authored settings";
}

TEST_F(RagdollTest, SwitchingOnActsOnlyFromAnimated) {
  Build();
  ragdoll->setRagdolled(true);
  EXPECT_EQ(ragdoll->state, State::ragdolled);
  EXPECT_TRUE(ragdoll->ragdolled());
  EXPECT_FALSE(guard->GetComponent<Animator>()->enabled());
  for (auto* rb : ragdoll->rigidBodies()) EXPECT_FALSE(rb->isKinematic());
  for (auto* c : ragdoll->colliders()) EXPECT_TRUE(c->enabled());
  tw.Step();
  RigidBody* hips = Bone("Hips")->sceneObject()->GetComponent<RigidBody>();
  // The speed is a marker: if the second switch-on set the bodies up afresh and stopped them, z
  // would read 0 instead of 3. No step lies between setting and reading, so physics cannot alter
  // it.
  hips->setVelocity({0, 0, 3});
  ragdoll->setRagdolled(true);
  EXPECT_NEAR(hips->velocity().z, 3.f, 1e-4f) << "a second switch-on does nothing, not even stop the bodies";
}

TEST_F(RagdollTest, SwitchingOffWhileAnimatedDoesNothing) {
  Build();
  ragdoll->setRagdolled(false);
  EXPECT_EQ(ragdoll->state, State::animated);
  EXPECT_EQ(ragdoll->ragdollingEndTime, -100);
  EXPECT_TRUE(guard->GetComponent<Animator>()->enabled());
}

// Tries both directions, to ragdoll and back to kinematic, because either one could touch the
// colliders. With the flag on, the first of them does enable them.
TEST_F(RagdollTest, WithoutColliderSwitchingTheCollidersStayAsAuthored) {
  Build(0, false);
  ragdoll->setRagdolled(true);
  for (auto* c : ragdoll->colliders()) EXPECT_FALSE(c->enabled());
  ragdoll->SetKinematic(true);
  for (auto* c : ragdoll->colliders()) EXPECT_FALSE(c->enabled());
}

TEST_F(RagdollTest, TheCapAndTheGunAreNeitherSwitchedNorPushed) {
  Build();
  guard->GetComponent<CapsuleCollider>()->setEnabled(false);  // as the guard does at its blow start
  ragdoll->StartBlow();
  EXPECT_TRUE(cap->GetComponent<RigidBody>()->isKinematic());
  EXPECT_TRUE(gun->GetComponent<RigidBody>()->isKinematic());
  // Free the cap as its blow start does: from now on only forces would move it.
  cap->transform()->SetParent(nullptr);
  cap->transform()->setPosition({10, 5, 10});  // well away from the bodies
  auto* capBody = cap->GetComponent<RigidBody>();
  capBody->setUseGravity(false);
  capBody->setIsKinematic(false);
  // Ten steps of 0.02 s at 20 units per second squared give a free body 4 units per second, so the
  // bound of 2 below leaves room for what joints and other forces take away.
  for (int i = 0; i < 10; ++i) {
    ragdoll->Blowing({0, 20, 0}, {0, 0, 0}, ForceMode::Acceleration);
    tw.Step();
  }
  EXPECT_GT(Bone("Hips")->sceneObject()->GetComponent<RigidBody>()->velocity().y, 2.f) << "the ragdoll is pushed up";
  EXPECT_LT(glm::length(capBody->velocity()), 1e-3f) << "the cap is not";
}

TEST_F(RagdollTest, BlowOutTurnsGravityOnAndTheRagdollFalls) {
  Build();
  ragdoll->StartBlow();
  ragdoll->BlowOut();
  for (auto* rb : ragdoll->rigidBodies()) EXPECT_TRUE(rb->useGravity());
  tw.StepSeconds(2);
  EXPECT_LT(Bone("Hips/Spine/Chest/Neck/Head")->position().y, 0.6f) << "the head came down near the floor";
  EXPECT_GT(Bone("Hips")->position().y, -0.05f) << "and the body rests on the floor, not under it";
}

// The floor top is at -1, yet the root ends at 0: ground under height zero does not pull the root
// down, while the street at 0.5 in the next test does set its height.
TEST_F(RagdollTest, AFloorBelowHeightZeroIsIgnoredWhenTheRootIsPlaced) {
  Build(-1);
  FallAndBlendBack();
  EXPECT_EQ(ragdoll->state, State::blendToAnim);
  EXPECT_TRUE(guard->GetComponent<Animator>()->enabled());
  tw.Step();
  EXPECT_NEAR(guard->transform()->position().y, 0.f, 1e-4f);
}

TEST_F(RagdollTest, TheRootGoesOnTheHighestGroundBelowThatIsNotTheCharacter) {
  // The street at 0.5; the guard lies on a table 2 units up, so the root lands on the street
  // below the table's underside; a plate of the character's own in between does not count.
  Build(0.5f);
  SceneObject* table = tw.Create("Table");
  table->transform()->setPosition({0, 1.9f, 0});
  // The table is 0.2 thick around 1.9, so it spans 1.8 to 2.0 and its top is where the guard is
  // put next.
  table->AddComponent<BoxCollider>()->setSize({4, 0.2f, 4});
  guard->transform()->setPosition({0, 2.0f, 0});
  tw.Step();
  ragdoll->StartBlow();
  ragdoll->BlowOut();
  tw.StepSeconds(2);
  // If the body had rolled off the table, the height check at the end would say nothing about the
  // table, so the test stops here.
  ASSERT_GT(Bone("Hips")->position().y, 2.0f) << "lies on the table";
  // Added after the fall, so that it cannot disturb the falling bodies. It sits right under the
  // hips between street and table: if it counted, the root would end near 1.0, not at 0.5.
  SceneObject* plate = tw.Create("OwnPlate", guard->transform());
  plate->transform()->setPosition({Bone("Hips")->position().x, 1.0f, Bone("Hips")->position().z});
  plate->AddComponent<BoxCollider>()->setSize({3, 0.05f, 3});
  tw.Step();
  ragdoll->setRagdolled(false);
  tw.Step();
  EXPECT_NEAR(guard->transform()->position().y, 0.5f, 1e-3f);
}

TEST_F(RagdollTest, TheBlendEndsOneFrameAfterItsTimeAndTheStoredPoseLeadsAtFirst) {
  Build();
  ragdoll->StartBlow();
  ragdoll->BlowOut();
  tw.StepSeconds(1.5f);
  ragdoll->setRagdolled(false);
  Transform* chest = Bone("Hips/Spine/Chest");
  // A copy taken after the switch-off and before the next step, thus the pose the ragdoll ended
  // in.
  const Quat stored = chest->rotation();
  tw.Step();
  EXPECT_LT(Angle(chest->rotation(), stored), 1.f) << "within the first 0.05 s the ragdoll pose wins";
  EXPECT_TRUE(ragdoll->ragdolled());
  // With the step above this makes 0.57 s, and the extra step 0.59 s, which takes the helper past
  // the blend's time and through the frame that ends it.
  tw.StepSeconds(0.55f);
  tw.Step();
  EXPECT_EQ(ragdoll->state, State::animated);
  EXPECT_FALSE(ragdoll->ragdolled());
  for (auto* rb : ragdoll->rigidBodies()) EXPECT_TRUE(rb->isKinematic());
  for (auto* c : ragdoll->colliders()) EXPECT_FALSE(c->enabled());
}

}  // namespace
