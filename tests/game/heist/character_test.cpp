// The robber: movement under the stick, preparing on targets, shocks and the walk into the van.
#include <cmath>

#include "tests/game/heist/heist_fixture.h"

namespace heist_test {
namespace {

// The numbers are chosen for easy sums: at 30 per second squared he reaches his top speed of 6 in
// 0.2 s, and a quarter turn takes him one second.
struct Robber : Street {
  Robber() {
    ch = MakePlayer();
    ch->_maxMoveSpeed = 6;
    ch->_acceleration = 30;
    ch->_rotateSpeed = 90;
    tw.Step(2);
  }
  // The vertical part is dropped so that falling or settling on the ground does not count as
  // walking.
  float HorizontalSpeed() const {
    Vec3 v = ch->_rigidBody->velocity();
    v.y = 0;
    return glm::length(v);
  }
  CharacterController* ch = nullptr;
};

TEST_F(Robber, NothingMovesOrTurnsWhileTheLevelIsNotPlaying) {
  const Quat facing = ch->transform()->rotation();
  stick->SetScripted(Vec2(1, 0), true);
  tw.StepSeconds(0.5f);
  EXPECT_EQ(ch->moveSpeed(), 0.f);
  EXPECT_LT(HorizontalSpeed(), 1e-3f);
  EXPECT_LT(Angle(facing, ch->transform()->rotation()), 1e-3f);
  // The stick's x goes to world x and its y to world z, so a stick pushed right points along (1,
  // 0, 0).
  EXPECT_EQ(ch->moveDirection(), Vec3(1, 0, 0)) << "the input is still read";
}

TEST_F(Robber, HalfAStickCapsTheSpeedAtOnceEvenWhenFaster) {
  StartLevel();
  stick->SetScripted(Vec2(0, 1), true);
  tw.StepSeconds(0.6f);
  EXPECT_FLOAT_EQ(ch->moveSpeed(), 6.f);
  // Half a stick allows 0.5 * 6 = 3. Braking from 6 to 3 at 30 per second squared would take 0.1
  // s, so a clamp is what brings the speed down at once.
  stick->SetScripted(Vec2(0, 0.5f), true);
  tw.Step(2);
  EXPECT_FLOAT_EQ(ch->moveSpeed(), 3.f);
  // Ground friction takes a little off between two steps; the velocity was written at 3.
  EXPECT_LE(HorizontalSpeed(), 3.f + 1e-3f);
  EXPECT_GT(HorizontalSpeed(), 2.5f);
}

TEST_F(Robber, ReleasedHeCoastsAlongHisPathLosingAccelerationAndDoesNotTurn) {
  StartLevel();
  // Normalized, because the stick's length scales the top speed: the diagonal has to be exactly 1
  // long to give the full 6.
  stick->SetScripted(glm::normalize(Vec2(1, 1)), true);
  tw.StepSeconds(0.6f);
  ASSERT_FLOAT_EQ(ch->moveSpeed(), 6.f);
  const Quat facing = ch->transform()->rotation();
  stick->SetScripted(Vec2(0), false);
  tw.Step(2);
  const float before = ch->moveSpeed();
  // The loss is counted in physics steps, not in frames, since the two need not match. One physics
  // step of 0.02 s takes off 30 * 0.02 = 0.6.
  const int64_t steps = tw->physicsStepCount();
  tw.Step(6);
  const float lost = before - ch->moveSpeed();
  EXPECT_NEAR(lost, 30 * 0.02f * static_cast<float>(tw->physicsStepCount() - steps), 1e-3f);
  Vec3 v = ch->_rigidBody->velocity();
  v.y = 0;
  EXPECT_GT(glm::dot(glm::normalize(v), glm::normalize(Vec3(1, 0, 1))), 0.999f) << "same path";
  EXPECT_LT(Angle(facing, ch->transform()->rotation()), 1e-3f) << "no turning while coasting";
  tw.StepSeconds(0.5f);
  EXPECT_EQ(ch->moveSpeed(), 0.f);
}

TEST_F(Robber, TurnsTowardTheStickAtHisRotateSpeed) {
  StartLevel();
  stick->SetScripted(Vec2(1, 0), true);
  tw.StepSeconds(0.5f);
  // Half a second at 90 degrees per second gives about 45 of the 90 degrees to the stick's
  // direction, so he is still turning when this is measured.
  const float turned = Angle(Quat(1, 0, 0, 0), ch->transform()->rotation());
  EXPECT_GT(turned, 30.f);
  EXPECT_LE(turned, 90 * 0.5f + 2.f);
}

// The machines stand five metres to either side, beyond the reach of the robber's sensor. The
// touches in these tests are therefore the ones made by calling the trigger methods directly.
struct Preparing : Robber {
  Preparing() {
    a = MakeAtm(Vec3(5, 0, 0), 3);
    b = MakeAtm(Vec3(-5, 0, 0), 3);
    ch->OnAttach.Add([this](IBlowable* t) { attached.push_back(t); });
    tw.Step(2);
  }
  ATM *a = nullptr, *b = nullptr;
  std::vector<IBlowable*> attached;
};

TEST_F(Preparing, WalkingIntoAMachineFillsItsBarAndCompletesTheAttach) {
  ch->OnTriggerEnter(SolidOf(a));
  EXPECT_EQ(ch->attachableBlowable(), a);
  EXPECT_TRUE(a->_blowPrepareBar->isLoading());
  tw.StepSeconds(0.55f);
  ASSERT_EQ(attached.size(), 1u);
  EXPECT_EQ(attached[0], a);
  // Completing the attach means that the nozzle has left his hand, so he can prepare on nothing
  // else until he has it back.
  EXPECT_FALSE(ch->hoseAttached());
  EXPECT_EQ(ch->attachableBlowable(), nullptr);
}

TEST_F(Preparing, LeavingTheMachineCancelsItsBar) {
  ch->OnTriggerEnter(SolidOf(a));
  tw.StepSeconds(0.25f);
  ch->OnTriggerExit(SolidOf(a));
  EXPECT_FALSE(a->_blowPrepareBar->isLoading());
  // The wait runs well past the end of the bar, so a completion that was not cancelled would show
  // up in `attached`.
  tw.StepSeconds(1);
  EXPECT_TRUE(attached.empty());
  EXPECT_EQ(a->_blowPrepareBar->alpha(), 0.f);
  EXPECT_EQ(a->_blowPrepareBar->fillAmount(), 0.f);
  EXPECT_TRUE(ch->hoseAttached());
}

TEST_F(Preparing, ASecondTargetSwitchesTheBarAndLeavingTheFirstCancelsTheSecond) {
  ch->OnTriggerEnter(SolidOf(a));
  tw.StepSeconds(0.2f);
  // He stands in both zones now. Only one bar can run, so entering the second target cancels the
  // first bar before the new one starts.
  ch->OnTriggerEnter(SolidOf(b));
  EXPECT_FALSE(a->_blowPrepareBar->isLoading());
  EXPECT_TRUE(b->_blowPrepareBar->isLoading());
  EXPECT_EQ(ch->attachableBlowable(), b);
  ch->OnTriggerExit(SolidOf(a));
  EXPECT_FALSE(b->_blowPrepareBar->isLoading()) << "whichever target was left, the running bar goes";
  tw.StepSeconds(1);
  EXPECT_TRUE(attached.empty());
}

TEST_F(Preparing, NothingHappensWithoutTheNozzleOrOnABlownMachine) {
  ch->OnTriggerEnter(SolidOf(a));
  tw.StepSeconds(0.55f);
  ASSERT_EQ(attached.size(), 1u);
  ch->OnTriggerEnter(SolidOf(b));
  EXPECT_FALSE(b->_blowPrepareBar->isLoading()) << "not carrying the nozzle";
  // The result is dropped, so the call is made for its side effect: he holds the nozzle again, and
  // the refusal below rests on the blowing alone.
  ch->GetAttachPoint();
  b->StartBlow();
  ch->OnTriggerEnter(SolidOf(b));
  EXPECT_FALSE(b->_blowPrepareBar->isLoading()) << "already blowing";
  EXPECT_EQ(attached.size(), 1u);
}

// The listener on OnGotUp stays for the whole test, so a count of 1 there means that no shock is
// waiting for its end.
struct Shocked : Robber {
  Shocked() {
    ch->_animationController->OnGotUp.Add([this] { ++gotUp; });
    ch->OnShocked.Add([this] { ++shocks; });
  }
  PlayerAnimationController& anim() { return *ch->_animationController; }
  int gotUp = 0, shocks = 0;
};

TEST_F(Shocked, AShockDropsTheNozzleScattersTheStackAndEndsWhenHeHasGotUp) {
  StartLevel();
  for (int i = 0; i < 3; ++i) {
    Money* m = MakeBundle(Vec3(0, 0.2f, 2));
    ch->MoneyHolder()->PickUp(m);
  }
  int empties = 0;
  // This list is static and the listener refers to a local variable. Street's destructor clears
  // the list before the world is destroyed, so nothing calls it after the test has ended.
  MoneyHolder::OnEmpty.Add([&] { ++empties; });
  stick->SetScripted(Vec2(1, 0), true);
  tw.Step(2);
  ch->Shock(1.0f, Vec3(0, 0, 1));
  EXPECT_TRUE(ch->Shocked());
  EXPECT_FALSE(ch->hoseAttached());
  EXPECT_EQ(shocks, 1);
  EXPECT_EQ(ch->MoneyHolder()->count(), 0u);
  EXPECT_EQ(empties, 1);
  EXPECT_TRUE(anim().IsInvoking("GetUp"));
  tw.Step(2);
  EXPECT_EQ(ch->moveDirection(), Vec3(0)) << "no input while shocked";
  // The shock's second has passed and the scheduled get-up has run, but that only begins the rise.
  // The shock itself ends with GotUp, which is called by hand below.
  tw.StepSeconds(1.0f);
  EXPECT_FALSE(anim().IsInvoking("GetUp"));
  EXPECT_TRUE(ch->Shocked()) << "still down until the get-up clip ends";
  anim().GotUp();
  EXPECT_FALSE(ch->Shocked());
  EXPECT_FALSE(ch->hoseAttached()) << "the nozzle comes back only when it is picked up";
  EXPECT_EQ(anim().OnGotUp.count(), 1u) << "only the test's own listener is left";
}

TEST_F(Shocked, ASecondShockWhileDownSchedulesASecondGetUpAndTheFirstGotUpClearsBoth) {
  ch->Shock(1.0f, Vec3(1, 0, 0));
  // The second shock comes before the first get-up is due, so two get-ups and two ShockEnd
  // listeners are pending at once.
  tw.StepSeconds(0.3f);
  ch->Shock(1.0f, Vec3(1, 0, 0));
  EXPECT_EQ(shocks, 2);
  EXPECT_EQ(anim().OnGotUp.count(), 3u) << "ShockEnd twice and the test's listener";
  anim().GotUp();
  EXPECT_FALSE(ch->Shocked());
  EXPECT_EQ(anim().OnGotUp.count(), 1u);
  EXPECT_EQ(gotUp, 1);
  EXPECT_TRUE(anim().IsInvoking("GetUp")) << "the second get-up is still due";
}

TEST_F(Robber, LeavingWalksIntoTheTargetInHalfASecondThenTellsTheListeners) {
  StartLevel();
  SceneObject* van = tw.Create("Van");
  van->transform()->setPosition(Vec3(2, 0, 3));
  int reached = 0;
  ch->OnReachedLeaveTarget.Add([&] { ++reached; });
  // From here the walk is driven by the transform alone: the body is kinematic and the collider is
  // off, so neither forces nor contacts push him off his way, and the stick is disabled.
  ch->Leave(van->transform());
  EXPECT_TRUE(ch->_rigidBody->isKinematic());
  EXPECT_FALSE(ch->_collider->enabled());
  EXPECT_FALSE(stick->enabled());
  EXPECT_EQ(ch->transform()->parent(), van->transform());
  tw.StepSeconds(0.25f);
  EXPECT_EQ(reached, 0);
  // The two waits make 0.55 s, just past the half second of the walk. At 0.25 s he was still on
  // his way.
  tw.StepSeconds(0.3f);
  EXPECT_EQ(reached, 1);
  EXPECT_LT(glm::length(ch->transform()->position() - Vec3(2, 0, 3)), 1e-3f);
  EXPECT_LT(Angle(ch->transform()->rotation(), Quat(1, 0, 0, 0)), 1e-3f);
}

}  // namespace
}  // namespace heist_test
