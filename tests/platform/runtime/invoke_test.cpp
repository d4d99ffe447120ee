/*
 * Exercises calls scheduled by operation name: single, repeating, cancelled, and dropped with
 * their component. The fixture steps a world in frames of 0.1 s, and Caller records the game time
 * of each Ping, so a test can tell both whether and when a call ran. Calls happen only inside
 * Step, never at the moment of scheduling.
 */
#include <gtest/gtest.h>

#include "tests/testkit/test_world.h"

using namespace platform;
using testkit::TestWorld;

namespace {
// Kept outside the component so that it can still be read after the Caller has been destroyed.
int g_otherCalls = 0;

struct Caller : Component {
  std::vector<double> at;
  int other = 0;
  Caller() {
    RegisterOperation("Ping", &Caller::Ping);
    RegisterOperation("Other", &Caller::Other);
  }
  void Ping() { at.push_back(Time::time()); }
  void Other() {
    ++other;
    ++g_otherCalls;
  }
};

struct InvokeFixture : ::testing::Test {
  TestWorld w{0.1f};
  Caller* c = nullptr;
  void SetUp() override { c = w.Create("C")->AddComponent<Caller>(); }
};
}  // namespace

TEST_F(InvokeFixture, CallsOnceAfterTheDelay) {
  c->Invoke("Ping", 0.25f);
  EXPECT_TRUE(c->IsInvoking("Ping"));
  EXPECT_FALSE(c->IsInvoking("Other"));
  // Two frames reach 0.2 s, short of the 0.25 s delay; the third reaches 0.3 s, so the call lands
  // on the first frame at or past its due time.
  w.Step(2);
  EXPECT_TRUE(c->at.empty());
  w.Step(1);
  ASSERT_EQ(c->at.size(), 1u);
  EXPECT_NEAR(c->at[0], 0.3, 1e-5);
  EXPECT_FALSE(c->IsInvoking());
  w.Step(5);
  EXPECT_EQ(c->at.size(), 1u);
}

TEST_F(InvokeFixture, RepeatsAtItsRateUntilCancelled) {
  c->InvokeRepeating("Ping", 0.1f, 0.2f);
  w.Step(6);  // t = 0.1, 0.3, 0.5
  EXPECT_EQ(c->at.size(), 3u);
  c->CancelInvoke("Ping");
  w.Step(6);
  EXPECT_EQ(c->at.size(), 3u);
}

TEST_F(InvokeFixture, CancelByNameLeavesTheOthers) {
  c->Invoke("Ping", 0.1f);
  c->Invoke("Other", 0.1f);
  c->CancelInvoke("Ping");
  w.Step(2);
  EXPECT_TRUE(c->at.empty());
  EXPECT_EQ(c->other, 1);
}

TEST_F(InvokeFixture, UnknownOperationWarnsAndSchedulesNothing) {
  c->Invoke("Missing", 0.1f);
  EXPECT_FALSE(c->IsInvoking());
  EXPECT_TRUE(w.log().Contains("Missing", LogLevel::Warning));
}

TEST_F(InvokeFixture, WaitsWhileTheTimeScaleIsZero) {
  c->Invoke("Ping", 0.1f);
  Time::setTimeScale(0);
  // Ten frames pass but game time stands still, so the delay starts counting only once the scale
  // is back at 1.
  w.Step(10);
  EXPECT_TRUE(c->at.empty());
  Time::setTimeScale(1);
  w.Step(1);
  EXPECT_EQ(c->at.size(), 1u);
}

TEST_F(InvokeFixture, DiesWithItsComponent) {
  g_otherCalls = 0;
  c->Invoke("Other", 0.1f);
  w->Destroy(c);
  w.Step(3);
  EXPECT_EQ(g_otherCalls, 0);
}

TEST(Operations, SendMessageReachesEveryComponentWithTheOperation) {
  TestWorld w;
  SceneObject* o = w.Create("O");
  auto* a = o->AddComponent<Caller>();
  auto* b = o->AddComponent<Caller>();
  EXPECT_TRUE(o->SendMessage("Other"));
  EXPECT_EQ(a->other + b->other, 2);
  EXPECT_FALSE(o->SendMessage("Nobody"));
}
