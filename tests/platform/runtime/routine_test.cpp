/*
 * Tests routines, coroutines owned by a component that resume inside the world's frames.
 * StartRoutine runs the body at once up to its first wait, and each Step then resumes those whose
 * wait is over. Host's routines log what they reach, often with the frame number, so the expected
 * strings fix the exact frame of every resumption. The later tests end routines from outside: by a
 * stop, deactivation, destruction or an exception.
 */
#include <gtest/gtest.h>

#include "tests/testkit/test_world.h"

using namespace platform;
using testkit::TestWorld;

namespace {

struct Host : Component {
  std::vector<std::string> log;
  // Logs one line per frame for n frames, then an end line in the frame after the last. Started at
  // frame 0 with n = 2, it writes f0@0, f1@1 and end@2.
  Routine Frames(int n) {
    for (int i = 0; i < n; ++i) {
      log.push_back("f" + std::to_string(i) + "@" + std::to_string(Time::frameCount()));
      co_await NextFrame{};
    }
    log.push_back("end@" + std::to_string(Time::frameCount()));
  }
  Routine Wait(double s) {
    co_await Seconds(s);
    log.push_back("waited@" + std::to_string(Time::frameCount()));
  }
  Routine Steps() {
    co_await NextPhysicsStep{};
    log.push_back("step@" + std::to_string(world()->physicsStepCount()));
  }
  Routine Inner() {
    log.push_back("inner-start");
    co_await NextFrame{};
    log.push_back("inner-end");
  }
  Routine Outer() {
    log.push_back("outer-start");
    // Inner starts right here, inside Outer, and Outer goes on only when Inner has finished.
    co_await Inner();
    log.push_back("outer-end");
  }
  Routine Throws() {
    co_await NextFrame{};
    throw ArgumentException("bad routine");
  }
  Routine StopsItself() {
    log.push_back("before");
    // Called from within a running routine, this cannot cut the body short; execution carries on
    // to the co_await below and is never resumed from there.
    StopAllRoutines();
    co_await NextFrame{};
    log.push_back("after");
  }
};

struct RoutineFixture : ::testing::Test {
  TestWorld w{0.02f};
  Host* host = nullptr;
  void SetUp() override { host = w.Create("Host")->AddComponent<Host>(); }
};

}  // namespace

TEST_F(RoutineFixture, RunsAtOnceUpToItsFirstWaitThenOnceAFrame) {
  auto h = host->StartRoutine(host->Frames(2));
  // The log is already filled before any Step, because StartRoutine does not return until the
  // first wait is reached.
  EXPECT_EQ(host->log, (std::vector<std::string>{"f0@0"}));
  EXPECT_TRUE(h.isRunning());
  w.Step();
  w.Step();
  EXPECT_EQ(host->log, (std::vector<std::string>{"f0@0", "f1@1", "end@2"}));
  EXPECT_FALSE(h.isRunning());
}

TEST_F(RoutineFixture, SecondsCountScaledTimeAndNeverEndAtScaleZero) {
  host->StartRoutine(host->Wait(0.1));
  Time::setTimeScale(0);
  // The frame count still advances by 50 here although no scaled time passes, which is why the
  // wait ends at frame 55.
  w.Step(50);
  EXPECT_TRUE(host->log.empty());
  Time::setTimeScale(1);
  // 0.1 s takes five frames of 0.02 s, so four are not enough.
  w.Step(4);
  EXPECT_TRUE(host->log.empty());
  w.Step(1);
  EXPECT_EQ(host->log, (std::vector<std::string>{"waited@55"}));
}

TEST_F(RoutineFixture, PhysicsStepWaitEndsAfterTheNextStep) {
  host->StartRoutine(host->Steps());
  w.Step();
  EXPECT_EQ(host->log, (std::vector<std::string>{"step@1"}));
}

TEST_F(RoutineFixture, AwaitingARoutineRunsItInside) {
  host->StartRoutine(host->Outer());
  EXPECT_EQ(host->log, (std::vector<std::string>{"outer-start", "inner-start"}));
  w.Step();
  // The inner routine's end and the outer one's continuation fall in the same frame; the hand-over
  // costs no extra one.
  EXPECT_EQ(host->log, (std::vector<std::string>{"outer-start", "inner-start", "inner-end", "outer-end"}));
}

