#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/runtime/frame_stats.h"
#include "tests/testkit/test_world.h"

using namespace platform;

namespace {

void Spend(double ms) {
  // Sleeps at least this long; the checks below use lower bounds only.
  std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

class SlowPhysics : public WorldModule {
 public:
  void OnPhysicsStep(float) override { Spend(3); }
};
class SlowUnnamed : public WorldModule {
 public:
  void OnLateUpdate() override { Spend(2); }
};
class SlowComponent : public Component {
 public:
  void Update() override { Spend(2); }
};

class Costs : public ::testing::Test {
 protected:
  Costs() : tw(0.02f) { FrameStats::Reset(); }
  ~Costs() override { FrameStats::Reset(); }
  testkit::TestWorld tw;
};

TEST_F(Costs, TheFrameLoopBooksModulesToTheirSystemAndComponentsToGameCode) {
  FrameStats::NameModule<SlowPhysics>(FrameSystem::Physics);
  tw->AddModule<SlowPhysics>();
  tw->AddModule<SlowUnnamed>();
  tw.Create("C")->AddComponent<SlowComponent>();
  const auto start = std::chrono::steady_clock::now();
  tw.Step();  // one physics step at 0.02 s
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Until the next frame opens, the last closed frame is the one before.
  EXPECT_EQ(FrameStats::LastTotal(), 0);
  tw.Step();
  EXPECT_GE(FrameStats::LastCost(FrameSystem::Physics), 0.003);
  EXPECT_GE(FrameStats::LastCost(FrameSystem::Game), 0.002);
  EXPECT_GE(FrameStats::LastCost(FrameSystem::Other), 0.002);
  EXPECT_EQ(FrameStats::LastCost(FrameSystem::Rope), 0);
  // Nested time is booked once: the parts add up to no more than the frame took.
  EXPECT_LE(FrameStats::LastTotal(), wall + 1e-4);
}

TEST_F(Costs, ANestedScopeBooksOnlyToItself) {
  FrameStats::BeginFrame();
  {
    FrameStats::Scope outer(FrameSystem::Game);
    Spend(2);
    {
      FrameStats::Scope inner(FrameSystem::Rendering);
      Spend(4);
    }
    Spend(1);
  }
  FrameStats::BeginFrame();
  const double game = FrameStats::LastCost(FrameSystem::Game);
  const double rendering = FrameStats::LastCost(FrameSystem::Rendering);
  EXPECT_GE(rendering, 0.004);
  EXPECT_GE(game, 0.003);
  // The outer scope's clock stopped while the inner one ran.
  EXPECT_LT(game, FrameStats::LastTotal() - 0.004 + 1e-9);
  EXPECT_EQ(FrameStats::closedFrames(), 2);
}

TEST_F(Costs, EachFrameStartsFromNothing) {
  FrameStats::BeginFrame();
  { FrameStats::Scope s(FrameSystem::Navigation); Spend(1); }
  FrameStats::BeginFrame();
  EXPECT_GT(FrameStats::LastCost(FrameSystem::Navigation), 0);
  FrameStats::BeginFrame();
  EXPECT_EQ(FrameStats::LastCost(FrameSystem::Navigation), 0);
}

TEST_F(Costs, SystemsHaveTheOverlaysNames) {
  EXPECT_STREQ(FrameStats::Name(FrameSystem::Game), "game code");
  EXPECT_STREQ(FrameStats::Name(FrameSystem::Navigation), "navigation");
  EXPECT_STREQ(FrameStats::Name(FrameSystem::Rendering), "rendering");
}

}  // namespace
