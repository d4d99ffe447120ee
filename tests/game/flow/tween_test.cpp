/*
 * Exercises the curve type and the coroutine tweens, waits, repeats, chains and transform or
 * colour movers in a simulated world stepped at 60 frames a second. Typically a test starts a
 * routine on a host component, advances the world by frames or seconds, then looks at what the
 * callbacks recorded. The fixture's recorders append to lists it owns, stamped with the current
 * frame and time, so both values and timing can be compared. Expected times carry a tolerance of a
 * frame or two, because a routine can only act on a step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/statue_manager.h"
#include "game/core/time_manager.h"
#include "game/flow/coroutine_template.h"
#include "platform/core/time.h"
#include "tests/testkit/test_world.h"

using platform::Color;
using platform::Time;
using platform::Vec2;
using platform::Vec3;
using Settings = CoroutineTemplate::Settings;
using Axis = CoroutineTemplate::Axis;

namespace {

// Carries no behaviour. Routines are started on it, which ties their life to its object.
struct Host : platform::Component {};
// The main scene's start-up: time scale 1 and the default scale ContinueGame returns to.
struct StartUp : core::CoreManager {
  void OnInitialize() override {}
};

// One callback as Record saw it. Frame and time are read during the call, so a value can be tied
// to the step that produced it.
struct Call {
  int64_t frame;
  double time;
  float value;
};

struct TweenFixture : ::testing::Test {
  testkit::TestWorld w{1.f / 60.f};
  Host* host = nullptr;
  std::vector<Call> calls;
  std::vector<int64_t> ends;
  void SetUp() override { host = w.Create("Host")->AddComponent<Host>(); }
  // The callable holds a pointer to the fixture, so it is valid only as long as the test runs. It
  // appends, so a test that loops over cases has to clear the list itself.
  std::function<void(float)> Record() {
    return [this](float v) { calls.push_back({Time::frameCount(), Time::time(), v}); };
  }
  // Keeps only the frame, which is enough to compare the end with the frame of the last recorded
  // value.
  std::function<void()> RecordEnd() {
    return [this] { ends.push_back(Time::frameCount()); };
  }
  // Copies the settings into a shared pointer, the form in which the tween functions take them.
  static std::shared_ptr<Settings> Make(Settings s) { return std::make_shared<Settings>(s); }
};

}  // namespace

TEST(CurveTest, EvaluatesKeysAtAFraction) {
  const platform::Curve linear = platform::Curve::Linear(0, 0, 1, 1);
  const platform::Curve ease = platform::Curve::EaseInOut(0, 0, 1, 1);
  const platform::Curve steps({{0, 0}, {0.5f, 10}, {1, 0}});
  struct Row {
    const platform::Curve* curve;
    float at, expected;
  };
  // The ease values follow 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625. Input outside
  // the keys is held at the nearest end, so -1 gives 0 and 2 gives 1. The three-key curve is
  // linear between neighbours: halfway from 0 to 10 is 5.
  const std::vector<Row> rows = {
      {&linear, 0, 0},     {&linear, 0.25f, 0.25f}, {&linear, 1, 1},   {&linear, -1, 0},   {&linear, 2, 1},
      {&ease, 0.25f, 0.15625f}, {&ease, 0.5f, 0.5f}, {&ease, 0.75f, 0.84375f}, {&ease, 1, 1},
      {&steps, 0.25f, 5},  {&steps, 0.5f, 10},      {&steps, 0.75f, 5}, {&steps, 1, 0},
  };
  for (const Row& r : rows) EXPECT_FLOAT_EQ(r.curve->Evaluate(r.at), r.expected) << r.at;
  // A curve without keys evaluates to 0.
  EXPECT_FLOAT_EQ(platform::Curve().Evaluate(0.5f), 0.f);
  // The first curve is kept alive during the comparison. If it were freed, the second could be
  // allocated at the same address and the pointers would look equal.
  auto fresh = CoroutineTemplate::EaseInOutCurve();
  EXPECT_NE(fresh, CoroutineTemplate::EaseInOutCurve());  // a new curve on every read
}

TEST(SettingsTest, ArgumentOrderPutsTheCurveBeforeIgnoreTimeScale) {
  auto curve = CoroutineTemplate::EaseInOutCurve();
  // The positional order is invokeOnceBeforeDelay, delay, pingPong, repeat, interval, curve,
  // ignoreTimeScale, useFixedDelta. The last two get different values so that swapping them would
  // show.
  const Settings s(true, 0.5f, true, true, 2.f, curve, true, false);
  EXPECT_TRUE(s.invokeOnceBeforeDelay);
  EXPECT_FLOAT_EQ(s.delay, 0.5f);
  EXPECT_TRUE(s.pingPong && s.repeat && s.ignoreTimeScale);
  EXPECT_FALSE(s.useFixedDelta);
  EXPECT_FLOAT_EQ(s.interval, 2.f);
  EXPECT_EQ(s.curve, curve);
  const Settings d;
  ASSERT_NE(d.curve, nullptr);  // a null curve becomes linear
  EXPECT_FLOAT_EQ(d.curve->Evaluate(0.3f), 0.3f);
}

TEST_F(TweenFixture, ForwardRunStartsInsideTheCallAndEndsExactlyOnTheTarget) {
  CoroutineTemplate::LerpCoroutine(host, 1.f, 0.f, 10.f, Record(), RecordEnd());
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].frame, 0);  // inside the start, before any frame
  EXPECT_FLOAT_EQ(calls[0].value, 0.f);
  w.StepSeconds(1.5f);
  // The opening call plus about 60 steps make roughly 61 calls; asking for 60 leaves room for
  // rounding in the summed time.
  ASSERT_GE(calls.size(), 60u);
  // The loop leaves out the last call. The closing value only has to be exactly 10, not greater
  // than the one before it.
  for (size_t i = 1; i + 1 < calls.size(); ++i) EXPECT_GT(calls[i].value, calls[i - 1].value) << i;
  EXPECT_EQ(calls.back().value, 10.f);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0], calls.back().frame);  // onEnd in the same step as the last value
  EXPECT_NEAR(calls.back().time, 1.0, 1.5 / 60.0);
}

TEST_F(TweenFixture, PingPongRisesRepeatsTheTopThenFallsToExactlyTheStart) {
  CoroutineTemplate::LerpCoroutine(host, 1.f, 0.f, 10.f, Record(), RecordEnd(), Make(Settings(false, 0, true)));
  // The way up and the way back take one second each, so 2.5 s covers both.
  w.StepSeconds(2.5f);
  // Climbs while each value beats the one before, so top lands on the peak. The later values must
  // then fall strictly, which leaves no room for a second 10 right after it.
  size_t top = 0;
  while (top + 1 < calls.size() && calls[top + 1].value > calls[top].value) ++top;
  ASSERT_LT(top + 1, calls.size());
  EXPECT_EQ(calls[top].value, 10.f);  // the backward run opens with exactly curve(1)
  for (size_t i = top + 1; i < calls.size(); ++i) EXPECT_LT(calls[i].value, calls[i - 1].value) << i;
  EXPECT_EQ(calls.back().value, 0.f);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0], calls.back().frame);
}

TEST_F(TweenFixture, ZeroTimeEndsInsideTheStart) {
  struct Case {
    bool pingPong;
    float last;
  };
  // Without a duration only the final value is delivered: the target 10 for a plain run, the start
  // value 0 for ping-pong, which ends where it began. The world is not stepped, so onEnd is
  // recorded at frame 0.
  for (const Case c : {Case{false, 10.f}, Case{true, 0.f}}) {
    calls.clear();
    ends.clear();
    CoroutineTemplate::LerpCoroutine(host, 0.f, 0.f, 10.f, Record(), RecordEnd(), Make(Settings(false, 0, c.pingPong)));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].value, c.last);
    EXPECT_EQ(ends, std::vector<int64_t>{0});
  }
}

TEST_F(TweenFixture, DelayWithTheCallBeforeIt) {
  struct Case {
    bool invokeOnce;
    size_t callsAtStart;
  };
  for (const Case c : {Case{true, 1u}, Case{false, 0u}}) {
    // A fresh world for each case starts the clock again at 0, which the comparison with the
    // absolute time 0.5 below relies on.
    testkit::TestWorld local{1.f / 60.f};
    auto* h = local.Create("H")->AddComponent<Host>();
    calls.clear();
    CoroutineTemplate::LerpCoroutine(h, 1.f, 0.f, 10.f, Record(), nullptr, Make(Settings(c.invokeOnce, 0.5f)));
    ASSERT_EQ(calls.size(), c.callsAtStart);
    if (c.invokeOnce) {
      EXPECT_EQ(calls[0].value, 0.f);
    }
    // 0.45 s stops just short of the 0.5 s delay; the 0.1 s that follows crosses it.
    local.StepSeconds(0.45f);
    EXPECT_EQ(calls.size(), c.callsAtStart);  // nothing during the delay
    local.StepSeconds(0.1f);
    // callsAtStart doubles as the index of the first call after the delay: 1 when the early call
    // took slot 0, otherwise 0.
    ASSERT_GT(calls.size(), c.callsAtStart);
    EXPECT_EQ(calls[c.callsAtStart].value, 0.f);  // the run opens at curve(0)
    EXPECT_NEAR(calls[c.callsAtStart].time, 0.5, 1.5 / 60.0);
  }
}

TEST_F(TweenFixture, RepeatStartsEachCycleAnIntervalAfterItsEndAndDelaysOnlyOnce) {
  // After the single 0.25 s delay a cycle takes 0.5 s of running plus a 1 s interval. Starts fall
  // at 0.25, 1.75, 3.25 and 4.75 and ends at 0.75, 2.25, 3.75 and 5.25, so 5.4 s includes the
  // fourth end but not a fifth start at 6.25.
  CoroutineTemplate::LerpCoroutine(host, 0.5f, 0.f, 1.f, Record(), RecordEnd(),
                                   Make(Settings(false, 0.25f, false, true, 1.f)));
  w.StepSeconds(5.4f);
  // Cycles: delay 0.25, run 0.5, end at ~0.75, next run from ~1.75, end ~2.25, ... ~5.25
  ASSERT_EQ(ends.size(), 4u);
  // The run goes from 0 to 1 without ping-pong, so a value of exactly 0 marks the opening of a
  // cycle.
  std::vector<double> cycleStarts;
  for (size_t i = 0; i < calls.size(); ++i)
    if (calls[i].value == 0.f) cycleStarts.push_back(calls[i].time);
  ASSERT_GE(cycleStarts.size(), 4u);
  const double expected[] = {0.25, 1.75, 3.25, 4.75};
  // Two frames of tolerance, because delays, runs and intervals each end on a whole step and the
  // rounding adds up over the cycles.
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(cycleStarts[i], expected[i], 2.0 / 60.0) << i;
}

TEST_F(TweenFixture, TimeScaleZeroFreezesScaledTweensButNotUnscaledOnes) {
  std::vector<float> unscaled, scaled, delayed;
  // This overload takes no end values: the action receives the progress from 0 to 1.
  CoroutineTemplate::LerpCoroutine(host, 1.f, [&](float v) { scaled.push_back(v); });
  CoroutineTemplate::LerpCoroutine(host, 1.f, [&](float v) { unscaled.push_back(v); }, nullptr,
                                   Make(Settings(false, 0, false, false, 0, nullptr, true)));
  CoroutineTemplate::LerpCoroutine(host, 1.f, [&](float v) { delayed.push_back(v); }, nullptr,
                                   Make(Settings(false, 0.1f)));
  // The manager has to be in place before the pause, so that ContinueGame has a scale to return
  // to.
  w.Create("Manager")->AddComponent<StartUp>();
  TimeManager::PauseGame();
  // 1.2 s outlasts the one-second tween, so the unscaled run finishes during the pause while the
  // scaled one has made no progress.
  w.StepSeconds(1.2f);
  ASSERT_FALSE(scaled.empty());
  EXPECT_EQ(scaled.back(), 0.f);  // called every frame, standing still
  EXPECT_EQ(unscaled.back(), 1.f);
  EXPECT_TRUE(delayed.empty());   // the delay never ends at scale 0
  TimeManager::ContinueGame();
  // Long enough for the delayed tween too: 0.1 s of delay plus 1 s of running is 1.1 s.
  w.StepSeconds(1.2f);
  EXPECT_EQ(scaled.back(), 1.f);
  EXPECT_EQ(delayed.back(), 1.f);
}

TEST_F(TweenFixture, FixedDeltaAdvancesOncePerPhysicsStep) {
  std::vector<std::pair<int64_t, float>> steps;
  // Each value is stored with the physics step count at that moment. When index and count agree
  // for each entry, there was one call per step, the first of them at count 0.
  CoroutineTemplate::LerpCoroutine(
      host, 0.2f, [&](float v) { steps.push_back({w->physicsStepCount(), v}); }, RecordEnd(),
      Make(Settings(false, 0, false, false, 0, nullptr, false, true)));
  w.StepSeconds(0.5f);
  // 0.2 s at 0.02 s per step: 0, 0.1, ... one value per step, then exactly 1. Summing 0.02f may
  // fall a hair short of 0.2, which adds one step at ~1.
  ASSERT_GE(steps.size(), 11u);
  // 0.2 / 0.02 is 10 steps, and the opening value makes 11 entries; the possible extra step makes
  // 12.
  ASSERT_LE(steps.size(), 12u);
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].first, static_cast<int64_t>(i)) << i;
    // The last entry is left to the exact check below. The cap at 1 covers index 10 when a twelfth
    // entry exists, since 0.1 * 10 is already the end.
    if (i + 1 < steps.size()) {
      EXPECT_NEAR(steps[i].second, std::min(0.1f * i, 1.f), 1e-4) << i;
    }
  }
  EXPECT_EQ(steps.back().second, 1.f);
  EXPECT_EQ(ends.size(), 1u);
}

TEST_F(TweenFixture, StopEndsTheTweenAndStoppingAnEndedOneDoesNothing) {
  auto item = CoroutineTemplate::LerpCoroutine(host, 1.f, 0.f, 10.f, Record(), RecordEnd());
  // Only the opening value, delivered inside the start call, gets through. Stopping does not count
  // as finishing, so onEnd stays silent.
  item->Stop();
  w.StepSeconds(1.5f);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_TRUE(ends.empty());
  // This one runs to its natural end first, so both later Stop calls meet a routine that is no
  // longer running.
  auto done = CoroutineTemplate::LerpCoroutine(host, 0.1f, 0.f, 1.f, Record(), RecordEnd());
  w.StepSeconds(0.5f);
  EXPECT_FALSE(done->Coroutine().isRunning());
  EXPECT_NO_THROW(done->Stop());
  EXPECT_NO_THROW(done->Stop());
}

TEST_F(TweenFixture, TweensEndWithTheirObject) {
  CoroutineTemplate::LerpCoroutine(host, 1.f, 0.f, 10.f, Record(), RecordEnd());
  // Three steps bring the tween into mid-run, so there is something left to cut off.
  w.Step(3);
  const size_t before = calls.size();
  // Deactivating the object ends the tween the way Stop does: no further values and no onEnd.
  host->sceneObject()->SetActive(false);
  w.StepSeconds(1.5f);
  EXPECT_EQ(calls.size(), before);
  EXPECT_TRUE(ends.empty());
}

TEST_F(TweenFixture, MissingActionEndsTheTypedTweenWithALoggedError) {
  // Each onEnd pushes its own number. A 1 would show that the typed tween without an action
  // finished normally, so the list must end up holding just 2.
  std::vector<int> reached;
  auto item = CoroutineTemplate::LerpCoroutine(host, 1.f, 0.f, 1.f, nullptr, [&] { reached.push_back(1); });
  w.StepSeconds(1.5f);
  EXPECT_TRUE(reached.empty());
  EXPECT_FALSE(item->Coroutine().isRunning());
  EXPECT_GE(w.log().Count(platform::LogLevel::Error), 1);
  // The progress-only form takes no action: only onEnd matters.
  CoroutineTemplate::LerpCoroutine(host, 0.2f, nullptr, [&] { reached.push_back(2); });
  w.StepSeconds(0.5f);
  EXPECT_EQ(reached, std::vector<int>{2});
}

TEST_F(TweenFixture, TypedTweensInterpolatePerComponent) {
  std::vector<Color> colours;
  std::vector<Vec2> v2;
  std::vector<Vec3> v3;
  std::vector<platform::Quat> q;
  // The blue target of 2 lies outside the usual 0 to 1 range, which would expose clamping during
  // interpolation.
  CoroutineTemplate::LerpCoroutine(host, 0.5f, Color(0, 0, 0, 0), Color(1, 0.5f, 2, 1), [&](Color c) { colours.push_back(c); });
  CoroutineTemplate::LerpCoroutine(host, 0.5f, Vec2(0, 10), Vec2(4, -10), [&](Vec2 v) { v2.push_back(v); });
  CoroutineTemplate::LerpCoroutine(host, 0.5f, Vec3(1, 2, 3), Vec3(3, 2, 1), [&](Vec3 v) { v3.push_back(v); });
  const platform::Quat from = platform::EulerToQuat({0, 0, 0}), to = platform::EulerToQuat({0, 90, 0});
  CoroutineTemplate::LerpCoroutine(host, 0.5f, from, to, [&](platform::Quat r) { q.push_back(r); });
  w.StepSeconds(1.f);
  EXPECT_EQ(colours.back(), Color(1, 0.5f, 2, 1));  // unclamped
  EXPECT_EQ(v2.back(), Vec2(4, -10));
  EXPECT_EQ(v3.back(), Vec3(3, 2, 1));
  // Compared by angle and not by component, because a quaternion and its negative describe the
  // same rotation.
  EXPECT_NEAR(platform::Angle(q.back(), to), 0.f, 0.01f);
  // Midway the rotation is halfway round.
  const platform::Quat mid = q[q.size() / 2];
  // The two angles add up to 90 only if mid lies on the shortest arc between the ends, for example
  // 48 + 42. The middle sample therefore need not be the exact halfway point.
  EXPECT_NEAR(platform::Angle(mid, from) + platform::Angle(mid, to), 90.f, 0.5f);
}

// ---- waits and repeats ----

TEST_F(TweenFixture, FrameWaitsRunOnTheNextFrameOrAtOnce) {
  // The order of the entries is checked along with their stamps, so this one list shows both when
  // each wait fired and which came first.
  std::vector<std::string> log;
  CoroutineTemplate::DoAfterNextFrameCoroutine(host, [&] { log.push_back("next@" + std::to_string(Time::frameCount())); });
  // With a count of 0 the action runs inside StartRoutine, before the world has stepped.
  host->StartRoutine(CoroutineTemplate::DoAfterNextFrame([&] { log.push_back("zero@" + std::to_string(Time::frameCount())); }, 0));
  CoroutineTemplate::DoAfterFewFramesCoroutine(host, [&] { log.push_back("three@" + std::to_string(Time::frameCount())); }, 3);
  // This entry carries the physics step count instead of the frame number. Its place ahead of
  // "three@3" shows how the two clocks interleave.
  CoroutineTemplate::DoAfterFewFixedFramesCoroutine(host, [&] { log.push_back("steps@" + std::to_string(w->physicsStepCount())); }, 2);
  CoroutineTemplate::WaitAndDoCoroutine(host, 0.5f, [&] { log.push_back("wait@" + std::to_string(Time::frameCount())); });
  EXPECT_EQ(log, std::vector<std::string>{"zero@0"});
  // Half a second is 30 frames. The 10 spare steps would reveal an action that fires twice.
  w.Step(40);
  EXPECT_EQ(log, (std::vector<std::string>{"zero@0", "next@1", "steps@2", "three@3", "wait@30"}));
}

TEST_F(TweenFixture, CountedRepeatsWaitBeforeOrAfterEachAction) {
  // start receives the action and the end callback, so one loop can drive different overloads. The
  // expected times are seconds from the start of the case.
  struct Case {
    const char* name;
    std::function<void(std::function<void(int)>, std::function<void()>)> start;
    std::vector<double> actions;
    double end;
  };
  // The fixed form waits before each action, so three at 1 s fall at 1, 2 and 3, and the end
  // coincides with the last. The random form acts first and waits afterwards: 0, 1, 2, with the
  // end at 3. Its range (1, 1) has no width, which makes the random interval predictable.
  const std::vector<Case> cases = {
      {"fixed interval", [this](auto a, auto e) { CoroutineTemplate::RepeatCoroutine(host, 3, 1.f, a, e); },
       {1, 2, 3}, 3},
      {"random interval", [this](auto a, auto e) { CoroutineTemplate::RepeatCoroutine(host, 3, Vec2(1, 1), a, e); },
       {0, 1, 2}, 3},
      {"no repetitions", [this](auto a, auto e) { CoroutineTemplate::RepeatCoroutine(host, 0, 1.f, a, e); }, {}, 0},
  };
  for (const Case& c : cases) {
    std::vector<double> at;
    std::vector<int> indices;
    // The negative start value makes an end callback that never fires fail the check, even in the
    // case that expects an end at 0.
    double endAt = -1;
    // The cases share one world whose clock keeps running, so times are measured from here.
    const double t0 = Time::time();
    c.start([&](int i) { at.push_back(Time::time() - t0); indices.push_back(i); }, [&] { endAt = Time::time() - t0; });
    w.StepSeconds(3.5f);
    ASSERT_EQ(at.size(), c.actions.size()) << c.name;
    for (size_t i = 0; i < at.size(); ++i) {
      EXPECT_NEAR(at[i], c.actions[i], 1.5 / 60.0) << c.name << " " << i;
      EXPECT_EQ(indices[i], static_cast<int>(i));
    }
    EXPECT_NEAR(endAt, c.end, 1.5 / 60.0) << c.name;
  }
}

TEST_F(TweenFixture, EndlessRepeatActsFirstThenWaits) {
  std::vector<int> seen;
  auto item = CoroutineTemplate::RepeatCoroutine(host, 0.5f, [&](int i) { seen.push_back(i); });
  EXPECT_EQ(seen, std::vector<int>{0});
  // Actions at 0, 0.5, 1.0 and 1.5 s make four by 1.6 s. There is no count, so only Stop ends the
  // repeat.
  w.StepSeconds(1.6f);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
  item->Stop();
  w.StepSeconds(1.f);
  EXPECT_EQ(seen.size(), 4u);
}

// ---- chains ----

TEST_F(TweenFixture, ChainStartsTheNextOnlyAfterTheWholeRoutineIncludingItsInterval) {
  std::vector<std::string> log;
  // The bool arguments decide whether an item starts at once. This one does, while b and c are
  // created idle and wait for the chain to reach them.
  auto a = CoroutineTemplate::LerpCoroutine(host, true, 0.5f, 0.f, 1.f, [](float) {},
                                            [&] { log.push_back("a end@" + std::to_string(Time::time())); },
                                            Make(Settings(false, 0, false, false, 1.f)));
  auto b = CoroutineTemplate::LerpCoroutine(host, false, 0.f, 0.f, 1.f,
                                            [&](float) { log.push_back("b@" + std::to_string(Time::time())); });
  auto c = CoroutineTemplate::DoAfterNextFrameCoroutine(host, [&] { log.push_back("c"); }, false);
  // Then returns the item for the routine it added. Calling it on bb puts c behind b and not
  // directly behind a.
  auto bb = a->Then(b);
  auto cc = bb->Then(c);
  EXPECT_EQ(bb->ParrentCoroutine(), a);
  EXPECT_EQ(cc->ParrentCoroutine(), bb);
  EXPECT_EQ(a->nextCoroutine(), bb);
  w.StepSeconds(1.4f);
  ASSERT_EQ(log.size(), 1u);  // a ended at 0.5, its interval runs to 1.5
  // This brings the clock to 1.7 s. The interval ends at 1.5, b has no duration and finishes as it
  // starts, and c follows a frame later.
  w.StepSeconds(0.3f);
  ASSERT_EQ(log.size(), 3u);
  // Dropping two characters removes the "b@" prefix and leaves the time: 0.5 s of running plus the
  // 1 s interval.
  EXPECT_NEAR(std::stod(log[1].substr(2)), 1.5, 1.5 / 60.0);
  EXPECT_EQ(log[2], "c");
}

TEST_F(TweenFixture, StoppingTheHeadMeansTheNextNeverStartsButItsOwnRoutineRunsOn) {
  std::vector<std::string> log;
  auto a = CoroutineTemplate::LerpCoroutine(host, true, 0.5f, 0.f, 1.f, [](float) {}, [&] { log.push_back("a end"); });
  a->Then(CoroutineTemplate::WaitAndDoCoroutine(host, 0.f, [&] { log.push_back("b"); }, false));
  // On an item with a successor, Stop cuts the hand-over but lets the item's own routine finish,
  // so "a end" still arrives. Without a successor, the tween itself ends.
  a->Stop();
  w.StepSeconds(2.f);
  EXPECT_EQ(log, std::vector<std::string>{"a end"});
}

TEST_F(TweenFixture, ThenStopsARunningItemAndRequiresOne) {
  std::vector<float> values;
  auto a = CoroutineTemplate::WaitAndDoCoroutine(host, 0.2f, [] {}, true);
  auto running = CoroutineTemplate::LerpCoroutine(host, 1.f, [&](float v) { values.push_back(v); });
  // The running tween has already delivered its opening value. Then stops it, and it starts anew
  // once the 0.2 s wait of a is over.
  a->Then(running);
  EXPECT_EQ(values.size(), 1u);
  // Five frames are about 0.08 s, still inside the 0.2 s wait.
  w.Step(5);
  EXPECT_EQ(values.size(), 1u);  // stopped by Then, restarted by the chain later
  w.StepSeconds(0.3f);
  EXPECT_GT(values.size(), 1u);
  EXPECT_THROW(a->Then(nullptr), platform::ArgumentNullException);
}

// ---- transform and colour tweens ----

TEST_F(TweenFixture, MoveOnOneAxisLetsTheOthersFollowOtherMovers) {
  platform::Transform* t = host->transform();
  t->setPosition({0, 0, 0});
  // The target is 10 on each axis, so a y or z drifting towards 10 would betray a leaking mask.
  // Axes outside the mask are taken from the current position at each step, not from the position
  // at the start.
  CoroutineTemplate::MoveTo(host, Vec3(10, 10, 10), 1.f, Axis::X);
  w.StepSeconds(0.5f);
  t->setPosition({t->position().x, 5, -2});  // someone else moves y and z
  w.StepSeconds(0.7f);
  EXPECT_FLOAT_EQ(t->position().x, 10.f);
  EXPECT_FLOAT_EQ(t->position().y, 5.f);
  EXPECT_FLOAT_EQ(t->position().z, -2.f);
}

TEST_F(TweenFixture, AxisMaskTable) {
  const Vec3 v(1, 2, 3), o(7, 8, 9);
  struct Row {
    Axis axis;
    Vec3 expected;
  };
  // The mask picks its axes from v and takes the rest from o, so XZ gives (1, 8, 3). The value 9
  // matches no axis and returns o unchanged.
  const std::vector<Row> rows = {{Axis::X, {1, 8, 9}},  {Axis::Y, {7, 2, 9}},  {Axis::Z, {7, 8, 3}},
                                 {Axis::XY, {1, 2, 9}}, {Axis::XZ, {1, 8, 3}}, {Axis::YZ, {7, 2, 3}},
                                 {Axis::ALL, {1, 2, 3}}, {static_cast<Axis>(9), {7, 8, 9}}};
  for (const Row& r : rows) EXPECT_EQ(CoroutineTemplate::Mask(r.axis, v, o), r.expected) << static_cast<int>(r.axis);
}

TEST_F(TweenFixture, OffsetMoveLocalSpaceAndScale) {
  auto* parent = w.Create("Parent");
  // The parent stands far off the origin so that mixing up world and local positions would show in
  // the result.
  parent->transform()->setPosition({100, 0, 0});
  auto* child = w.Create("Child", parent->transform());
  child->transform()->setLocalPosition({1, 1, 1});
  child->transform()->setLocalScale({1, 1, 1});
  // The three numbers are an offset from the current local position: (1, 1, 1) plus (2, 0, -1) is
  // (3, 1, 0).
  CoroutineTemplate::MoveTo(host, 0.5f, child->transform(), 2.f, 0.f, -1.f, Axis::ALL, Space::Local);
  CoroutineTemplate::ScaleTo(host, child->transform(), Vec3(3, 3, 3), 0.5f, Axis::YZ);
  w.StepSeconds(1.f);
  EXPECT_EQ(child->transform()->localPosition(), Vec3(3, 1, 0));
  EXPECT_EQ(child->transform()->localScale(), Vec3(1, 3, 3));
}

TEST_F(TweenFixture, RotateOnOneAxisHoldsTheOthersAtTheirStartAngles) {
  platform::Transform* t = host->transform();
  t->setEulerAngles({10, 20, 30});
  // Unlike a masked move, a masked rotation keeps writing the starting angles of the other axes. x
  // stays at 10 and z at 30, although the target names 80 and 60.
  CoroutineTemplate::RotateTo(host, 0.5f, Vec3(80, 120, 60), Axis::Y);
  w.Step(2);
  t->setEulerAngles({45, t->eulerAngles().y, 45});  // held x and z win over this
  w.StepSeconds(1.f);
  const Vec3 e = t->eulerAngles();
  EXPECT_NEAR(e.x, 10, 0.01);
  EXPECT_NEAR(e.y, 120, 0.01);
  EXPECT_NEAR(e.z, 30, 0.01);
}

TEST_F(TweenFixture, RotateTurnsByAValueFromTheReportedAngles) {
  platform::Transform* t = host->transform();
  // Starting close to 360 makes the turn cross the wrap: 350 + 20 = 370 is read back as 10.
  t->setEulerAngles({0, 350, 0});
  std::vector<float> ys;
  CoroutineTemplate::Rotate(host, 0.5f, 0.f, 20.f, 0.f);  // 350 -> 370 numerically
  w.StepSeconds(1.f);
  EXPECT_NEAR(t->eulerAngles().y, 10, 0.01);
  // An absolute turn from 350 to 10 runs backwards through 180.
  t->setEulerAngles({0, 350, 0});
  host->StartRoutine(CoroutineTemplate::Rotate(t, Vec3(0, 10, 0), 0.5f));
  // The way from 350 down to 10 is 340 degrees in about 30 frames, on average some 11 degrees a
  // frame, so a window 20 degrees wide catches a sample on the way.
  bool passedHalf = false;
  for (int i = 0; i < 40; ++i) {
    w.Step();
    const float y = t->eulerAngles().y;
    if (y > 170 && y < 190) passedHalf = true;
  }
  EXPECT_TRUE(passedHalf);
  EXPECT_NEAR(t->eulerAngles().y, 10, 0.01);
}

TEST_F(TweenFixture, ColourTweensDriveAnyGraphic) {
  auto* g = w.Create("Label")->AddComponent<platform::Graphic>();
  g->setColor(Color(1, 0, 0, 1));
  CoroutineTemplate::ChangeColor(host, 0.5f, g, Color(0, 0, 1, 1));
  w.StepSeconds(1.f);
  EXPECT_EQ(g->color(), Color(0, 0, 1, 1));
  CoroutineTemplate::ChangeAlpha(host, 0.5f, g, 0.25f, RecordEnd());
  // Half of the 0.5 s tween has passed, so alpha must lie strictly between its start of 1 and its
  // target of 0.25.
  w.StepSeconds(0.25f);
  EXPECT_GT(g->color().a, 0.25f);
  EXPECT_LT(g->color().a, 1.f);
  w.StepSeconds(0.5f);
  EXPECT_EQ(g->color(), Color(0, 0, 1, 0.25f));
  EXPECT_EQ(ends.size(), 1u);
}

TEST(CurveTest, ReadsFromAnAuthoredField) {
  // The lookup by type below needs the curve type to be registered first.
  platform::RegisterCurveTypes();
  const platform::TypeDesc* d = platform::TypeRegistry::get().Find(typeid(platform::Curve));
  ASSERT_NE(d, nullptr);
  platform::ReadContext ctx;
  ctx.file = "flight.asset.json";
  platform::Curve c;
  // The second key names no mode, so the segment takes its shape from the first. Easing from 0 to
  // 2 gives 2 * 0.15625 = 0.3125 at a quarter of the way.
  d->ReadFields(&c,
                platform::Json::parse(R"({"keys": [{"time": 0, "value": 0, "mode": "EaseInOut"}, {"time": 1, "value": 2}]})"),
                ctx, "/fields/_curve");
  EXPECT_FLOAT_EQ(c.Evaluate(0.25f), 2 * 0.15625f);
  EXPECT_FLOAT_EQ(c.Evaluate(1.f), 2.f);
  platform::Curve bad;
  // An unknown mode name is an error, not a fall-back to some default shape.
  EXPECT_THROW(d->ReadFields(&bad, platform::Json::parse(R"({"keys": [{"time": 0, "mode": "Bouncy"}]})"), ctx, "/f"),
               platform::AssetError);
}