TEST_F(RoutineFixture, AwaitingAnotherStartedRoutineWaitsForItsEnd) {
  auto first = host->StartRoutine(host->Frames(3));
  struct Waiter : Component {
    bool done = false;
    // The handle is taken by value, so the coroutine keeps its own copy across the wait.
    Routine Run(RoutineHandle h) {
      co_await h;
      done = true;
    }
  };
  auto* waiter = w.Create("W")->AddComponent<Waiter>();
  waiter->StartRoutine(waiter->Run(first));
  // Frames(3) started at frame 0 ends in frame 3, so it is still running after two steps. Four
  // steps leave room for the waiter to be resumed in the frame after that.
  w.Step(2);
  EXPECT_FALSE(waiter->done);
  w.Step(2);
  EXPECT_TRUE(waiter->done);
}

TEST_F(RoutineFixture, StopEndsOneOrAll) {
  auto a = host->StartRoutine(host->Frames(5));
  auto b = host->StartRoutine(host->Wait(10));
  a.Stop();
  EXPECT_FALSE(a.isRunning());
  EXPECT_TRUE(b.isRunning());
  w.Step(3);
  // Only the line written at the start is there: a was stopped before its second frame, and b is
  // still waiting out its 10 s.
  EXPECT_EQ(host->log, (std::vector<std::string>{"f0@0"}));
  host->StopAllRoutines();
  EXPECT_FALSE(b.isRunning());
  EXPECT_EQ(host->runningRoutines(), 0u);
}

TEST_F(RoutineFixture, StoppingItselfTakesEffectAtItsNextWait) {
  auto h = host->StartRoutine(host->StopsItself());
  // The handle already reports the stop, although the body ran on to its next wait after asking
  // for it.
  EXPECT_FALSE(h.isRunning());
  w.Step(2);
  EXPECT_EQ(host->log, (std::vector<std::string>{"before"}));
}

TEST_F(RoutineFixture, DiesWithDeactivationAndDestruction) {
  auto a = host->StartRoutine(host->Frames(10));
  host->sceneObject()->SetActive(false);
  EXPECT_FALSE(a.isRunning());
  host->sceneObject()->SetActive(true);
  w.Step(3);
  // The one line is f0, written when the routine started; reactivation resumes nothing.
  EXPECT_EQ(host->log.size(), 1u) << "a stopped routine does not come back";

  auto b = host->StartRoutine(host->Frames(10));
  w->Destroy(host->sceneObject());
  EXPECT_FALSE(b.isRunning());
  w.Step(2);
}

TEST_F(RoutineFixture, DisablingTheComponentKeepsItsRoutines) {
  auto a = host->StartRoutine(host->Frames(3));
  // Unlike deactivating the object, disabling only the component leaves its routines running, here
  // to their normal end in frame 3.
  host->setEnabled(false);
  w.Step(3);
  EXPECT_FALSE(a.isRunning());
  EXPECT_EQ(host->log.back(), "end@3");
}

TEST_F(RoutineFixture, AnInactiveObjectCannotStartOne) {
  host->sceneObject()->SetActive(false);
  auto h = host->StartRoutine(host->Frames(1));
  EXPECT_FALSE(h.isRunning());
  // The body did not even run to its first wait, so the refusal comes before any of its code.
  EXPECT_TRUE(host->log.empty());
  EXPECT_TRUE(w.log().Contains("not started", LogLevel::Warning));
}

TEST_F(RoutineFixture, AnExceptionEndsTheRoutineWithAnError) {
  auto h = host->StartRoutine(host->Throws());
  w.Step(2);
  EXPECT_FALSE(h.isRunning());
  // The error names the component type and the exception, and a routine that has thrown counts as
  // finished.
  EXPECT_TRUE(w.log().Contains("Host.routine: ArgumentException: bad routine", LogLevel::Error));
}
