// The guard's behaviour on the street: its route, what it sees, the chase, the aim and the shot, the
// cancels when the robber is shocked, and the blow that ends it.
#include "tests/game/guards/guard_fixture.h"


namespace guards_test {
namespace {

constexpr float kNear = 0.6f;  // how close to a route point counts as there

TEST_F(GuardTest, WalksTheRouteInOrderAndPausesAtEachPoint) {
  EnemyController* g = Guard({0, 0, 0}, {{6, 0, 0}, {6, 0, 6}, {0, 0, 6}});
  tw.Step();
  EXPECT_TRUE(In<Enemy::Patrol>(g));
  // The index names the point to head for next, not the one being walked to.
  EXPECT_EQ(g->curPointIndex(), 1) << "the entry already set off for point 0";
  // The fourth entry repeats the first, to cover the wrap from the end of the route to its
  // beginning.
  const std::vector<Vec3> expected = {{6, 0, 0}, {6, 0, 6}, {0, 0, 6}, {6, 0, 0}};
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_TRUE(tw.StepUntil([&] { return g->isWaiting(); }, 1500)) << "reached point " << i;
    EXPECT_LT(glm::distance(g->transform()->position(), expected[i]), kNear) << i;
    // The pause lasts 1 to 3 seconds.
    int frames = 0;
    // 200 steps are 4 s, longer than the longest pause, so a guard that never sets off again fails
    // here.
    ASSERT_TRUE(tw.StepUntil([&] { ++frames; return !g->isWaiting(); }, 200));
    EXPECT_GE(frames * tw.frameTime, 1.f - 0.03f);
    EXPECT_LE(frames * tw.frameTime, 3.f + 0.03f);
  }
}

TEST_F(GuardTest, AOnePointRouteWalksThereThenPausesAgainAndAgain) {
  EnemyController* g = Guard({0, 0, 0}, {{4, 0, 0}});
  int pauses = 0;
  bool waiting = false;
  for (int i = 0; i < 12 * 50; ++i) {
    tw.Step();
    // Counts only the change from walking to waiting, so a pause that lasts many frames adds one.
    if (g->isWaiting() && !waiting) ++pauses;
    waiting = g->isWaiting();
    if (pauses > 0) {
      EXPECT_LT(glm::distance(g->transform()->position(), Vec3(4, 0, 0)), kNear);
    }
  }
  EXPECT_GE(pauses, 3) << "12 seconds of 1-to-3-second pauses at the one point";
  // With a single point, the next index wraps to 0 each time.
  EXPECT_EQ(g->curPointIndex(), 0);
}

TEST_F(GuardTest, SpotsTheRobberInItsConeShowsTheSignAndHidesTheCone) {
  EnemyController* g = Guard({0, 0, 0}, {{0, 0, 12}});
  auto* robber = Player({0, 0, 3});
  (void)robber;
  tw.Step();
  EXPECT_TRUE(In<Enemy::Patrol>(g));
  // 30 steps are 0.6 s, enough for the first scan with some to spare.
  ASSERT_TRUE(tw.StepUntil([&] { return !In<Enemy::Patrol>(g); }, 30)) << "seen at the first scan, 0.2 s";
  EXPECT_TRUE(g->_fieldOfView->IsHided);
  EXPECT_TRUE(In<Enemy::Chase>(g));
  EXPECT_TRUE(g->_agroSign->sceneObject()->activeSelf()) << "the alert sign pops up";
  // Closer than the aim distance: the first chase step already aims.
  tw.Step();
  EXPECT_TRUE(In<Enemy::Aim>(g));
  tw.StepSeconds(2.2f);
  EXPECT_FALSE(g->_agroSign->sceneObject()->activeSelf()) << "the sign shows for twice its show duration";
}

TEST_F(GuardTest, ARobberBehindAWallIsNotSeen) {
  // The wall stands halfway between the guard at z = 0 and the robber at z = 3. It is placed
  // before the guard so that the mesh built with him already includes it.
  Wall({0, 1, 1.5f}, {3, 2, 0.3f});
  EnemyController* g = Guard({0, 0, 0}, {{0, 0, -6}});
  Player({0, 0, 3});
  tw.StepSeconds(1);
  EXPECT_FALSE(In<Enemy::Chase>(g) || In<Enemy::Aim>(g));
  EXPECT_FALSE(g->_fieldOfView->IsHided);
}

TEST_F(GuardTest, AShockedRobberIsNotChasedAndHidesTheCone) {
  EnemyController* g = Guard({0, 0, 0}, {{0, 0, 0.5f}});
  auto* robber = Player({0, 0, 3});
  tw.Step();
  // The shock lasts 3 s, so the robber is still shocked during the whole half second that follows.
  robber->Shock(3, {0, 0, 1});
  ASSERT_TRUE(robber->Shocked());
  tw.StepSeconds(0.5f);
  EXPECT_TRUE(In<Enemy::Patrol>(g));
  EXPECT_TRUE(g->_fieldOfView->IsHided);
  EXPECT_FALSE(g->_agroSign->sceneObject()->activeSelf());
}

TEST_F(GuardTest, AChaseRunsAfterTheRobberAndAbortsTenUnitsFromWhereItBegan) {
  EnemyController* g = Guard({0, 0, -10}, {{0, 0, 10}});
  // Seen within the cone's 4 units, the robber is always inside the default aim distance of 5;
  // a shorter one lets the chase run.
  g->_aimDistance = 1;
  auto* robber = Player({0, 0, -6.5f});
  // Wait until it is seen, then keep the robber running ahead of the guard.
  ASSERT_TRUE(tw.StepUntil([&] { return In<Enemy::Chase>(g); }, 100));
  // The chase limit is measured from this spot, where the chase began, and not from the route.
  const Vec3 start = g->startChasingPos();
  tw.Step();
  EXPECT_EQ(g->_agent->speed(), g->_chasingSpeed) << "the first chase step re-paths at chase speed";
  bool aborted = tw.StepUntil(
      [&] {
        // Moving the robber to 3 units ahead on each check keeps him beyond the aim distance of 1,
        // so the guard goes on chasing until the distance limit ends it.
        robber->transform()->setPosition(g->transform()->position() + Vec3(0, 0, 3));
        return In<Enemy::Patrol>(g);
      },
      400);
  ASSERT_TRUE(aborted);
  EXPECT_GE(glm::distance(start, g->transform()->position()), g->_chasingMaxDistance - 0.2f);
  EXPECT_NEAR(g->curChaseDelay(), g->_chaseDelay, tw.frameTime) << "the chase delay starts when the chase ends";
  // Blind for the chase delay, though the robber is right in front.
  robber->transform()->setPosition(g->transform()->position() + g->transform()->forward() * 3.f);
  // 1.8 s still lies within the 2 s of blindness. The next 0.6 s takes the total to 2.4 s, which
  // leaves time for a new scan.
  tw.StepSeconds(1.8f);
  EXPECT_TRUE(In<Enemy::Patrol>(g));
  tw.StepSeconds(0.6f);
  EXPECT_FALSE(In<Enemy::Patrol>(g)) << "sees again after 2 seconds";
}

TEST_F(GuardTest, AfterAChaseTheRouteGoesOnToThePointAfterTheOneItSetOffFor) {
  EnemyController* g = Guard({0, 0, 0}, {{0, 0, 8}, {8, 0, 8}, {8, 0, 0}});
  tw.Step();
  // The guard is already on his way to point 0, so the index has moved on to 1.
  ASSERT_EQ(g->curPointIndex(), 1);
  auto* robber = Player({0, 0, 3.5f});
  ASSERT_TRUE(tw.StepUntil([&] { return In<Enemy::Aim>(g); }, 100));
  robber->Shock(3, {0, 0, 1});  // cancels the aim
  // No step lies between the shock and this check: the robber's event switches the guard within
  // the same call. Entering Patrol then sets off for point 1 and moves the index to 2.
  EXPECT_TRUE(In<Enemy::Patrol>(g));
  EXPECT_EQ(g->curPointIndex(), 2) << "not rewound: it now walks to point 1";
  EXPECT_LT(glm::distance(g->_agent->destination(), Vec3(8, 0, 8)), 0.3f);
}

TEST_F(GuardTest, TheCycleAimsShootsShocksReturnsToPatrolAndStaysBlindThreeSeconds) {
  EnemyController* g = Guard({0, 0, 0}, {{0, 0, 1}});
  auto* robber = Player({0, 0, 3.5f});
  int shocks = 0;
  // Counts the shocks through the robber's own event, so the hit is noticed however the bullet
  // brings it about.
  robber->OnShocked.Add([&] { ++shocks; });
  ASSERT_TRUE(tw.StepUntil([&] { return In<Enemy::Aim>(g); }, 100));
  const float aimTime = g->aimingTime();
  EXPECT_GE(aimTime, 0.5f);
  EXPECT_LE(aimTime, 1.5f);
  int aimFrames = 0;
  ASSERT_TRUE(tw.StepUntil([&] { ++aimFrames; return In<Enemy::Shoot>(g); }, 200));
  EXPECT_NEAR(aimFrames * tw.frameTime, aimTime, 2 * tw.frameTime);
  // The clip's firing moment sends the bullet; it shocks the robber.
  ASSERT_TRUE(tw.StepUntil([&] { return shocks > 0; }, 100));
  EXPECT_TRUE(robber->Shocked());
  EXPECT_TRUE(In<Enemy::Shoot>(g)) << "its own bullet does not interrupt the shot";
  // The delay after the shot counts down, so the full delay minus what is left is the time since
  // the shot. Adding the frames until Patrol must give the full delay again.
  const float shotAgo = g->_delayAfterShot - g->CurDelayAfterShot();
  int frames = 0;
  ASSERT_TRUE(tw.StepUntil([&] { ++frames; return In<Enemy::Patrol>(g); }, 100));
  EXPECT_NEAR(shotAgo + frames * tw.frameTime, g->_delayAfterShot, 4 * tw.frameTime);
  // 3 seconds of blindness after the shot (the robber is up again after his 3 s shock).
  EXPECT_NEAR(g->curChaseDelay(), g->_chaseDelay, 2 * tw.frameTime);
  // One aim leads to one hit; the bullet does not shock the robber a second time.
  EXPECT_EQ(shocks, 1);
}

TEST_F(GuardTest, TheBulletFliesFromTheMuzzleAlongTheLineFromPivotToPivot) {
  EnemyController* g = Guard({0, 0, 0}, {{0, 0, 0.5f}});
  Player({0.8f, 0, 3.5f});
  // Two bullets exist from the start, so a pool size of 1 means that one is out.
  ASSERT_TRUE(tw.StepUntil([&] { return g->_weapon->pool().size() == 1; }, 300)) << "a bullet leaves the pool";
  // The one in flight is the other of the two made at start.
  game::guards::Bullet* flying = nullptr;
  for (auto* b : tw->FindAll<game::guards::Bullet>())
    if (b->flying()) flying = b;
  ASSERT_NE(flying, nullptr);
  const Vec3 v = flying->_rigidBody->velocity();
  // The robber stands still, so the position he was placed at serves as the end of the line.
  const Vec3 line = glm::normalize(Vec3(0.8f, 0, 3.5f) - g->transform()->position());
  EXPECT_NEAR(glm::length(v), flying->_speed, 0.01f);
  // For unit vectors a dot product above 0.999 means less than about 2.6 degrees between them.
  EXPECT_GT(glm::dot(glm::normalize(v), line), 0.999f);
  EXPECT_NEAR(flying->shockDuration(), g->_weapon->_shockDuration, 1e-6f);
}

TEST_F(GuardTest, AShootWhoseShotNeverFiresStaysInShoot) {
  EnemyController* g = Guard({0, 0, 0}, {{0, 0, 0.5f}});
  Player({0, 0, 3.5f});
  ASSERT_TRUE(tw.StepUntil([&] { return In<Enemy::Aim>(g); }, 100));
  // Switched off while still aiming, before the shot clip can play. Both the bullet and the way
  // out of Shoot hang on the clip's firing event, so the guard stays in that state.
  g->_animationController->animator()->setEnabled(false);  // the clip never reaches its event
  ASSERT_TRUE(tw.StepUntil([&] { return In<Enemy::Shoot>(g); }, 200));
  tw.StepSeconds(4);
  EXPECT_TRUE(In<Enemy::Shoot>(g));
  // Both bullets are still in the pool, so nothing was fired.
  EXPECT_EQ(g->_weapon->pool().size(), 2u);
}

TEST_F(GuardTest, AShockFromElsewhereSendsChasingAndAimingGuardsBackToPatrol) {
  EnemyController* aiming = Guard({0, 0, 0}, {{0, 0, 0.5f}});
  EnemyController* chasing = Guard({-3.5f, 0, 3.5f}, {{8, 0, 3.5f}});
  // A yaw of 90 degrees turns his forward direction from +Z to +X, towards the robber 3.5 units
  // away.
  chasing->transform()->setEulerAngles({0, 90, 0});
  auto* robber = Player({0, 0, 3.5f});
  // The short aim distance and the low speed keep this guard in Chase while the other one reaches
  // Aim, so a single shock meets both states at once.
  chasing->_aimDistance = 1;  // keeps running, slowly
  chasing->_chasingSpeed = 0.5f;
  ASSERT_TRUE(tw.StepUntil([&] { return In<Enemy::Aim>(aiming) && In<Enemy::Chase>(chasing); }, 150));
  robber->Shock(3, {1, 0, 0});
  EXPECT_TRUE(In<Enemy::Patrol>(aiming));
  EXPECT_TRUE(In<Enemy::Patrol>(chasing));
  EXPECT_EQ(robber->OnShocked.count(), 0u) << "both cancels left the robber's event";
  EXPECT_NEAR(chasing->curChaseDelay(), chasing->_chaseDelay, tw.frameTime) << "a cancelled chase still blinds";
}

TEST_F(GuardTest, TheAlertSignPopsUpFadingInThenShrinksBackAndGoesAway) {
  EnemyController* g = Guard({0, 0, 0}, {{0, 0, 4}});
  tw.Step();
  game::guards::AgroSign* sign = g->_agroSign.get();
  EXPECT_FALSE(sign->sceneObject()->activeSelf()) << "hidden until it is shown";
  // The resting scale is read before Show, because the sign's animation changes it.
  const Vec3 rest = sign->transform()->localScale();
  auto* bar = sign->_renderers.front().get();
  sign->Show();
  EXPECT_TRUE(sign->sceneObject()->activeSelf());
  tw.StepSeconds(0.05f);
  EXPECT_GT(bar->drawColor().a, 0.2f);
  EXPECT_LT(bar->drawColor().a, 0.9f) << "half way through its 0.1 s fade-in";
  // 0.05 + 0.95 brings the sign to 1 s, its largest size. The 1.1 s further down goes past its end
  // at 2 s.
  tw.StepSeconds(0.95f);
  EXPECT_NEAR(sign->transform()->localScale().x, rest.x + 0.2f, 0.01f) << "the peak at 1 s";
  EXPECT_NEAR(bar->drawColor().a, 1.f, 1e-4f);
  tw.StepSeconds(1.1f);
  EXPECT_FALSE(sign->sceneObject()->activeSelf()) << "gone after twice its show duration";
  EXPECT_NEAR(sign->transform()->localScale().x, rest.x, 0.01f);
}

// ---------------------------------------------------------------- blown away

TEST_F(GuardTest, StartBlowSetsTheStateFirstAndTellsItsListenersLast) {
  EnemyController* g = Guard({0, 0, 0}, {{0, 0, 4}});
  tw.Step();
  std::vector<std::string> seen;
  // The listener notes state, agent and cone while it is being called. Looking at them after
  // StartBlow returns could not show that they were set before the event.
  g->OnStartBlow().Add([&] {
    seen.push_back("start:" + std::to_string(static_cast<int>(g->State())) +
                   (g->_agent->enabled() ? ":agent" : ":no agent") +
                   (g->_fieldOfView->IsHided ? ":hidden" : ":shown"));
  });
  g->OnBlowOut().Add([&] { seen.push_back("out:" + std::to_string(static_cast<int>(g->State()))); });
  // The state starts at NotBlow; the recorded numbers then go to 1 when the blow starts and to 2
  // when the guard is blown out.
  EXPECT_EQ(g->State(), game::heist::BlowState::NotBlow);
  g->StartBlow();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], "start:1:no agent:hidden");
  EXPECT_TRUE(In<Enemy::Blow>(g)) << "the machine switched in the same event";
  EXPECT_TRUE(g->_rigidBody->isKinematic());
  EXPECT_FALSE(g->_collider->enabled());
  EXPECT_TRUE(g->_ropeRigidBody->kinematicForParticles) << "the hose no longer pushes the guard";
  EXPECT_FALSE(g->_ropeCollider->enabled()) << "nor touches it";
  // Stops 0.1 s short of the blow time, when the second event must still be missing. The next 0.2
  // s crosses that moment.
  tw.StepSeconds(g->_blowTime - 0.1f);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_GT(g->_renderer->GetBlendShapeWeight(0), 80.f) << "swells toward 100";
  tw.StepSeconds(0.2f);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], "out:2");
  EXPECT_EQ(g->sceneObject()->layer(), game::heist::layers::BlownEnemy);
  EXPECT_EQ(g->_hoseAttachPoint->sceneObject()->layer(), game::heist::layers::BlownEnemy);
  tw.StepSeconds(g->_blowOffTime + 0.1f);
  const Color grey = g->_renderer->drawColor();
  EXPECT_NEAR(grey.r, 0.5f, 0.01f);
  EXPECT_NEAR(grey.b, 0.5f, 0.01f);
  EXPECT_NEAR(g->_renderer->GetBlendShapeWeight(0), 0.f, 0.5f) << "and shrinks back";
  EXPECT_TRUE(In<Enemy::Blow>(g));
  EXPECT_FALSE(g->_blowingOffParticle->isPlaying());
}

