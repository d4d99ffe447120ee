/*
 * Checks the game's state switching, the listener lists behind it and the control of game time. A
 * manager ends its current statue and starts the next, and a statue calls its listeners through a
 * list shared by the statues of the same listener kind. Listeners and statues write to one trace,
 * so the tests compare the exact order of calls. The walk tests edit a list while it is being
 * called, and the time tests follow the scale together with the fixed step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/statue_manager.h"
#include "game/core/time_manager.h"
#include "platform/core/time.h"
#include "tests/testkit/test_world.h"

using platform::Time;

namespace {

// Shared by the tests in this file, so it has to be cleared before a test compares it as a whole.
std::vector<std::string> g_trace;

// Listener kinds for the statue tests.
class IPing {
 public:
  virtual ~IPing() = default;
  virtual void OnPing() = 0;
};
class IPong {
 public:
  virtual ~IPong() = default;
  virtual void OnPong() = 0;
};

class PingStatue : public core::GameStatue<IPing> {
 public:
  explicit PingStatue(std::string n) : name(std::move(n)) {}
  void Start() override {
    g_trace.push_back("start " + name);
    // The start is recorded before the listeners are called, so it comes ahead of their entries.
    Invoke([](IPing* l) { l->OnPing(); });
  }
  void End() override { g_trace.push_back("end " + name); }
  std::string name;
};
// A second statue class over the same listener kind shares its list.
class OtherPingStatue : public core::GameStatue<IPing> {
 public:
  void Start() override { Invoke([](IPing* l) { l->OnPing(); }); }
};
class PongStatue : public core::GameStatue<IPong> {
 public:
  void Start() override { Invoke([](IPong* l) { l->OnPong(); }); }
};

// This is no scene component and lives on the test's stack, so the world does not track its
// lifetime.
struct PlainListener : IPing, IPong {
  explicit PlainListener(std::string n) : name(std::move(n)) {}
  void OnPing() override { g_trace.push_back(name + " ping"); }
  void OnPong() override { g_trace.push_back(name + " pong"); }
  std::string name;
};

// A listener that is a scene component, so it can be destroyed without unsubscribing.
struct ComponentListener : platform::Component, IPing {
  void OnPing() override { g_trace.push_back(name() + " ping"); }
};

// Makes the inherited members named here public, so that a test can switch directly and read the
// current statue.
struct Manager : core::StatueManager {
  using StatueManager::m_GameStatue;
  using StatueManager::SwitchToStatue;
};

struct StatueFixture : ::testing::Test {
  testkit::TestWorld w;
  void SetUp() override { g_trace.clear(); }
  void TearDown() override {
    // The lists are process-wide: leave them empty for the next test.
    for (auto* l : subscribed) core::GameStatue<IPing>::Unsubscribe(l);
    for (auto* l : subscribedPong) core::GameStatue<IPong>::Unsubscribe(l);
  }
  void Sub(IPing* l) {
    core::GameStatue<IPing>::Subscribe(l);
    // One entry per subscription, repeats included. Unsubscribe removes a single entry per call,
    // so TearDown needs as many calls.
    subscribed.push_back(l);
  }
  std::vector<IPing*> subscribed;
  std::vector<IPong*> subscribedPong;
};

}  // namespace

TEST_F(StatueFixture, FirstSwitchOnlyStartsLaterSwitchesEndTheOldOneFirst) {
  auto* m = w.Create("M")->AddComponent<Manager>();
  EXPECT_EQ(m->m_GameStatue(), nullptr);
  auto a = std::make_shared<PingStatue>("a");
  auto b = std::make_shared<PingStatue>("b");
  m->SwitchToStatue(a);
  m->SwitchToStatue(b);
  m->SwitchToStatue(b);  // the current one again: End then Start
  EXPECT_EQ(g_trace, (std::vector<std::string>{"start a", "end a", "start b", "end b", "start b"}));
  EXPECT_EQ(m->m_GameStatue(), b);
}

TEST_F(StatueFixture, SwitchToNullIsRefusedAndNothingEnds) {
  auto* m = w.Create("M")->AddComponent<Manager>();
  auto a = std::make_shared<PingStatue>("a");
  m->SwitchToStatue(a);
  g_trace.clear();
  // The argument is checked before the current statue is ended, so a refused switch leaves it
  // running.
  EXPECT_THROW(m->SwitchToStatue(nullptr), platform::ArgumentNullException);
  EXPECT_TRUE(g_trace.empty());
  EXPECT_EQ(m->m_GameStatue(), a);
}

TEST_F(StatueFixture, StatuesOfOneKindShareListenersOtherKindsDoNot) {
  PlainListener one("one");
  Sub(&one);
  OtherPingStatue other;
  other.Start();
  PongStatue pong;
  pong.Start();
  // The listener implements both kinds but was subscribed to one, and the pong statue walks a
  // different list.
  EXPECT_EQ(g_trace, (std::vector<std::string>{"one ping"}));
}

TEST_F(StatueFixture, TwiceSubscribedIsToldTwiceUntilUnsubscribedOnce) {
  PlainListener one("one");
  Sub(&one);
  Sub(&one);
  OtherPingStatue s;
  s.Start();
  EXPECT_EQ(g_trace.size(), 2u);
  // Takes away one of the two entries. TearDown will still call this twice, and the call that
  // finds no entry is ignored.
  core::GameStatue<IPing>::Unsubscribe(&one);
  g_trace.clear();
  s.Start();
  EXPECT_EQ(g_trace, (std::vector<std::string>{"one ping"}));
}

TEST_F(StatueFixture, DestroyedListenerIsSkippedAndTheOthersAreStillTold) {
  auto* gone = w.Create("Gone")->AddComponent<ComponentListener>();
  gone->setName("gone");
  auto* kept = w.Create("Kept")->AddComponent<ComponentListener>();
  kept->setName("kept");
  Sub(gone);
  Sub(kept);
  // The list still holds the destroyed component; the walk has to detect that and pass over it.
  w->DestroyImmediate(gone->sceneObject());
  OtherPingStatue s;
  s.Start();
  EXPECT_EQ(g_trace, (std::vector<std::string>{"kept ping"}));
}

TEST_F(StatueFixture, NullListenerIsRefused) {
  EXPECT_THROW(core::GameStatue<IPing>::Subscribe(nullptr), platform::ArgumentNullException);
  EXPECT_THROW(core::GameStatue<IPing>::Unsubscribe(nullptr), platform::ArgumentNullException);
}

TEST_F(StatueFixture, ListenerErrorStopsTheWalkAndReachesTheCaller) {
  struct Thrower : IPing {
    void OnPing() override { throw platform::ArgumentException("boom"); }
  } thrower;
  PlainListener after("after");
  Sub(&thrower);
  Sub(&after);
  OtherPingStatue s;
  // The exception passes out through both the walk and Start. The thrower comes first in the list,
  // so the second listener is not reached.
  EXPECT_THROW(s.Start(), platform::ArgumentException);
  EXPECT_TRUE(g_trace.empty());
}

// ---- the live walk of GameEvent ----

namespace {
struct Walker : IPing {
  explicit Walker(std::string n) : name(std::move(n)) {}
  std::function<void()> onPing;
  void OnPing() override {
    // The name is recorded before the hook runs, so the trace shows the visit even when the hook
    // changes the list.
    g_trace.push_back(name);
    if (onPing) onPing();
  }
  std::string name;
};
}  // namespace

TEST(GameEventWalk, AppendedDuringTheWalkIsReachedInTheSameWalk) {
  g_trace.clear();
  events::GameEvent<IPing> list;
  Walker a("a"), b("b"), late("late");
  // The walk rereads the length as it goes: a is at 0 and b at 1, so the entry appended at 2 is
  // still ahead of it.
  a.onPing = [&] { list.Subscribe(&late); };
  list.Subscribe(&a);
  list.Subscribe(&b);
  list.Invoke([](IPing* l) { l->OnPing(); });
  EXPECT_EQ(g_trace, (std::vector<std::string>{"a", "b", "late"}));
}

TEST(GameEventWalk, RemovingAnEarlierEntryShiftsAndSkipsTheNextOne) {
  g_trace.clear();
  events::GameEvent<IPing> list;
  Walker a("a"), b("b"), c("c"), d("d");
  b.onPing = [&] { list.Unsubscribe(&a); };  // a sits before b: c slides into b's slot
  for (Walker* x : {&a, &b, &c, &d}) list.Subscribe(x);
  list.Invoke([](IPing* l) { l->OnPing(); });
  // The walk is at index 1 when a is removed and the list becomes b, c, d. It goes on to index 2,
  // which is now d, so c misses this walk. The next walk reaches c again.
  EXPECT_EQ(g_trace, (std::vector<std::string>{"a", "b", "d"}));
  g_trace.clear();
  b.onPing = nullptr;
  list.Invoke([](IPing* l) { l->OnPing(); });
  EXPECT_EQ(g_trace, (std::vector<std::string>{"b", "c", "d"}));
}

TEST(GameEventWalk, CleanDropsDestroyedAndUnsubscribeAllEmpties) {
  testkit::TestWorld w;
  events::GameEvent<IPing> list;
  auto* gone = w.Create("Gone")->AddComponent<ComponentListener>();
  Walker a("a");
  list.Subscribe(gone);
  list.Subscribe(&a);
  list.Subscribe(&a);
  w->DestroyImmediate(gone->sceneObject());
  // Three entries shrink to two: the destroyed one goes, and the repeated one is kept twice.
  list.CleanSubscribes();
  EXPECT_EQ(list.count(), 2u);
  list.Unsubscribe(&a);
  EXPECT_EQ(list.count(), 1u);
  Walker stranger("x");
  list.Unsubscribe(&stranger);  // not in the list: ignored
  EXPECT_EQ(list.count(), 1u);
  list.UnsubscribeAll();
  EXPECT_EQ(list.count(), 0u);
}

// ---- time control ----

namespace {
struct StartUp : core::CoreManager {
  int initialized = 0;
  void OnInitialize() override { ++initialized; }
};
}  // namespace

TEST(TimeManagerTable, EachOperationSetsScaleAndFixedStep) {
  testkit::TestWorld w;
  struct Row {
    const char* name;
    std::function<void()> op;
    float scale;
    float step;
  };
  // The fixed step follows the scale as 0.02 times the scale: 0.5 gives 0.01 and 0.0001 gives
  // 0.000002. The rows run in order on the same global time, so the second ContinueGame starts
  // from the 0.5 set just before it.
  const std::vector<Row> rows = {
      {"PauseGame", [] { TimeManager::PauseGame(); }, 0.f, 0.f},
      {"ContinueGame", [] { TimeManager::ContinueGame(); }, 1.f, 0.02f},
      {"PauseSlow", [] { TimeManager::PauseSlow(); }, 0.0001f, 0.000002f},
      {"SetTimeScale(0.5)", [] { TimeManager::SetTimeScale(0.5f); }, 0.5f, 0.01f},
      {"ContinueGame after a scale", [] { TimeManager::ContinueGame(); }, 1.f, 0.02f},
      {"SetTimeScale(2)", [] { TimeManager::SetTimeScale(2.f); }, 2.f, 0.04f},
  };
  auto* m = w.Create("Manager")->AddComponent<StartUp>();  // start-up: scale 1, default 1
  // Adding the component already runs start-up, so the count is 1 without a step of the world.
  EXPECT_EQ(m->initialized, 1);
  EXPECT_FLOAT_EQ(TimeManager::defaultScale(), 1.f);
  EXPECT_EQ(Time::sleepTimeout(), Time::NeverSleep);
  for (const Row& r : rows) {
    r.op();
    EXPECT_FLOAT_EQ(Time::timeScale(), r.scale) << r.name;
    // The smallest step above zero is 0.000002, so the tolerance has to be far below that to tell
    // it from a pause.
    EXPECT_NEAR(Time::fixedDeltaTime(), r.step, 1e-9) << r.name;
    // The operations change the current scale and leave the default alone, which is the scale
    // ContinueGame returns to.
    EXPECT_FLOAT_EQ(TimeManager::defaultScale(), 1.f) << r.name;
  }
}

TEST(TimeManagerTable, StartUpRestoresScaleButLeavesTheFixedStep) {
  testkit::TestWorld w;
  // Sets the step to 0.02 * 0.25 = 0.005. Start-up then puts the scale back to 1 without
  // recomputing the step, so 0.005 remains until the next operation that sets both.
  TimeManager::SetTimeScale(0.25f);
  w.Create("Manager")->AddComponent<StartUp>();
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
  EXPECT_NEAR(Time::fixedDeltaTime(), 0.005f, 1e-9);
}
