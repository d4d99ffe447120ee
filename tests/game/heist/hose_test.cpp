// The hose laid from a start point to the nozzle in the robber's hand, its length control, roll-up,
// the nozzle's situations and the hydrant.
#include <limits>
#include <utility>
#include <vector>

#include "game/heist/hose.h"
#include "game/heist/hose_point.h"
#include "platform/rope/physics/physics_link.h"
#include "tests/game/heist/heist_fixture.h"

namespace heist_test {
namespace {

// Lays out the hose's whole setting without laying the hose: the start at (0, 0.5, 0), the robber
// at x = 3 and the nozzle at his hand, (3.3, 1, 0.2). That makes the distance to cover about 3.34,
// the number behind the lengths in the tests below.
struct Hosed : Street {
  Hosed() {
    LinkRopeToPhysics();
    // The instance is static and outlives a test, so it is cleared before a new hose is created.
    Hose::Instance.reset();
    tw->FindByName("Ground")->AddComponent<RopeCollider>()->friction = 1;
    ch = MakePlayer(Vec3(3, 0, 0));
    ch->_maxMoveSpeed = 6;
    ch->_acceleration = 30;
    ch->_rotateSpeed = 360;
    ch->_attachPoint->setLocalPosition(Vec3(0.3f, 1, 0.2f));
    SceneObject* startObj = tw.Create("Hose Start");
    startObj->transform()->setPosition(Vec3(0, 0.5f, 0));
    startCollider = startObj->AddComponent<RopeCollider>();
    // The nozzle, lying where the hand will be.
    SceneObject* n = tw.Create("Nozzle");
    n->transform()->setPosition(ch->_attachPoint->position());
    auto* capsule = n->AddComponent<CapsuleCollider>();
    capsule->setRadius(0.06f);
    capsule->setHeight(0.45f);
    capsule->setDirection(2);
    auto* nozzleRope = n->AddComponent<RopeCollider>();
    nozzleRope->filter = ropefilter::Make(0xFFFE, 2);
    SceneObject* zone = tw.Create("Zone", n->transform());
    auto* sphere = zone->AddComponent<SphereCollider>();
    // The pick-up zone is a wide trigger around the nozzle, separate from its thin solid capsule,
    // so he only has to come near it.
    sphere->setRadius(1.2f);
    sphere->setIsTrigger(true);
    nozzle = n->AddComponent<HosePoint>();
    nozzle->_ropeCollider = Ref<RopeCollider>(nozzleRope);
    nozzle->_collider = Ref<Collider>(capsule);
    nozzle->_trigger = Ref<Collider>(sphere);
    nozzle->_pickUpLoadingBar = Ref<ActionLoadingBar>(MakeBar(tw.Create("Nozzle Bar")->transform()));
    SceneObject* h = tw.Create("Hose");
    h->AddComponent<RopeSolver>();
    rope = h->AddComponent<Rope>();
    rope->maxCompression = 0.8f;
    h->AddComponent<RopeCursor>()->cursorMu = 0.5f;
    pump = h->AddComponent<HosePump>();
    hose = h->AddComponent<Hose>();
    hose->_solver = Ref<RopeSolver>(h->GetComponent<RopeSolver>());
    hose->_rope = Ref<Rope>(rope);
    hose->_cursor = Ref<RopeCursor>(h->GetComponent<RopeCursor>());
    hose->_hosePump = Ref<HosePump>(pump);
    hose->_hosePoint = Ref<HosePoint>(nozzle);
    hose->_resolution = 0.2f;
    hose->_particlePoolSize = 150;
    // The references are wired before this first step, so the components find them when they
    // start.
    tw.Step(1);
  }
  // Laying runs over many steps, so this waits until the hose reports that it is ready. A failed
  // ASSERT only leaves this method, not the calling test. Being a void method, it can also be
  // called from a constructor, where an ASSERT could not stand directly.
  void Lay() {
    hose->Init(startCollider->transform(), startCollider, ch);
    ASSERT_TRUE(tw.StepUntil([&] { return hose->ropeGenerated(); }, 400));
  }
  // Waits for the running length change to end.
  void Settle() { tw.StepUntil([&] { return hose->changeStatus() == Hose::ChangeStatus::Idle; }, 120); }