TEST_F(GuardTest, TheGunAndTheCapFallAsSeparateBodiesAtTheBlowStart) {
  EnemyController* g = Guard({0, 0, 0}, {{0, 0, 4}});
  tw.Step();
  // Looked up before the blow: afterwards the cap has left the guard's hierarchy and this path
  // would no longer find it.
  auto* cap = g->transform()->Find("Hips/Spine/Chest/Neck/Head/Cap");
  auto* gun = g->_weapon->transform();
  ASSERT_NE(cap, nullptr);
  EXPECT_TRUE(gun->IsChildOf(g->transform()));
  g->StartBlow();
  // A null parent means the object now stands at the root of the scene and no longer moves with
  // the guard.
  EXPECT_EQ(cap->parent(), nullptr);
  EXPECT_EQ(gun->parent(), nullptr);
  EXPECT_FALSE(cap->sceneObject()->GetComponent<RigidBody>()->isKinematic());
  EXPECT_FALSE(gun->sceneObject()->GetComponent<RigidBody>()->isKinematic());
  EXPECT_EQ(g->_weapon->pool().size(), 2u) << "the fallen gun keeps its bullets";
  // Taken after the cap has come loose, so the fall is measured from where it was released.
  const float capY = cap->position().y;
  tw.StepSeconds(1.5f);
  EXPECT_LT(cap->position().y, capY - 0.5f) << "the cap falls; the guard floats up";
  EXPECT_LT(gun->position().y, 0.5f);
  EXPECT_GT(g->transform()->Find("Hips")->position().y, 0.95f + 0.5f) << "the ragdoll rises meanwhile";
}

