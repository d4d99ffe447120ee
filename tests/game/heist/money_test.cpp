// Bundles: picking up, the stack's columns, unloading at a collection area, the pile.
#include "game/level/scene/level.h"
#include "tests/game/heist/heist_fixture.h"

namespace heist_test {
namespace {

using game::level::LevelsManager;

struct Stack : Street {
  Stack() {
    ch = MakePlayer();
    holder = ch->MoneyHolder();
    // With three bundles to a column, bundles 1 to 3 go at heights 0, 1 and 2 of column one, and
    // bundle 4 at the foot of column two.
    holder->_maxMoneyHeight = 3;
    tw.Step(1);
  }
  Money* Bundle() { return MakeBundle(Vec3(3, 0.1f, 3)); }
  // What the bundle's own pick-up does before it hands itself over.
  void Give(Money* m) {
    m->_rigidBody->setIsKinematic(true);
    m->_collider->setEnabled(false);
    // A pending ActivateTrigger would turn the pick-up zone on while the bundle is being carried.
    m->CancelInvoke("ActivateTrigger");
    holder->PickUp(m);
  }
  CharacterController* ch = nullptr;
  MoneyHolder* holder = nullptr;
};

TEST_F(Stack, BundlesStackUpAColumnAndTheNextColumnStartsBesideItAtTheFoot) {
  Money* first = Bundle();
  tw.Step(1);
  const Vec3 size = first->GetBoundsSize();
  // A zero height would make the height checks below pass trivially.
  ASSERT_GT(size.y, 0.f);
  std::vector<Vec3> offsets;
  int fills = 0;
  MoneyHolder::OnFill.Add([&] { ++fills; });
  Give(first);
  // The offset read after a pick-up is the slot for the next bundle, not the one just taken, hence
  // one bundle height after the first.
  offsets.push_back(holder->offset());
  for (int i = 1; i < 4; ++i) {
    Give(Bundle());
    offsets.push_back(holder->offset());
  }
  // OnFill goes out once per bundle, not once per full column.
  EXPECT_EQ(fills, 4);
  // After 1, 2: up the column; after 3 (full): beside it at the foot; after 4: up again.
  EXPECT_NEAR(offsets[0].y, size.y, 1e-4f);
  EXPECT_NEAR(offsets[1].y, 2 * size.y, 1e-4f);
  EXPECT_NEAR(offsets[2].x, size.x, 1e-4f);
  EXPECT_NEAR(offsets[2].y, 0, 1e-4f);
  EXPECT_NEAR(offsets[3].y, size.y, 1e-4f);
  EXPECT_NEAR(offsets[3].z, 0, 1e-4f);
  tw.StepSeconds(1.2f);
  // Each bundle sits on the slot that was free when it came.
  auto bundles = holder->transform()->children();
  ASSERT_EQ(bundles.size(), 4u);
  EXPECT_NEAR(bundles[3]->localPosition().x, size.x, 1e-3f);
  EXPECT_NEAR(bundles[3]->localPosition().y, 0, 1e-3f);
  EXPECT_NEAR(bundles[2]->localPosition().y, 2 * size.y, 1e-3f);
}

TEST_F(Stack, AnAuthoredArcLiftsTheFlightAndStillLandsOnTheSlot) {
  holder->_pickUpVerticalTrajectory = Curve({{0, 0, CurveMode::Linear}, {0.5f, 1, CurveMode::Linear}, {1, 0, CurveMode::Linear}});
  holder->_pickUpHorizontalTrajectory = Curve::Linear(0, 0, 1, 0);
  Money* m = Bundle();
  // Put into the holder's space because the flight is checked through localPosition. The first
  // slot is that space's origin, so a straight flight would be at half the start height at half
  // time.
  const Vec3 start = holder->transform()->InverseTransformPoint(m->transform()->position());
  Give(m);
  tw.StepSeconds(m->_moveToCollectorTime * 0.5f);
  const float straight = start.y * 0.5f;
  // The vertical curve peaks at 1 half way; asking for 0.5 above the straight line leaves room for
  // the frame the sample falls on.
  EXPECT_GT(m->transform()->localPosition().y, straight + 0.5f) << "above the straight line half way";
  // Half plus 0.6 makes 1.1 flight times, so the flight is over whatever the frame rounding.
  tw.StepSeconds(m->_moveToCollectorTime * 0.6f);
  EXPECT_LT(glm::length(m->transform()->localPosition()), 1e-3f) << "on the first slot";
}

TEST_F(Stack, TakingBundlesOffRestoresEachSlotAcrossTheColumnBoundary) {
  std::vector<Vec3> before;
  std::vector<Money*> picked;
  for (int i = 0; i < 5; ++i) {
    // Records the free slot before each pick-up. With columns of three, drawing the fourth bundle
    // must bring the offset back to the foot of column two, and drawing the third back to the top
    // place of column one.
    before.push_back(holder->offset());
    picked.push_back(Bundle());
    Give(picked.back());
  }
  int empties = 0;
  MoneyHolder::OnEmpty.Add([&] { ++empties; });
  for (int i = 4; i >= 0; --i) {
    EXPECT_EQ(holder->GetMoney(), picked[static_cast<size_t>(i)]);
    const Vec3 d = holder->offset() - before[static_cast<size_t>(i)];
    EXPECT_LT(glm::length(d), 1e-4f) << "slot of bundle " << i;
  }
  EXPECT_EQ(empties, 1);
  EXPECT_EQ(holder->GetMoney(), nullptr);
  EXPECT_EQ(empties, 2) << "an empty draw reports empty again";
}

TEST_F(Stack, ABundleIsPickedUpByTheRobbersBodyOnlyAfterItsDelay) {
  Money* m = MakeBundle(Vec3(4, 0.3f, 4));
  Collider& body = SolidOf(ch);
  m->OnTriggerEnter(body);
  EXPECT_EQ(holder->count(), 0u) << "the zone is not live yet";
  tw.StepSeconds(0.6f);
  m->OnTriggerEnter(*ch->transform()->Find("Sensor")->sceneObject()->GetComponent<Collider>());
  EXPECT_EQ(holder->count(), 0u) << "a sensor is not the body";
  m->OnTriggerEnter(body);
  EXPECT_EQ(holder->count(), 1u);
  EXPECT_TRUE(m->_rigidBody->isKinematic());
  EXPECT_FALSE(m->_collider->enabled());
  EXPECT_TRUE(m->isMoving());
}

TEST_F(Stack, ABundleTouchedWhileShockedWaitsForTheGetUpUnlessHeLeftTheZone) {
  Money* waiting = MakeBundle(Vec3(4, 0.3f, 4));
  Money* left = MakeBundle(Vec3(-4, 0.3f, 4));
  tw.StepSeconds(0.6f);
  ch->Shock(0.5f, Vec3(1, 0, 0));
  waiting->OnTriggerEnter(SolidOf(ch));
  left->OnTriggerEnter(SolidOf(ch));
  left->OnTriggerExit(SolidOf(ch));
  // Outlasts the 0.5 s shock, yet nothing is picked up: the end of the shock time is not enough,
  // the animation's GotUp has to come as well.
  tw.StepSeconds(0.6f);
  EXPECT_EQ(holder->count(), 0u);
  ch->_animationController->GotUp();
  tw.Step(2);
  EXPECT_EQ(holder->count(), 1u);
  EXPECT_EQ(holder->GetMoney(), waiting);
}

TEST_F(Stack, AShockScattersTheWholeStackWhichCanBePickedUpAgainLater) {
  for (int i = 0; i < 4; ++i) Give(Bundle());
  tw.StepSeconds(1.1f);
  std::vector<Money*> carried;
  // Collected before the shock, since scattering detaches the bundles and the holder's children
  // would no longer list them.
  for (Transform* t : holder->transform()->children()) carried.push_back(t->sceneObject()->GetComponent<Money>());
  ch->Shock(1, Vec3(0, 0, 1));
  EXPECT_EQ(holder->count(), 0u);
  EXPECT_EQ(holder->offset(), Vec3(0));
  for (Money* m : carried) {
    EXPECT_EQ(m->transform()->parent(), nullptr);
    EXPECT_FALSE(m->_rigidBody->isKinematic());
    EXPECT_TRUE(m->_collider->enabled());
    // The body and collider are back at once but the zone is not, so he cannot gather the stack up
    // again in the same moment.
    EXPECT_FALSE(m->_trigger->enabled());
  }
  tw.StepSeconds(2.1f);
  for (Money* m : carried) EXPECT_TRUE(m->_trigger->enabled());
}

struct Unloading : Stack {
  Unloading() {
    SceneObject* pile = tw.Create("Pile");
    pile->transform()->setPosition(Vec3(0, 0, -6));
    collector = pile->AddComponent<MoneyCollector>();
    collector->_minMoneyPoint = Vec3(0, 0, 0);
    collector->_maxMoneyPoint = Vec3(0.6f, 0.3f, 0.3f);
    SceneObject* areaObj = tw.Create("Area");
    area = areaObj->AddComponent<CollectArea>();
    area->_moneyCollector = Ref<MoneyCollector>(collector);
    tw.Step(1);
  }
  void Carry(int n) {
    for (int i = 0; i < n; ++i) Give(Bundle());
  }
  MoneyCollector* collector = nullptr;
  CollectArea* area = nullptr;
};

TEST_F(Unloading, OnlyACarryingRobberWhoEntersIsUnloadedOneBundleAFrameAtMost) {
  area->OnTriggerEnter(SolidOf(ch));
  EXPECT_FALSE(area->isCollecting()) << "nothing picked up yet: the area is idle";
  Carry(6);
  EXPECT_TRUE(area->isEnabled());
  tw.Step(2);
  EXPECT_FALSE(area->isCollecting()) << "he must leave and enter again";
  area->OnTriggerExit(SolidOf(ch));
  // A speed high enough that the one-a-frame limit is what sets the pace: the count goes from 6 to
  // 5, 4 and 3.
  area->_collectMinSpeed = 1000;
  area->_collectMaxSpeed = 1000;
  area->OnTriggerEnter(SolidOf(ch));
  ASSERT_TRUE(area->isCollecting());
  for (int frame = 1; frame <= 3; ++frame) {
    tw.Step(1);
    EXPECT_EQ(holder->count(), static_cast<size_t>(6 - frame)) << "frame " << frame;
  }
}

TEST_F(Unloading, LandedBundlesAreBankedIntoTheLevelAndTheAreaGoesIdleWhenEmpty) {
  auto* level = LevelsManager::currentLevel();
  ASSERT_NE(level, nullptr);
  Carry(3);
  area->OnTriggerEnter(SolidOf(ch));
  tw.StepSeconds(2.5f);
  EXPECT_EQ(holder->count(), 0u);
  EXPECT_EQ(collector->landed(), 3);
  EXPECT_EQ(level->CurrentMoney(), 3);
  // Enabled and collecting are separate: running out of money switches the area off, while
  // collecting goes by his standing inside.
  EXPECT_FALSE(area->isEnabled());
  EXPECT_TRUE(area->isCollecting()) << "still standing inside";
}

TEST_F(Unloading, AFullPileKeepsCountingAndTheExtraBundlesVanishOnLanding) {
  collector->_maxMoneyPoint = Vec3(0, 0, 0);  // room for one
  Carry(4);
  std::vector<Money*> sent;
  for (int i = 0; i < 4; ++i) {
    // Drawn and sent by hand, without the area, so all four are on their way before the first
    // lands.
    Money* m = holder->GetMoney();
    sent.push_back(m);
    collector->Collect(m);
  }
  EXPECT_TRUE(collector->limitExceeded());
  EXPECT_EQ(collector->curMoneyPoint(), Vec3(0));
  tw.StepSeconds(1.2f);
  EXPECT_EQ(collector->landed(), 4);
  // Bundles without a place on the pile are still banked, so the money cannot be counted from what
  // lies there.
  EXPECT_EQ(LevelsManager::currentLevel()->CurrentMoney(), 4);
  EXPECT_TRUE(sent[0]->sceneObject()->activeSelf()) << "the first lies on the pile";
  for (size_t i = 1; i < sent.size(); ++i) EXPECT_FALSE(sent[i]->sceneObject()->activeSelf()) << i;
}

TEST_F(Unloading, ThePileFillsRowsThenLayers) {
  Carry(1);
  Money* probe = holder->GetMoney();
  const Vec3 s = probe->GetBoundsSize();
  // At one and a half bundles a side, places at 0 and at 1 size fit and the one at 2 does not. The
  // eight places go to the probe and the seven bundles below, in the order x, then z, then y.
  collector->_maxMoneyPoint = Vec3(s.x * 1.5f, s.y * 1.5f, s.z * 1.5f);  // 2 x 2 x 2
  std::vector<Vec3> slots{collector->curMoneyPoint()};
  collector->Collect(probe);
  for (int i = 0; i < 7; ++i) {
    slots.push_back(collector->curMoneyPoint());
    collector->Collect(MakeBundle(Vec3(0, 0.1f, 0)));
  }
  EXPECT_NEAR(slots[1].x, s.x, 1e-4f);
  EXPECT_NEAR(slots[2].z, s.z, 1e-4f);
  EXPECT_NEAR(slots[2].x, 0, 1e-4f);
  EXPECT_NEAR(slots[4].y, s.y, 1e-4f);
  EXPECT_NEAR(slots[4].z, 0, 1e-4f);
  EXPECT_TRUE(collector->limitExceeded()) << "the ninth slot is past the top";
}

}  // namespace
}  // namespace heist_test
