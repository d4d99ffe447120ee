/*
 * Checks how an event calls its handlers: in the order they were added, from a list fixed when the
 * raise begins, and without targets marked destroyed. Two listeners append a short text to one
 * shared list on each call, so comparing that list shows who ran, through which method, with what
 * value and in what order. Handlers are bound methods, removed by target and method, or lambdas,
 * removed by the id that Add returned.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/event.h"

using namespace platform;

namespace {

// The two handlers write different marks, "a:3" and "a-other:3", so a test can tell which method
// of the same object ran. The calls pointer must be set before a raise, as both write through it
// unchecked.
struct Listener : Object {
  std::vector<std::string>* calls = nullptr;
  std::string name;
  void OnHit(int v) { calls->push_back(name + ":" + std::to_string(v)); }
  void Other(int v) { calls->push_back(name + "-other:" + std::to_string(v)); }
};

struct EventFixture : ::testing::Test {
  std::vector<std::string> calls;
  Listener a, b;
  Event<int> event;
  void SetUp() override {
    a.calls = &calls;
    a.name = "a";
    b.calls = &calls;
    b.name = "b";
  }
};

}  // namespace

TEST_F(EventFixture, RaisesInSubscriptionOrder) {
  event.Add(&a, &Listener::OnHit);
  event.Add(&b, &Listener::OnHit);
  event.Add(&a, &Listener::Other);
  event.Invoke(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"a:3", "b:3", "a-other:3"}));
}

TEST_F(EventFixture, RemovesBoundMemberByIdentity) {
  event.Add(&a, &Listener::OnHit);
  event.Add(&a, &Listener::Other);
  event.Add(&b, &Listener::OnHit);
  // Removal needs both the target and the method to match: a's other handler and b's OnHit stay. A
  // pair that is not found gives false and changes nothing.
  EXPECT_TRUE(event.Remove(&a, &Listener::OnHit));
  EXPECT_FALSE(event.Remove(&a, &Listener::OnHit)) << "already gone";
  EXPECT_FALSE(event.Remove(&b, &Listener::Other)) << "never added";
  event.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a-other:1", "b:1"}));
}

TEST_F(EventFixture, RemovalDuringARaiseStillRunsTheSnapshot) {
  // This handler is added first so that it removes b before b's turn comes in the same raise.
  event.Add([&](int) { event.Remove(&b, &Listener::OnHit); });
  event.Add(&b, &Listener::OnHit);
  event.Invoke(5);
  EXPECT_EQ(calls, (std::vector<std::string>{"b:5"})) << "b was in the snapshot";
  calls.clear();
  event.Invoke(6);
  EXPECT_TRUE(calls.empty());
}

TEST_F(EventFixture, HandlersAddedDuringARaiseWaitForTheNext) {
  bool added = false;
  event.Add([&](int) {
    // The flag keeps the second raise from adding the handler again. Raise 1 adds it without
    // running it, and raise 2 runs it once, giving "a:2".
    if (!added) {
      added = true;
      event.Add(&a, &Listener::OnHit);
    }
  });
  event.Invoke(1);
  EXPECT_TRUE(calls.empty());
  event.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a:2"}));
}

TEST_F(EventFixture, DestroyedTargetIsSkipped) {
  event.Add(&a, &Listener::OnHit);
  event.Add(&b, &Listener::OnHit);
  // Marking leaves the object in memory and its handler in place, so the skip depends on a check
  // of the target at the raise.
  a.MarkDestroyed();
  event.Invoke(9);
  EXPECT_EQ(calls, (std::vector<std::string>{"b:9"}));
}

TEST_F(EventFixture, LambdaRemovedById) {
  int n = 0;
  auto id = event.Add([&](int v) { n += v; });
  event.Invoke(2);
  EXPECT_TRUE(event.Remove(id));
  event.Invoke(2);
  // The first raise adds 2. The second comes after the removal, and n would be 4 if the handler
  // were still there.
  EXPECT_EQ(n, 2);
}

TEST_F(EventFixture, CopiesStartWithoutListeners) {
  event.Add(&a, &Listener::OnHit);
  Event<int> copy(event);
  EXPECT_TRUE(copy.empty());
  // The original keeps its one handler, so copying neither shares nor moves the list.
  EXPECT_EQ(event.count(), 1u);
}
