/*
 * Tests when an Executor runs its event and what a run includes. Moments steps frames of 0.1 s and
 * covers the start, enable, call, delay and update moments, along with the choice between
 * components and events. Contacts sends a moving body at a box and covers triggers, collisions and
 * tags. Both fixtures aim the event at a Lamp and count its pings in the journal.
 */
#include "tests/game/actions/actions_fixture.h"

#include <functional>

#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"

using namespace actions_test;
using namespace InspectorProgramming;

namespace {

// Frames of 0.1 s; an Executor on "Switch" whose event pings "Lamp".
class Moments : public ActionsTest {
 protected:
  // The object is inactive while the component is filled in, and activating it comes last.
  // Otherwise an OnEnable Executor would run before its moment and calls were set. The setUp
  // callback runs in that same gap, and the Lamp is made once and shared by later calls in a test.
  Executor* Make(ExecuteMoment moment, const std::function<void(Executor&)>& setUp = {}) {
    if (!lamp) lamp = tw.Create("Lamp")->AddComponent<Lamp>();
    auto* o = tw.Create("Switch");
    o->SetActive(false);
    auto* ex = o->AddComponent<Executor>();
    ex->moment = moment;
    ex->action.calls.push_back({lamp->sceneObject(), "Ping", {}});
    if (setUp) setUp(*ex);
    o->SetActive(true);
    return ex;
  }
  int Runs() const {
    int n = 0;
    // Adds the comparison as 0 or 1, so entries from other components do not count.
    for (auto& e : Journal()) n += e == "ping:Lamp";
    return n;
  }
  Lamp* lamp = nullptr;
};

TEST_F(Moments, OnStartedRunsOnTheFirstFrame) {
  Make(ExecuteMoment::OnStarted);
  EXPECT_EQ(Runs(), 0);
  tw.Step();
  EXPECT_EQ(Runs(), 1);
  tw.Step(5);
  EXPECT_EQ(Runs(), 1);
}

TEST_F(Moments, OnEnableRunsAtEveryEnable) {
  auto* ex = Make(ExecuteMoment::OnEnable);
  // The first run comes from activating the object inside Make, before any frame is stepped.
  EXPECT_EQ(Runs(), 1);
  tw.Step(3);
  EXPECT_EQ(Runs(), 1);
  ex->setEnabled(false);
  ex->setEnabled(true);
  EXPECT_EQ(Runs(), 2);
}

TEST_F(Moments, OnCalledRunsOnlyWhenCalled) {
  auto* ex = Make(ExecuteMoment::OnCalled);
  tw.Step(30);
  EXPECT_EQ(Runs(), 0);
  ex->Execute();
  EXPECT_EQ(Runs(), 1);
  // By name too, for buttons and other authored events.
  EXPECT_TRUE(ex->sceneObject()->SendMessage("Execute"));
  EXPECT_EQ(Runs(), 2);
}

TEST_F(Moments, AfterTimeRunsOnceTheDelayAfterTheFirstFrame) {
  Make(ExecuteMoment::AfterTime, [](Executor& e) { e.timeValue = 0.5f; });
  tw.Step(5);  // 0.4 s after the first frame
  EXPECT_EQ(Runs(), 0);
  // The sixth step is 0.5 s after the first, which is when the delay ends.
  tw.Step();
  EXPECT_EQ(Runs(), 1);
  tw.Step(20);
  EXPECT_EQ(Runs(), 1);
}

TEST_F(Moments, OnUpdateRunsEveryFrameOnceTheFirstDelayHasPassed) {
  Make(ExecuteMoment::OnUpdate, [](Executor& e) { e.timeValue = 0.3f; });
  tw.Step(3);  // frames at 0.1, 0.2, 0.3 schedule runs for 0.4, 0.5, 0.6
  EXPECT_EQ(Runs(), 0);
  tw.Step();
  EXPECT_EQ(Runs(), 1);
  tw.Step(5);
  // One run from the fourth frame plus one for each of the five that follow.
  EXPECT_EQ(Runs(), 6);
}

TEST_F(Moments, OnUpdateWithDestroyOnFinishedRunsOnceAndRemovesTheComponent) {
  auto* ex = Make(ExecuteMoment::OnUpdate, [](Executor& e) {
    e.timeValue = 0.3f;
    e.destroyOnFinished = true;
  });
  // Kept aside because the Executor is gone after its run, and ex must not be used then.
  platform::SceneObject* o = ex->sceneObject();
  tw.Step(4);
  EXPECT_EQ(Runs(), 1);
  tw.Step(10);
  // The frames at 0.2 and 0.3 s came before the first run and would have led to runs of their own;
  // removing the component cancels them.
  EXPECT_EQ(Runs(), 1);
  EXPECT_EQ(o->GetComponent<Executor>(), nullptr);
  EXPECT_TRUE(o->isAlive());
}

TEST_F(Moments, ARunDestroysTheExecutorOnlyWhenAsked) {
  auto* kept = Make(ExecuteMoment::OnCalled);
  kept->Execute();
  // A step is given so that a removal put off to the end of the frame would show.
  tw.Step();
  EXPECT_NE(kept->sceneObject()->GetComponent<Executor>(), nullptr);
  auto* gone = Make(ExecuteMoment::OnStarted, [](Executor& e) { e.destroyOnFinished = true; });
  platform::SceneObject* o = gone->sceneObject();
  tw.Step();
  EXPECT_EQ(o->GetComponent<Executor>(), nullptr);
}

struct TypeCase {
  ExecuteType type;
  const char* ran;
};

TEST_F(Moments, TheTypeChoosesComponentsEventsOrBothComponentsFirst) {
  const TypeCase cases[] = {
      {ExecuteType::Components, "component:A component:C"},
      {ExecuteType::Events, "ping:Lamp"},
      {ExecuteType::Both, "component:A component:C ping:Lamp"},
  };
  // The three names show in the journal which actions ran and in what order.
  auto* a = tw.Create("A")->AddComponent<NoteAction>();
  auto* b = tw.Create("B")->AddComponent<NoteAction>();
  auto* c = tw.Create("C")->AddComponent<NoteAction>();
  auto* ex = Make(ExecuteMoment::OnCalled, [&](Executor& e) {
    // The list holds a null from the start and gains a destroyed entry when B goes, so both kinds
    // of gap are met. C comes after them and proves that the loop carries on.
    e.components = {a, b, nullptr, c};
  });
  tw->DestroyImmediate(b->sceneObject());  // a destroyed entry is skipped, the others still run
  for (const auto& tc : cases) {
    SCOPED_TRACE(static_cast<int>(tc.type));
    Journal().clear();
    ex->type = tc.type;
    ex->Execute();
    EXPECT_EQ(Joined(), tc.ran);
  }
}

struct TagCase {
  const char* colliderTag;
  const char* otherTag;
  bool passes;
};

// An empty collider tag is no wildcard: it lets "Untagged" through but stops "Enemy". For the
// other object, an empty tag counts the same as "Untagged" and passes a zone set to "Player".
TEST_F(Moments, CompareTagsLetsUntaggedObjectsThrough) {
  const TagCase cases[] = {
      {"Player", "Player", true},  {"Player", "Enemy", false}, {"Player", "Untagged", true},
      {"Player", "", true},        {"", "Enemy", false},       {"", "Untagged", true},
  };
  auto* ex = Make(ExecuteMoment::OnCalled);
  for (const auto& c : cases) {
    ex->colliderTag = c.colliderTag;
    EXPECT_EQ(ex->CompareTags(c.otherTag), c.passes) << c.colliderTag << " / " << c.otherTag;
  }
}

// One physics step per frame; a static trigger zone with an Executor, and bodies that glide
// through it along +X.
class Contacts : public ActionsTest {
 protected:
  Contacts() : ActionsTest(0.02f) { platform::RegisterPhysicsTypes(); }
  // Built like Make, inactive until the collider and the Executor are both set. With trigger false
  // the box is solid, so the contact arrives as a collision. Each call makes a new Lamp, and the
  // caller has to destroy it with the zone.
  Executor* Zone(ExecuteMoment moment, ColliderMoment phase, const std::string& tag, bool trigger = true) {
    lamp = tw.Create("Lamp")->AddComponent<Lamp>();
    auto* o = tw.Create("Zone");
    o->SetActive(false);
    auto* box = o->AddComponent<platform::BoxCollider>();
    box->setSize({2, 2, 2});
    box->setIsTrigger(trigger);
    auto* ex = o->AddComponent<Executor>();
    ex->moment = moment;
    ex->colliderMoment = phase;
    ex->colliderTag = tag;
    ex->action.calls.push_back({lamp->sceneObject(), "Ping", {}});
    o->SetActive(true);
    return ex;
  }
  // Starts at x = -3 and moves at 5 units a second without gravity, so its path stays on the X
  // axis. In the 2 s of a case it can travel 10 units, to about x = 7. The sphere touches a box
  // reaching from -1 to 1 while its centre is between -1.25 and 1.25, which is 0.5 s or about 25
  // steps.
  platform::RigidBody* Glider(const std::string& name, const std::string& tag) {
    auto* o = tw.Create(name);
    o->setTag(tag);
    o->transform()->setPosition({-3, 0, 0});
    auto* rb = o->AddComponent<platform::RigidBody>();
    rb->setUseGravity(false);
    o->AddComponent<platform::SphereCollider>()->setRadius(0.25f);
    rb->setVelocity({5, 0, 0});
    return rb;
  }
  int Runs() const {
    int n = 0;
    for (auto& e : Journal()) n += e == "ping:Lamp";
    return n;
  }
  Lamp* lamp = nullptr;
};

struct ContactCase {
  const char* name;
  ExecuteMoment moment;
  ColliderMoment phase;
  const char* colliderTag;
  const char* bodyTag;
  bool trigger;
  int runs;  // -1: more than five (once per step inside)
};

TEST_F(Contacts, TheActionRunsOnTheChosenPhaseForTagsThatPass) {
  const ContactCase cases[] = {
      {"an untagged body entering a tagged trigger", ExecuteMoment::Trigger, ColliderMoment::Enter, "Player",
       "Untagged", true, 1},
      {"the tagged body entering", ExecuteMoment::Trigger, ColliderMoment::Enter, "Player", "Player", true, 1},
      {"another tag entering", ExecuteMoment::Trigger, ColliderMoment::Enter, "Player", "Enemy", true, 0},
      {"staying runs every step inside", ExecuteMoment::Trigger, ColliderMoment::Stay, "Player", "Player", true,
       -1},
      {"leaving", ExecuteMoment::Trigger, ColliderMoment::Exit, "", "Untagged", true, 1},
      {"a collision moment ignores triggers", ExecuteMoment::Collision, ColliderMoment::Enter, "", "Untagged",
       true, 0},
      {"a trigger moment ignores collisions", ExecuteMoment::Trigger, ColliderMoment::Enter, "", "Untagged", false,
       0},
      {"a collision with a solid zone", ExecuteMoment::Collision, ColliderMoment::Enter, "Player", "Player", false,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Journal().clear();
    Executor* ex = Zone(c.moment, c.phase, c.colliderTag, c.trigger);
    platform::RigidBody* body = Glider("Body", c.bodyTag);
    tw.StepSeconds(2);
    // Stay runs are only bounded from below, because the exact number depends on which step first
    // finds the overlap.
    if (c.runs < 0)
      EXPECT_GT(Runs(), 5);
    else
      EXPECT_EQ(Runs(), c.runs);
    // All three objects go before the next case; a zone or body left behind could cause contacts
    // that the next count would include.
    tw->DestroyImmediate(ex->sceneObject());
    tw->DestroyImmediate(body->sceneObject());
    tw->DestroyImmediate(lamp->sceneObject());
  }
}

}  // namespace