TEST_F(GuardTest, AGuardBlownWhileWaitingNeverWalksAgain) {
  EnemyController* g = Guard({0, 0, 0}, {{0, 0, 2}, {0, 0, 6}});
  ASSERT_TRUE(tw.StepUntil([&] { return g->isWaiting(); }, 300));
  // The end of a pause is a delayed call registered under this name. Left pending, it would send
  // the blown guard to his next point.
  EXPECT_TRUE(g->IsInvoking("MoveToNextPoint"));
  g->StartBlow();
  EXPECT_FALSE(g->IsInvoking("MoveToNextPoint")) << "the switch to Blow cancels the pending walk";
  const int index = g->curPointIndex();
  // Six seconds is twice the longest pause, so a call that survived the blow would have moved the
  // index by now.
  tw.StepSeconds(6);
  EXPECT_EQ(g->curPointIndex(), index);
  EXPECT_FALSE(g->_agent->enabled());
}

TEST_F(GuardTest, AGuardBlownWhileAimingLeavesAimThroughItsExit) {
  EnemyController* g = Guard({0, 0, 0}, {{0, 0, 0.5f}});
  auto* robber = Player({0, 0, 3.5f});
  ASSERT_TRUE(tw.StepUntil([&] { return In<Enemy::Aim>(g); }, 100));
  // An aiming guard listens to the robber's shock event, and this count is that one subscription.
  // Its return to 0 after the blow shows that leaving Aim removed it.
  EXPECT_EQ(robber->OnShocked.count(), 1u);
  g->StartBlow();
  EXPECT_TRUE(In<Enemy::Blow>(g));
  EXPECT_EQ(robber->OnShocked.count(), 0u);
  // Aiming takes at most 1.5 s, so a shot that was still coming would fall within these 3 s.
  tw.StepSeconds(3);
  EXPECT_FALSE(robber->Shocked()) << "a blown guard never shoots";
  EXPECT_TRUE(In<Enemy::Blow>(g));
}

TEST_F(GuardTest, PreparingABlowFillsTheBarOverTheGuard) {
  EnemyController* g = Guard({0, 0, 0}, {{0, 0, 4}});
  tw.Step();
  bool done = false;
  g->PrepareBlow(0.5f, [&] { done = true; });
  tw.StepSeconds(0.3f);
  EXPECT_FALSE(done);
  g->CancelPrepare();
  // Together with the 0.3 s before the cancel this is 0.8 s, past the 0.5 s the bar needed.
  tw.StepSeconds(0.5f);
  EXPECT_FALSE(done) << "a cancelled bar never completes";
  // The bar can be used again after a cancel, and this time it runs to its end.
  g->PrepareBlow(0.5f, [&] { done = true; });
  tw.StepSeconds(0.6f);
  EXPECT_TRUE(done);
  EXPECT_EQ(g->GetAttachPoint(), g->_hoseAttachPoint.get());
}

}  // namespace
}  // namespace guards_test