  CharacterController* ch = nullptr;
  RopeCollider* startCollider = nullptr;
  HosePoint* nozzle = nullptr;
  Rope* rope = nullptr;
  HosePump* pump = nullptr;
  Hose* hose = nullptr;
};

TEST_F(Hosed, IsLaidAtTheStartToNozzleDistanceWithTheNozzleInTheHand) {
  // The offsets are 3.3, 0.5 and 0.2, which gives the square root of 11.18, about 3.34.
  const float distance = glm::length(ch->_attachPoint->position() - Vec3(0, 0.5f, 0));
  hose->Init(startCollider->transform(), startCollider, ch);
  EXPECT_FALSE(hose->ropeGenerated());
  // Laying has two visible stages. The nozzle goes to the hand first, and only after the settling
  // does the hose count as generated, which is when length changes are accepted.
  ASSERT_TRUE(tw.StepUntil([&] { return nozzle->target() != nullptr; }, 300)) << "the nozzle is handed over";
  EXPECT_FALSE(hose->ropeGenerated()) << "a second of settling first";
  EXPECT_EQ(nozzle->target(), ch->_attachPoint.get());
  EXPECT_TRUE(ch->hoseAttached());
  EXPECT_NEAR(hose->minLength(), distance, 1e-3f);
  EXPECT_NEAR(hose->curLength(), distance, 1e-3f);
  EXPECT_NEAR(rope->restLength(), distance, 0.05f);
  ASSERT_TRUE(tw.StepUntil([&] { return hose->ropeGenerated(); }, 90));
}

TEST_F(Hosed, TheLengthControlWaitsForTheSettlingAndThePlayAndStopsAtTheEnd) {
  hose->Init(startCollider->transform(), startCollider, ch);
  StartLevel();
  tw.StepUntil([&] { return nozzle->target() != nullptr; }, 300);
  const float laid = hose->curLength();
  // The level is already playing, so the settling alone is what refuses this growth.
  hose->ChangeLengthFor(2);
  EXPECT_EQ(hose->curLength(), laid) << "settling";
  ASSERT_TRUE(tw.StepUntil([&] { return hose->ropeGenerated(); }, 90));
  // The hose is ready by now, so the end of the level is the only reason left for the refusal.
  GameManager::Instance->MakeCompleted();
  hose->ChangeLengthFor(2);
  EXPECT_EQ(hose->curLength(), laid) << "the level has ended";
}

TEST_F(Hosed, GrowsPastTwoPercentShrinksBelowMinusTwoAndNothingAtExactlyEither) {
  Lay();
  StartLevel();
  const float laid = hose->curLength();
  // The argument is a stretch ratio. Both limits are exclusive, so 1.02 and 0.98 still belong to
  // the range in which nothing changes.
  for (float s : {1.02f, 0.98f, 1.0f}) {
    hose->ChangeLengthFor(s);
    EXPECT_EQ(hose->curLength(), laid) << s;
    EXPECT_EQ(hose->changeStatus(), Hose::ChangeStatus::Idle) << s;
  }
  // A ratio this low asks for a shrink, but the hose is at its laid length, which is the floor.
  hose->ChangeLengthFor(0.5f);
  EXPECT_EQ(hose->curLength(), laid) << "never below the laid length";
  // Growth goes in steps of 2 and shrinking in steps of 1, so after this call and the shrink below
  // the hose is at laid + 2 - 1.
  hose->ChangeLengthFor(1.03f);
  EXPECT_FLOAT_EQ(hose->curLength(), laid + 2);
  EXPECT_EQ(hose->changeStatus(), Hose::ChangeStatus::Increase);
  Settle();
  EXPECT_NEAR(rope->restLength(), laid + 2, 0.1f) << "the cursor brought the rope there";
  hose->ChangeLengthFor(0.97f);
  EXPECT_FLOAT_EQ(hose->curLength(), laid + 1);
  EXPECT_EQ(hose->changeStatus(), Hose::ChangeStatus::Decrease);
}

TEST_F(Hosed, AShrinkNeverInterruptsAGrowthButAGrowthReplacesAShrink) {
  Lay();
  StartLevel();
  const float laid = hose->curLength();
  // Traced from the laid length: +2, a refused shrink, then +4. After settling, a shrink gives +3,
  // and the growth that replaces it gives +5.
  hose->ChangeLengthFor(1.5f);
  hose->ChangeLengthFor(0.5f);
  EXPECT_FLOAT_EQ(hose->curLength(), laid + 2);
  EXPECT_EQ(hose->changeStatus(), Hose::ChangeStatus::Increase);
  hose->ChangeLengthFor(1.5f);
  EXPECT_FLOAT_EQ(hose->curLength(), laid + 4) << "a growth restarts from the last target";
  // The shrink is accepted only because the growth has finished here.
  Settle();
  hose->ChangeLengthFor(0.5f);
  EXPECT_EQ(hose->changeStatus(), Hose::ChangeStatus::Decrease);
  hose->ChangeLengthFor(1.5f);
  EXPECT_EQ(hose->changeStatus(), Hose::ChangeStatus::Increase);
  EXPECT_FLOAT_EQ(hose->curLength(), laid + 3 + 2);
}

TEST_F(Hosed, NeverLongerThanItsMaximum) {
  hose->_maxLength = 6;
  Lay();
  StartLevel();
  // From about 3.34 the first call gives 5.34 and the second would give 7.34, so it is cut to 6.
  // The other three must leave it there.
  for (int i = 0; i < 5; ++i) hose->ChangeLengthFor(1.5f);
  EXPECT_FLOAT_EQ(hose->curLength(), 6.f);
}

TEST_F(Hosed, RollsUpToNothingInItsChangeTimeWhenTheLevelIsCompleted) {
  Lay();
  StartLevel();
  // Completion takes the hose below its laid length, which the length control itself never does.
  GameManager::Instance->MakeCompleted();
  tw.StepSeconds(hose->_changeLengthTime + 0.05f);
  EXPECT_LT(rope->restLength(), 0.5f);
  EXPECT_EQ(hose->changeStatus(), Hose::ChangeStatus::Idle);
  EXPECT_FALSE(nozzle->sceneObject()->activeSelf()) << "the nozzle vanishes";
}

TEST_F(Hosed, ANozzleBeyondTheMaximumLaysNothingAndSaysWhichLevel) {
  // The nozzle is about 3.34 away, so a maximum of 2 cannot reach it.
  hose->_maxLength = 2;
  hose->Init(startCollider->transform(), startCollider, ch);
  tw.StepSeconds(2);
  EXPECT_FALSE(hose->ropeGenerated());
  EXPECT_FALSE(rope->isLoaded());
  EXPECT_EQ(nozzle->target(), nullptr) << "never handed over";
  // Exactly one warning, naming both the level and the field to change, so that a level designer
  // can find the cause.
  EXPECT_EQ(tw.log().Count(LogLevel::Warning), 1);
  EXPECT_TRUE(tw.log().Contains("Level_T"));
  EXPECT_TRUE(tw.log().Contains("_maxLength"));
}

TEST_F(Hosed, DraggedAwayItGrowsAndBroughtBackItShrinks) {
  Lay();
  StartLevel();
  const float laid = hose->curLength();
  stick->SetScripted(Vec2(1, 0), true);
  // At a top speed of 6 he covers less than 15 metres in this time, so from x = 3 he stays on the
  // ground slab, which ends at 30.
  tw.StepSeconds(2.5f);
  const float out = hose->curLength();
  EXPECT_GT(out, laid + 4);
  stick->SetScripted(Vec2(-1, 0), true);
  tw.StepSeconds(2);
  stick->SetScripted(Vec2(0), false);
  float shortest = out;
  for (int i = 0; i < 180; ++i) {
    tw.Step(1);
    // The smallest length is kept over the 180 steps, so the check does not depend on when the
    // slack is taken in.
    shortest = std::min(shortest, hose->curLength());
    EXPECT_GE(hose->curLength(), laid);
  }
  EXPECT_LT(shortest, out - 2) << "the slack hose was taken in";
}

TEST_F(Hosed, ThePumpRunsFromTheAttachToTheBlowOut) {
  Lay();
  ATM* atm = MakeAtm(Vec3(3, 0, 3), 2);
  atm->_blowTime = 0.5f;
  Ref<ATM> machine(atm);
  tw.Step(2);
  // The level has not been started here: moving needs it, but preparing, attaching and blowing do
  // not.
  ch->OnTriggerEnter(SolidOf(atm));
  tw.StepSeconds(0.55f);
  EXPECT_TRUE(pump->Activated());
  // This covers the nozzle's flight, which is over within 0.3 s, and the blow of 0.5 s.
  tw.StepSeconds(0.9f);
  EXPECT_FALSE(machine);
  EXPECT_FALSE(pump->Activated());
}

TEST_F(Hosed, TheJetFallsBackToItsRestingRateWhenThePumpStops) {
  auto* jet = tw.Create("Jet")->AddComponent<ParticleEffect>();
  // The rate found before pumping is the resting rate that has to come back, and here it is 0. The
  // minimum of 40 holds only while the pump runs.
  jet->setRateOverTime(0);
  pump->waterEmitter = Ref<ParticleEffect>(jet);
  pump->minEmitRate = 40;
  pump->maxEmitRate = 160;
  Lay();
  ATM* atm = MakeAtm(Vec3(3, 0, 3), 2);
  atm->_blowTime = 0.5f;
  tw.Step(2);
  ch->OnTriggerEnter(SolidOf(atm));
  tw.StepSeconds(0.55f);
  ASSERT_TRUE(pump->Activated());
  tw.Step(2);
  EXPECT_GE(jet->rateOverTime(), 40.f) << "pumping";
  tw.StepSeconds(0.9f);
  ASSERT_FALSE(pump->Activated());
  tw.Step(2);
  EXPECT_EQ(jet->rateOverTime(), 0.f) << "the jet stops with the pump";
}

// Pulled out as far as the level lets it (its maximum, plus what the length pickups lying in the
// level announce), the hose still has spare particles: its rest length reaches the end.
struct LongestHose : Hosed, ::testing::WithParamInterface<std::pair<float, std::vector<float>>> {};

TEST_P(LongestHose, HasParticlesToTheEnd) {
  const auto& [maxLength, pickups] = GetParam();
  hose->_maxLength = maxLength;
  float bonus = 0;
  for (float l : pickups) {
    // The pickups are in the level before the hose is laid, so that laying can take their lengths
    // into account.
    tw.Create("Length Pickup")->AddComponent<LengthIncreaser>()->_length = l;
    bonus += l;
  }
  Lay();
  StartLevel();
  // Reaching 50 from about 3.34 in steps of 2 takes 24 calls. The limit of 100 only keeps a hose
  // that stops growing from looping forever.
  for (int i = 0; i < 100 && hose->curLength() < maxLength; ++i) hose->ChangeLengthFor(1.5f);
  ASSERT_FLOAT_EQ(hose->curLength(), maxLength);
  ASSERT_TRUE(tw.StepUntil([&] { return hose->changeStatus() == Hose::ChangeStatus::Idle; }, 120));
  EXPECT_NEAR(rope->restLength(), maxLength, 0.01f);
  // What a pickup would add on top still finds particles.
  EXPECT_NEAR(hose->_cursor->ChangeLength(maxLength + bonus), maxLength + bonus, 0.01f);
  EXPECT_EQ(tw.log().Count(LogLevel::Warning), 0) << "the pool never ran dry";
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongestHose,
                         ::testing::Values(std::make_pair(50.f, std::vector<float>{}),
                                           std::make_pair(12.f, std::vector<float>{}),
                                           std::make_pair(30.f, std::vector<float>{3.f, 4.5f})));

// The machine stands three metres from the robber, out of his sensor's reach, so nothing is
// prepared until a test calls Prepare. The hose is laid and the level is playing before any test
// begins.
struct Nozzle : Hosed {
  Nozzle() {
    Lay();
    StartLevel();
    atm = MakeAtm(Vec3(3, 0, 3), 2);
    atm->_blowTime = 1;
    atm->OnStartBlow().Add([this] { ++blows; });
    tw.Step(2);
  }
  // Touches the machine and waits out its bar. On return the nozzle is flying to the machine and
  // has not yet arrived.
  void Prepare() {
    ch->OnTriggerEnter(SolidOf(atm));
    tw.StepSeconds(0.55f);
  }
  ATM* atm = nullptr;
  int blows = 0;
};

TEST_F(Nozzle, FliesToTheTargetWhichStartsBlowingOnArrivalOnce) {
  Prepare();
  EXPECT_EQ(nozzle->target(), atm->GetAttachPoint());
  EXPECT_EQ(blows, 0) << "still flying";
  tw.StepSeconds(0.3f);
  EXPECT_EQ(blows, 1);
  // On arrival the nozzle sits exactly on the attach point, so its local position is zero.
  EXPECT_LT(glm::length(nozzle->transform()->localPosition()), 1e-4f);
  // Attaching to the target it is already on must not count as a new arrival.
  nozzle->Attach(static_cast<IBlowable*>(atm));
  tw.StepSeconds(0.3f);
  EXPECT_EQ(blows, 1) << "no second StartBlow";
}

TEST_F(Nozzle, AShockDoesNotDropItFromATargetBeingBlownButABlowOutDoes) {
  Prepare();
  tw.StepSeconds(0.3f);
  ASSERT_EQ(atm->State(), BlowState::Blowing);
  // This shock reaches the hose as well, but the nozzle is no longer in the hand, so there is
  // nothing for it to drop.
  ch->Shock(2, Vec3(1, 0, 0));
  tw.Step(2);
  EXPECT_FALSE(nozzle->isDetached());
  EXPECT_EQ(nozzle->target(), atm->GetAttachPoint());
  // The blow began within the 0.3 s above and lasts 1 s, so it has ended by now.
  tw.StepSeconds(1);
  EXPECT_TRUE(nozzle->isDetached());
  // The nozzle has to leave the machine's hierarchy at the blow-out, or it would be destroyed with
  // it.
  EXPECT_EQ(nozzle->transform()->parent(), nullptr);
  EXPECT_TRUE(nozzle->_collider->enabled());
  EXPECT_TRUE(nozzle->_trigger->enabled());
  nozzle->Detach();
  EXPECT_TRUE(nozzle->isDetached()) << "a second drop changes nothing";
}

TEST_F(Nozzle, DroppedByAShockItIsPickedUpOnceHeHasGotUpInsideItsZone) {
  ch->Shock(0.5f, Vec3(1, 0, 0));
  EXPECT_FALSE(ch->hoseAttached());
  tw.Step(3);
  ASSERT_TRUE(nozzle->isDetached());
  // He enters the zone while shocked and does not enter it again. The nozzle has to remember that
  // he is there, so that his getting up can start the pick-up.
  nozzle->OnTriggerEnter(SolidOf(ch));
  tw.Step(2);
  EXPECT_FALSE(nozzle->isPickingUp()) << "not while shocked";
  ch->_animationController->GotUp();
  tw.Step(2);
  EXPECT_TRUE(nozzle->isPickingUp()) << "getting up inside the zone starts it";
  // The bar's delay and the flight back to the hand come one after the other; the extra 0.1 s
  // covers whole steps.
  tw.StepSeconds(nozzle->_pickUpDelay + nozzle->_attachTime + 0.1f);
  EXPECT_TRUE(ch->hoseAttached());
  EXPECT_EQ(nozzle->target(), ch->_attachPoint.get());
  EXPECT_FALSE(nozzle->isDetached());
}

TEST_F(Nozzle, LeavingTheZoneCancelsThePickUpAndComingBackStartsItAfresh) {
  ch->Shock(0.1f, Vec3(1, 0, 0));
  ch->_animationController->GotUp();
  tw.Step(3);
  ASSERT_TRUE(nozzle->isDetached());
  // Well away from where it fell, so only these touches count.
  ch->transform()->setPosition(Vec3(-8, 0, -8));
  tw.Step(3);
  // Leaving first clears a touch that the fall may have left behind, so the entry below starts
  // from a known state.
  nozzle->OnTriggerExit(SolidOf(ch));
  nozzle->OnTriggerEnter(SolidOf(ch));
  tw.StepSeconds(0.6f);
  nozzle->OnTriggerExit(SolidOf(ch));
  EXPECT_FALSE(nozzle->isPickingUp());
  EXPECT_FALSE(nozzle->_pickUpLoadingBar->isLoading());
  nozzle->OnTriggerEnter(SolidOf(ch));
  // Together with the try before it this makes 1.2 s in the zone, which would be enough for the
  // bar if it had kept its progress. The last 0.7 s completes the second try at 1.3 s.
  tw.StepSeconds(0.6f);
  EXPECT_FALSE(ch->hoseAttached()) << "the bar started from empty";
  tw.StepSeconds(0.7f);
  EXPECT_TRUE(ch->hoseAttached());
}

TEST_F(Nozzle, ABundleOnHisBackLeavingTheZoneDoesNotCancelThePickUp) {
  ch->Shock(0.1f, Vec3(1, 0, 0));
  ch->_animationController->GotUp();
  tw.Step(3);
  ASSERT_TRUE(nozzle->isDetached());
  SceneObject* bundle = tw.Create("Bundle", ch->transform());
  // The bundle is a child of the robber, so a check that looks upward from the collider for him
  // would take it for the robber himself.
  Collider* bundleBox = bundle->AddComponent<BoxCollider>();
  nozzle->OnTriggerEnter(*bundleBox);
  EXPECT_FALSE(nozzle->isPickingUp()) << "a bundle is not the robber";
  nozzle->OnTriggerEnter(SolidOf(ch));
  EXPECT_TRUE(nozzle->isPickingUp());
  // Bundles scatter from his back and cross the zone's edge while he stands inside, so only his
  // own exit may cancel.
  nozzle->OnTriggerExit(*bundleBox);
  EXPECT_TRUE(nozzle->isPickingUp()) << "he is still there";
  tw.StepSeconds(nozzle->_pickUpDelay + nozzle->_attachTime + 0.1f);
  EXPECT_TRUE(ch->hoseAttached());
}

TEST_F(Street, ALengthPickupTouchedByTheRobberAnnouncesItsLengthAndGoes) {
  std::vector<float> heard;
  // The event is static and the listener refers to a local, so it is removed by its id at the end.
  // Street does not clear this list.
  auto id = LengthIncreaser::OnIncreased.Add([&](float l) { heard.push_back(l); });
  Ref<SceneObject> pickup(tw.Create("Pickup"));
  auto* inc = pickup->AddComponent<LengthIncreaser>();
  inc->_playerLayer = layers::Mask(layers::Player);
  inc->_length = 3;
  SceneObject* other = tw.Create("Crate");
  Collision byCrate;
  byCrate.sceneObject = other;
  // The crate is not on the player's layer, so it must neither announce the length nor use up the
  // pickup.
  inc->OnCollisionEnter(byCrate);
  EXPECT_TRUE(heard.empty());
  Collision byRobber;
  byRobber.sceneObject = MakePlayer(Vec3(5, 0, 5))->sceneObject();
  inc->OnCollisionEnter(byRobber);
  // A step passes before the reference is checked, so the removal has time to take effect.
  tw.Step(1);
  EXPECT_EQ(heard, std::vector<float>{3.f});
  EXPECT_FALSE(pickup) << "removed";
  LengthIncreaser::OnIncreased.Remove(id);
}

TEST_F(Street, TheHydrantIsKnockedUpByTheVanOnlyAfterTheLevelIsCompleted) {
  SceneObject* h = tw.Create("Hydrant");
  auto* body = h->AddComponent<RigidBody>();
  // The hydrant is fixed in place until the level is completed. Kinematic bodies are not moved by
  // forces, so the release has to come before a knock can lift it.
  body->setIsKinematic(true);
  body->setConstraints(kFreezeRotation);
  h->AddComponent<CapsuleCollider>();
  SceneObject* fountain = tw.Create("Fountain", h->transform());
  auto* water = fountain->AddComponent<ParticleEffect>();
  water->StopAndClear();
  auto* hydrant = h->AddComponent<Hydrant>();
  hydrant->_rigidBody = Ref<RigidBody>(body);
  hydrant->_waterParticle = Ref<ParticleEffect>(water);
  SceneObject* van = tw.Create("Van");
  van->AddComponent<Van>();
  SceneObject* box = tw.Create("Box");
  // The step comes before the level events, so the hydrant has started and can hear the
  // completion.
  tw.Step(1);
  StartLevel();
  GameManager::Instance->MakeCompleted();
  EXPECT_FALSE(body->isKinematic());
  Collision other;
  other.sceneObject = box;
  // The body is already free at this point, so what refuses this hit is who made it.
  hydrant->OnCollisionEnter(other);
  EXPECT_FALSE(water->isPlaying()) << "only the van knocks it";
  Collision hit;
  hit.sceneObject = van;
  hydrant->OnCollisionEnter(hit);
  EXPECT_TRUE(water->isPlaying());
  EXPECT_EQ(fountain->transform()->parent(), nullptr) << "the fountain stays where it stood";
  // The knock acts on the body through physics, so its speed is read only after some steps.
  tw.Step(3);
  EXPECT_GT(body->velocity().y, 1.f);
  EXPECT_EQ(body->constraints(), kFreezeNone);
}

}  // namespace
}  // namespace heist_test
