/*
 * Checks how an Animator plays its controller: transitions, blends, layers, events, switching off
 * and on, and the refusal of broken data. Most clips hold a bone at one x, so a single number
 * tells which state or mix is on show. Tests either step the world at 0.1 s a frame, or call
 * Evaluate with their own time steps where the exact step matters. Parameters are set before the
 * step that should react to them.
 */
#include <cmath>

#include "tests/platform/anim/anim_fixture.h"

namespace animtest {
namespace {

// The bone has to exist: Find gives null for a missing path, and this reads through the result.
float X(SceneObject* root, const std::string& path) {
  return AnimFixture::Bone(root, path)->localPosition().x;
}

// Shares one three-state controller. Each state holds Hips at its own x (Idle 0, Jump 5, Run 4),
// so position and state name can be checked against each other.
class AnimTransitions : public AnimFixture {
 protected:
  // Idle (x 0) -> Jump (x 5) on the trigger "jump"; Jump returns to Idle at its end.
  SceneObject* JumpBody() {
    // The way back has no condition; _whenPlayed = 1 makes it wait until the clip has played
    // through once, 0.5 s for Jump. Without it Resolve would reject the transition.
    AnimTransition back = To("Idle", {});
    back._whenPlayed = 1;
    auto* c = Controller(
        {Param("jump", AnimParameterType::Trigger), Param("run", AnimParameterType::Bool)},
        {Layer(
            {State("Idle", PosClip("Hips", 0), {To("Jump", {Cond("jump")}), To("Run", {Cond("run")}, 0.4f)}),
             State("Jump", PosClip("Hips", 5, 0.5f, false), {back}),
             State("Run", PosClip("Hips", 4), {To("Idle", {Cond("run", AnimConditionMode::False)})})})});
    return Body(c);
  }
};

// The jump has no fade, so the frame that sees the trigger already shows x 5 in full. That same
// frame clears the trigger.
TEST_F(AnimTransitions, ATriggerFiresOneTransitionAndIsConsumed) {
  SceneObject* body = JumpBody();
  auto* a = body->GetComponent<Animator>();
  const int32_t jump = Animator::ParameterId("jump");
  tw.Step();
  EXPECT_TRUE(a->IsInState(0, "Idle"));
  a->FireTrigger(jump);
  tw.Step();
  EXPECT_TRUE(a->IsInState(0, "Jump"));
  EXPECT_FALSE(a->IsTriggerSet(jump));
  EXPECT_FLOAT_EQ(X(body, "Hips"), 5.f);
  // Back in Idle after the half-second jump, and the spent trigger does not jump again.
  tw.Step(8);
  // Eight frames are 0.8 s, well past the 0.5 s jump. A trigger still set would have sent Idle
  // straight into Jump again.
  EXPECT_TRUE(a->IsInState(0, "Idle"));
  EXPECT_FLOAT_EQ(X(body, "Hips"), 0.f);
}

// A trigger stays set until a transition takes it, even across a change of state. Here it is fired
// in Run, outlives two frames there, and is used once Idle, which has a jump transition, is
// reached.
TEST_F(AnimTransitions, ATriggerWaitsUntilATransitionUsesIt) {
  SceneObject* body = JumpBody();
  auto* a = body->GetComponent<Animator>();
  a->SetBoolParameter(Animator::ParameterId("run"), true);
  // 0.6 s leaves room for the 0.4 s fade into Run, so the trigger is fired after the blend has
  // ended.
  tw.Step(6);
  ASSERT_TRUE(a->IsInState(0, "Run"));
  a->FireTrigger(Animator::ParameterId("jump"));  // Run has no jump transition
  tw.Step(2);
  EXPECT_TRUE(a->IsTriggerSet(Animator::ParameterId("jump")));
  a->SetBoolParameter(Animator::ParameterId("run"), false);
  // Two frames are enough for Run to Idle and Idle to Jump, as neither fades, and too few for the
  // half-second jump to end.
  tw.Step(2);
  EXPECT_TRUE(a->IsInState(0, "Jump"));
  EXPECT_FALSE(a->IsTriggerSet(Animator::ParameterId("jump")));
}

// The fade advances in the very frame that starts it: after one step its weight is 0.1 / 0.4 =
// 0.25, which gives x = 4 * 0.25 = 1.
TEST_F(AnimTransitions, ACrossFadeMixesBothStatesOverItsDuration) {
  SceneObject* body = JumpBody();
  auto* a = body->GetComponent<Animator>();
  a->SetBoolParameter(Animator::ParameterId("run"), true);
  // 0.4 s fade from x 0 to x 4 at 0.1 s per frame: 1, 2, 3, then Run alone.
  const float expected[] = {1, 2, 3, 4, 4};
  for (float e : expected) {
    tw.Step();
    EXPECT_NEAR(X(body, "Hips"), e, 1e-4f);
  }
  EXPECT_TRUE(a->IsInState(0, "Run"));
  EXPECT_FALSE(a->IsBlending(0));
}

class AnimBlend : public AnimFixture {};

// The state has no clip of its own but a list of motions, each with the speed at which it plays
// alone. Speed 0.75 lies halfway between 0.5 and 1, so x is halfway between 1 and 3, that is 2.
TEST_F(AnimBlend, BySpeedMixesTheTwoNeighbourMotions) {
  AnimState loco;
  loco._name = "Locomotion";
  loco._blendBy = "speed";
  loco._blend = {{Ref<AnimationClip>(PosClip("Hips", 0)), 0},
                 {Ref<AnimationClip>(PosClip("Hips", 1)), 0.5f},
                 {Ref<AnimationClip>(PosClip("Hips", 3)), 1}};
  auto* c = Controller({Param("speed", AnimParameterType::Float)}, {Layer({loco})});
  SceneObject* body = Body(c);
  auto* a = body->GetComponent<Animator>();
  struct Case {
    float speed, x;
  };
  // idle 0 at 0, walk 1 at 0.5, run 3 at 1; outside the range the end motions hold.
  const Case cases[] = {{0, 0}, {0.25f, 0.5f}, {0.5f, 1}, {0.75f, 2}, {1, 3}, {-1, 0}, {2, 3}};
  // One body serves all cases: the clips are constant, so the time that passes between cases does
  // not change the result.
  for (const auto& cs : cases) {
    a->SetFloatParameter(Animator::ParameterId("speed"), cs.speed);
    tw.Step();
    EXPECT_NEAR(X(body, "Hips"), cs.x, 1e-4f) << "speed " << cs.speed;
  }
}

TEST_F(AnimBlend, KeepsMotionsOfDifferentLengthsInStep) {
  // A 1 s and a 2 s ramp mixed half and half: the state lasts 1.5 s and both clips
  // are at the same fraction of their length.
  AnimState loco;
  loco._name = "Locomotion";
  loco._blendBy = "speed";
  loco._blend = {{Ref<AnimationClip>(RampClip("Hips", 0, 10, 1, true)), 0},
                 {Ref<AnimationClip>(RampClip("Hips", 0, 10, 2, true)), 1}};
  auto* c = Controller({Param("speed", AnimParameterType::Float)}, {Layer({loco})});
  SceneObject* body = Body(c);
  auto* a = body->GetComponent<Animator>();
  a->SetFloatParameter(Animator::ParameterId("speed"), 0.5f);
  tw.Step(6);  // 0.6 s of 1.5 s
  // 0.6 / 1.5 = 0.4, so both ramps stand at x 4. If each clip ran on its own clock they would
  // stand at 6 and 3, and the mix would be 4.5.
  EXPECT_NEAR(a->NormalizedTime(0), 0.4f, 1e-4f);
  EXPECT_NEAR(X(body, "Hips"), 4.f, 1e-3f);
}

class AnimLayers : public AnimFixture {};

// The mask names Spine, and Arm hangs below it, while Leg hangs from Hips and stays with the base
// layer at any weight.
TEST_F(AnimLayers, AMaskedLayerOverridesOnlyItsBones) {
  // Base: the run moves the leg and the arm; upper layer: carrying moves the arm only.
  auto* run = PosClip("Leg", 2);
  // Copies the Leg curve and renames the copy, so one clip holds both bones at x 2.
  run->_curves.push_back(run->_curves[0]);
  run->_curves[1]._bone = "Arm";
  auto* carry = PosClip("Arm", 7);
  carry->_curves.push_back(carry->_curves[0]);
  carry->_curves[1]._bone = "Leg";  // outside the mask: must not count
  struct Case {
    float weight, arm, leg;
  };
  // At weight 0.5 the arm lies between the layers: 2 + (7 - 2) * 0.5 = 4.5. At weight 0 the base
  // shows through unchanged.
  const Case cases[] = {{1, 7, 2}, {0.5f, 4.5f, 2}, {0, 2, 2}};
  for (const auto& cs : cases) {
    auto* c =
        Controller({}, {Layer({State("Run", run)}), Layer({State("Carry", carry)}, {"Spine"}, cs.weight)});
    SceneObject* body = Body(c);
    tw.Step();
    EXPECT_NEAR(X(body, "Hips/Spine/Arm"), cs.arm, 1e-4f) << "weight " << cs.weight;
    EXPECT_NEAR(X(body, "Hips/Leg"), cs.leg, 1e-4f) << "weight " << cs.weight;
  }
}

// A state without a clip adds nothing, so the arm keeps the base layer's x 2. Leaving it fades the
// layer in over the base: after 0.1 s of 0.2 s, x = 2 + (6 - 2) * 0.5 = 4.
TEST_F(AnimLayers, AnEmptyStateStandsAsideAndFadesTheLayerIn) {
  AnimState empty = State("Empty", nullptr, {To("Carry", {Cond("carry_hose")}, 0.2f)});
  auto* c = Controller(
      {Param("carry_hose", AnimParameterType::Bool)},
      {Layer({State("Run", PosClip("Arm", 2))}), Layer({empty, State("Carry", PosClip("Arm", 6))}, {"Arm"})});
  SceneObject* body = Body(c);
  auto* a = body->GetComponent<Animator>();
  tw.Step();
  EXPECT_NEAR(X(body, "Hips/Spine/Arm"), 2, 1e-4f);
  a->SetBoolParameter(Animator::ParameterId("carry_hose"), true);
  tw.Step();
  EXPECT_NEAR(X(body, "Hips/Spine/Arm"), 4, 1e-4f);  // half way through the 0.2 s fade
  tw.Step();
  EXPECT_NEAR(X(body, "Hips/Spine/Arm"), 6, 1e-4f);
}

// The upper layer has no mask and weight 0.5, so the arm ends midway between 0 and 90 degrees. The
// angle between the two rotations is compared, in degrees, rather than their components.
TEST_F(AnimLayers, RotationsBlendAlongTheShortWay) {
  auto* c = Controller({}, {Layer({State("A", RotClip("Arm", {0, 0, 0}))}),
                            Layer({State("B", RotClip("Arm", {0, 90, 0}))}, {}, 0.5f)});
  SceneObject* body = Body(c);
  tw.Step();
  EXPECT_NEAR(Angle(Bone(body, "Hips/Spine/Arm")->localRotation(), EulerToQuat({0, 45, 0})), 0.f, 0.1f);
}

class AnimEvents : public AnimFixture {
 protected:
  EventCounter* counter = nullptr;
  Animator* animator = nullptr;
  // Builds a new clip, controller and body on each call and points counter and animator at them,
  // so counts start at zero for each case even though earlier bodies stay in the world.
  void Make(float eventTime, bool loop, float length = 1) {
    auto* clip = PosClip("Hips", 0, length, loop);
    clip->_events = {{eventTime, "Shot"}};
    auto* c = Controller({}, {Layer({State("Shoot", clip)})});
    SceneObject* body = Body(c);
    counter = body->AddComponent<EventCounter>();
    animator = body->GetComponent<Animator>();
  }
};

TEST_F(AnimEvents, FireOncePerPassAtTheirTimeEvenWhenAFrameStepsOverThem) {
  struct Case {
    const char* what;
    float eventTime;
    bool loop;
    std::vector<float> steps;
    int expected;
  };
  // The event fires each time the played span reaches its time. In "two passes in two big steps"
  // the clock goes 0.7, 1.4, 1.7: it passes 0.5 in the first step, nothing in the second and 1.5
  // in the third, so 2. A frame that ends right on the time counts it, and the next frame must not
  // count it again.
  const Case cases[] = {
      {"small steps over one pass", 0.5f, true, std::vector<float>(10, 0.1f), 1},
      {"one big step over the event", 0.5f, true, {0.9f}, 1},
      {"two passes in two big steps", 0.5f, true, {0.7f, 0.7f, 0.3f}, 2},
      {"three passes in one step", 0.5f, true, {2.9f}, 3},
      {"before the time", 0.5f, true, {0.2f, 0.2f}, 0},
      {"exactly on the time", 0.5f, true, {0.25f, 0.25f}, 1},
      {"a frame ending on the time, then one past it", 0.5f, true, {0.5f, 0.4f}, 1},
      {"at the start of a clip", 0.f, true, {0.1f}, 1},
      {"at the end of a clip that holds", 1.f, false, {0.4f, 0.4f, 0.4f, 0.4f, 0.4f}, 1},
      {"a held clip does not repeat", 0.3f, false, {0.5f, 0.5f, 0.5f, 0.5f}, 1},
  };
  for (const auto& cs : cases) {
    Make(cs.eventTime, cs.loop);
    // Evaluate is called directly, since the world would step by its own fixed frame time.
    for (float dt : cs.steps) animator->Evaluate(dt);
    EXPECT_EQ(counter->shot, cs.expected) << cs.what;
  }
}

// An event reaches each component of the object that registered its operation, here two counters.
// If none has it, playback goes on and a warning names the operation.
TEST_F(AnimEvents, CallTheOperationOnEveryComponentOfTheObjectAndWarnWithoutOne) {
  Make(0.2f, false);
  auto* second = animator->sceneObject()->AddComponent<EventCounter>();
  animator->Evaluate(0.5f);
  EXPECT_EQ(counter->shot, 1);
  EXPECT_EQ(second->shot, 1);

  auto* clip = PosClip("Hips", 0, 1, false);
  clip->_events = {{0.1f, "Missing"}};
  SceneObject* body = Body(Controller({}, {Layer({State("S", clip)})}));
  body->GetComponent<Animator>()->Evaluate(0.5f);
  EXPECT_TRUE(tw.log().Contains("Missing", LogLevel::Warning));
}

// The event times are 0.25 and 0.75 s, between frames rather than on one, so rounding cannot shift
// the count.
TEST_F(AnimEvents, FireFromTheFrameLoop) {
  Make(0.25f, true, 0.5f);
  tw.Step(10);  // 1 s of a 0.5 s loop
  EXPECT_EQ(counter->shot, 2);
}

class AnimEnabling : public AnimFixture {};

TEST_F(AnimEnabling, ADisabledAnimatorLeavesTheBonesWhereTheyAre) {
  auto* c = Controller({}, {Layer({State("Ramp", RampClip("Hips", 0, 10, 1, true))})});
  SceneObject* body = Body(c);
  auto* a = body->GetComponent<Animator>();
  tw.Step(3);
  const float x = X(body, "Hips");
  EXPECT_NEAR(x, 3, 1e-4f);
  a->setEnabled(false);
  Bone(body, "Hips")->setLocalPosition({-1, 0, 0});  // a ragdoll moving the bone
  tw.Step(3);
  EXPECT_FLOAT_EQ(X(body, "Hips"), -1);
  // The clock stood still while the animator was off: the next frame is at 0.4 s, x 4. Had the
  // three disabled frames counted, it would be 0.7 s and x 7.
  a->setEnabled(true);
  tw.Step();
  EXPECT_NEAR(X(body, "Hips"), 4, 1e-4f);  // goes on from where it was
}

// The animator writes just the bones its clips have curves for, so a pose set from outside stays
// on the others.
TEST_F(AnimEnabling, BonesNoClipTouchesKeepTheirPose) {
  auto* c = Controller({}, {Layer({State("Ramp", RampClip("Hips", 0, 10))})});
  SceneObject* body = Body(c);
  Bone(body, "Hips/Leg")->setLocalPosition({0, 9, 0});
  tw.Step(2);
  EXPECT_FLOAT_EQ(Bone(body, "Hips/Leg")->localPosition().y, 9);
}

// The animator has already played the Leg curve when the bone goes, so it must cope with a target
// that vanishes later. Hips reaches x 3 after three frames as if nothing had happened.
TEST_F(AnimEnabling, ADestroyedBoneIsLeftOutAndTheRestPlaysOn) {
  AnimationClip* clip = RampClip("Hips", 0, 10, 1, true);
  clip->_curves.push_back(clip->_curves[0]);
  clip->_curves[1]._bone = "Leg";
  SceneObject* body = Body(Controller({}, {Layer({State("Ramp", clip)})}));
  tw.Step();
  platform::Destroy(Bone(body, "Hips/Leg")->sceneObject());
  tw.Step(2);
  EXPECT_EQ(Bone(body, "Hips/Leg"), nullptr);
  EXPECT_NEAR(X(body, "Hips"), 3, 1e-4f);
}

class AnimControllers : public AnimFixture {};

TEST_F(AnimControllers, NamesThatPointNowhereAreRefused) {
  struct Case {
    const char* what;
    std::function<void(AnimationStateMachine&)> edit;
  };
  // Each edit breaks one rule of a controller that is otherwise valid.
  const Case cases[] = {
      {"transition to a missing state",
       [](AnimationStateMachine& c) { c._layers[0]._states[0]._transitions[0]._to = "Nope"; }},
      {"condition on a missing parameter",
       [](AnimationStateMachine& c) {
         c._layers[0]._states[0]._transitions[0]._conditions[0]._parameter = "nope";
       }},
      {"comparison on a trigger",
       [](AnimationStateMachine& c) {
         c._layers[0]._states[0]._transitions[0]._conditions[0]._mode = AnimConditionMode::Greater;
       }},
      {"missing default state", [](AnimationStateMachine& c) { c._layers[0]._entryState = "Nope"; }},
      {"blend on a trigger",
       [](AnimationStateMachine& c) {
         c._layers[0]._states[0]._blendBy = "go";
         c._layers[0]._states[0]._blend = {BlendPoint{}};
       }},
      {"no layers", [](AnimationStateMachine& c) { c._layers.clear(); }},
      {"a transition that would always fire",
       [](AnimationStateMachine& c) { c._layers[0]._states[0]._transitions[0]._conditions.clear(); }},
  };
  for (const auto& cs : cases) {
    AnimationStateMachine c;
    c._parameters = {Param("go", AnimParameterType::Trigger)};
    c._layers = {Layer({State("A", nullptr, {To("B", {Cond("go")})}), State("B", nullptr)})};
    // The untouched controller must resolve first, which proves that the edit causes the later
    // throw. It also means a second Resolve has to check everything afresh.
    EXPECT_NO_THROW(c.Resolve());
    cs.edit(c);
    EXPECT_THROW(c.Resolve(), ArgumentException) << cs.what;
  }
}

// Key times must not run backwards and must lie within the clip's length, here 1 s. Validate is a
// separate call, so a test can build a bad clip first.
TEST_F(AnimControllers, ClipKeysOutsideTheClipOrBackwardsAreRefused) {
  AnimationClip* back = RampClip("Hips", 0, 1);
  back->_curves[0]._positions = {{0.5f, Vec3(0)}, {0.2f, Vec3(1)}};
  EXPECT_THROW(back->Validate(), ArgumentException);
  AnimationClip* late = RampClip("Hips", 0, 1);
  late->_curves[0]._positions[1].t = 2;
  EXPECT_THROW(late->Validate(), ArgumentException);
  EXPECT_NO_THROW(RampClip("Hips", 0, 1)->Validate());
}

// The jump is asked for before the first frame, and must not be undone when the controller starts
// in its entry state A.
TEST_F(AnimControllers, JumpToGoesToAStateAndRefusesAMissingOne) {
  auto* c = Controller({}, {Layer({State("A", PosClip("Hips", 1)), State("B", PosClip("Hips", 2))})});
  SceneObject* body = Body(c);
  auto* a = body->GetComponent<Animator>();
  a->JumpTo("B");
  tw.Step();
  EXPECT_TRUE(a->IsInState(0, "B"));
  EXPECT_FLOAT_EQ(X(body, "Hips"), 2);
  EXPECT_THROW(a->JumpTo("C"), ArgumentException);
}

}  // namespace
}  // namespace animtest
