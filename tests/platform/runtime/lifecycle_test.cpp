/*
 * Pins down the order and timing of component callbacks, from Awake to OnDestroy, as objects are
 * activated, disabled, destroyed or unloaded. Most tests attach a Recorder, step the world frame
 * by frame and compare the journal with the expected sequence. Destruction depends on where it is
 * requested: outside a frame it happens at once, while inside one it waits for the frame's end.
 * The last tests let callbacks destroy objects while activation or unloading is still under way.
 */
#include <gtest/gtest.h>

#include "tests/platform/runtime/recorder.h"
#include "tests/testkit/test_world.h"

using namespace platform;
using testkit::TestWorld;

namespace {
// Keeps the lines that begin with the prefix, in their original order; rfind with position 0 can
// match only at the start of the line.
std::vector<std::string> Only(const Journal& j, const std::string& prefix) {
  std::vector<std::string> out;
  for (auto& l : j.lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}
}  // namespace

TEST(Lifecycle, RunsInTheDesignedOrder) {
  Journal j;
  TestWorld w(0.02f);  // one physics step per frame
  SceneObject* o = w.Create("A");
  AddRecorder(o, j, "a");
  EXPECT_EQ(j.lines, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  w.Step();
  // The physics step comes before Update within a frame, and Start comes before both.
  EXPECT_EQ(j.lines, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.FixedUpdate", "a.Update",
                                               "a.LateUpdate"}));
  j.Clear();
  w->Destroy(o);  // outside a frame: at once
  EXPECT_EQ(j.lines, (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}));
}

TEST(Lifecycle, AComponentAddedDuringAFrameStartsOnTheNextFrame) {
  Journal j;
  TestWorld w(0.02f);
  struct Adder : Component {
    Journal* j = nullptr;
    bool done = false;
    void Update() override {
      if (done) return;
      done = true;
      auto* r = sceneObject()->AddComponent<Recorder>();
      // Awake and OnEnable already ran inside AddComponent while the journal was still null, so
      // they leave no line. Anything recorded in this frame would therefore be a Start or an
      // update that came too early.
      r->journal = j;
      r->id = "late";
    }
  };
  SceneObject* o = w.Create("A");
  o->AddComponent<Adder>()->j = &j;
  w.Step();
  EXPECT_TRUE(Only(j, "late.").empty()) << "journal is wired after Awake; nothing else may run this frame";
  w.Step();
  EXPECT_EQ(Only(j, "late."), (std::vector<std::string>{"late.Start", "late.FixedUpdate", "late.Update",
                                                        "late.LateUpdate"}));
}

TEST(Lifecycle, DeactivationDisablesTheSubtreeAndReactivationEnablesWithoutASecondAwake) {
  Journal j;
  TestWorld w;
  SceneObject* parent = w.Create("P");
  SceneObject* child = w.Create("C", parent->transform());
  AddRecorder(parent, j, "p");
  AddRecorder(child, j, "c");
  w.Step();
  j.Clear();
  parent->SetActive(false);
  EXPECT_TRUE(j.Has("p.OnDisable"));
  EXPECT_TRUE(j.Has("c.OnDisable"));
  EXPECT_FALSE(child->activeInHierarchy());
  // The child's own flag is untouched by its parent; only the combined state in the hierarchy
  // changes. That is why reactivating the parent brings the child back.
  EXPECT_TRUE(child->activeSelf());
  w.Step();
  EXPECT_FALSE(j.Has("p.Update")) << "inactive objects get no frames";
  j.Clear();
  parent->SetActive(true);
  // The parent is enabled before its child, and neither is awakened again.
  EXPECT_EQ(j.lines, (std::vector<std::string>{"p.OnEnable", "c.OnEnable"}));
  w.Step();
  EXPECT_EQ(j.Count("p.Start"), 0) << "Start runs once in a life";
  EXPECT_TRUE(j.Has("c.Update"));
}

TEST(Lifecycle, AwakeWaitsUntilTheObjectIsFirstActive) {
  Journal j;
  TestWorld w;
  SceneObject* o = w.Create("A");
  o->SetActive(false);
  auto* r = o->AddComponent<Recorder>();
  r->journal = &j;
  w.Step();
  EXPECT_TRUE(j.lines.empty());
  o->SetActive(true);
  EXPECT_EQ(j.lines, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
}

TEST(Lifecycle, DisabledComponentIsAwakeButNotStartedOrUpdated) {
  Journal j;
  TestWorld w;
  SceneObject* o = w.Create("A");
  o->SetActive(false);
  auto* r = o->AddComponent<Recorder>();
  r->journal = &j;
  // Disabling before the object is first activated separates the two conditions: Awake needs only
  // an active object, while OnEnable and Start also need an enabled component.
  r->setEnabled(false);
  o->SetActive(true);
  w.Step(2);
  EXPECT_EQ(j.lines, (std::vector<std::string>{"r.Awake"}));
  r->setEnabled(true);
  w.Step();
  // Index 0 still holds the earlier Awake, since the journal was not cleared.
  EXPECT_EQ(j.lines[1], "r.OnEnable");
  EXPECT_EQ(j.lines[2], "r.Start");
  EXPECT_TRUE(j.Has("r.Update"));
}

TEST(Lifecycle, DestroyInsideAFrameIsDeferredToItsEnd) {
  Journal j;
  TestWorld w;
  struct Killer : Component {
    Ref<SceneObject> target;
    void Update() override {
      // The Ref tests false once its target is gone, so frames after the kill would do nothing.
      if (target) world()->Destroy(target.get());
    }
  };
  SceneObject* victim = w.Create("Victim");
  AddRecorder(victim, j, "v");
  Ref<SceneObject> ref(victim);
  SceneObject* k = w.Create("Killer");
  k->AddComponent<Killer>()->target = ref;
  w.Step();
  EXPECT_FALSE(ref) << "gone after the frame";
  // LateUpdate runs after every Update, so this line shows that the victim outlived the Destroy
  // call made during Update.
  EXPECT_TRUE(j.Has("v.LateUpdate")) << "the victim still finished its frame";
  EXPECT_TRUE(j.Has("v.OnDestroy"));
  EXPECT_EQ(w->FindByName("Victim"), nullptr);
}

TEST(Lifecycle, DestroyingAComponentKeepsItsObject) {
  Journal j;
  TestWorld w;
  SceneObject* o = w.Create("A");
  Recorder* r = AddRecorder(o, j, "r");
  Ref<Recorder> ref(r);
  w->Destroy(r);
  EXPECT_FALSE(ref);
  EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
  EXPECT_TRUE(IsAlive(o));
  EXPECT_TRUE(j.Has("r.OnDestroy"));
}

TEST(Lifecycle, DelayedDestroyWaitsItsGameTime) {
  TestWorld w(0.1f);
  SceneObject* o = w.Create("A");
  Ref<SceneObject> ref(o);
  w->Destroy(o, 0.35f);
  // Three frames of 0.1 s give 0.3 s, short of 0.35 s; the fourth gives 0.4 s and the object goes.
  w.Step(3);
  EXPECT_TRUE(ref);
  w.Step(1);
  EXPECT_FALSE(ref);
}

TEST(Lifecycle, AnExceptionIsLoggedWithTypeAndOperationAndTheLoopGoesOn) {
  TestWorld w;
  struct Faulty : Component {
    void Update() override { throw ArgumentNullException("boom"); }
  };
  struct Counter : Component {
    int n = 0;
    void Update() override { ++n; }
  };
  w.Create("Bad")->AddComponent<Faulty>();
  auto* c = w.Create("Good")->AddComponent<Counter>();
  w.Step(3);
  EXPECT_EQ(c->n, 3);
  // One error for each of the three frames: a component that throws is not switched off, and it is
  // called again in the next frame.
  EXPECT_EQ(w.log().Count(LogLevel::Error), 3);
  EXPECT_TRUE(w.log().Contains("Faulty.Update: ArgumentNullException: boom", LogLevel::Error));
}

TEST(Lifecycle, FindsComponentsOnParentsChildrenAndInTheScene) {
  TestWorld w;
  struct Marker : Component {};
  SceneObject* root = w.Create("Root");
  SceneObject* mid = w.Create("Mid", root->transform());
  SceneObject* leaf = w.Create("Leaf", mid->transform());
  auto* m = mid->AddComponent<Marker>();
  EXPECT_EQ(leaf->GetComponentInParent<Marker>(), m);
  EXPECT_EQ(root->GetComponentInChildren<Marker>(), m);
  EXPECT_EQ(w->FindFirst<Marker>(), m);
  mid->SetActive(false);
  EXPECT_EQ(w->FindFirst<Marker>(), nullptr) << "only active objects are found";
  // Passing true includes inactive objects, which the searches otherwise skip.
  EXPECT_EQ(root->GetComponentInChildren<Marker>(true), m);
  EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 0u);
}

TEST(Lifecycle, TimeScaleZeroStopsPhysicsStepsButNotFrames) {
  Journal j;
  TestWorld w(0.02f);
  AddRecorder(w.Create("A"), j, "a");
  Time::setTimeScale(0);
  w.Step(5);
  EXPECT_EQ(j.Count("a.FixedUpdate"), 0);
  // Update still runs once per frame at scale zero; only the physics steps depend on game time
  // passing.
  EXPECT_EQ(j.Count("a.Update"), 5);
  Time::setTimeScale(1);
  w.Step(5);
  EXPECT_EQ(j.Count("a.FixedUpdate"), 5);
}

TEST(Lifecycle, PhysicsStepsFollowTheAccumulator) {
  struct Case {
    float frame;
    int frames;
    int steps;
  };
  // The expected steps are the total time divided by the 0.02 s physics step. Ten frames of 0.01 s
  // make 0.1 s and so 5 steps; four of 0.05 s make 0.2 s and so 10, which works out at 2.5 per
  // frame and needs the remainder carried over; sixty of 1/60 s make 1 s and so 50.
  const Case cases[] = {{0.02f, 10, 10}, {0.01f, 10, 5}, {0.05f, 4, 10}, {1.f / 60.f, 60, 50}};
  for (const auto& c : cases) {
    Journal j;
    TestWorld w(c.frame);
    AddRecorder(w.Create("A"), j, "a");
    w.Step(c.frames);
    EXPECT_EQ(j.Count("a.FixedUpdate"), c.steps) << "frame " << c.frame;
  }
}

namespace {
// Destroys its own object from the named callback.
struct SelfDestroyer : Component {
  std::string when;
  // Points to a counter in the test, which outlives this component. It must be set before the
  // object can be destroyed, because OnDestroy writes through it unchecked.
  int* destroyed = nullptr;
  void Awake() override { Maybe("Awake"); }
  void OnEnable() override { Maybe("OnEnable"); }
  void Start() override { Maybe("Start"); }
  void OnDestroy() override { ++*destroyed; }
  void Maybe(const char* now) {
    if (when == now) world()->Destroy(sceneObject());
  }
};
}  // namespace

TEST(Lifecycle, AnObjectMayDestroyItselfFromAnyCallbackOutsideAFrame) {
  for (const char* when : {"Awake", "OnEnable", "Start"}) {
    SCOPED_TRACE(when);
    int destroyed = 0;
    TestWorld w;
    SceneObject* o = w.Create("Self");
    Ref<SceneObject> ref(o);
    // Held inactive until both fields are set; otherwise Awake and OnEnable would run with an
    // empty name and match nothing.
    o->SetActive(false);
    auto* d = o->AddComponent<SelfDestroyer>();
    d->when = when;
    d->destroyed = &destroyed;
    o->SetActive(true);  // Awake and OnEnable run here, outside a frame
    w.Step();            // Start runs here
    EXPECT_FALSE(ref);
    // Exactly one OnDestroy, even when the request comes from inside the activation that SetActive
    // is still carrying out.
    EXPECT_EQ(destroyed, 1);
  }
}

TEST(Lifecycle, OnDestroyMayDestroyAnotherRootWhileTheSceneUnloads) {
  struct Chain : Component {
    Ref<SceneObject> other;
    void OnDestroy() override {
      if (other) world()->Destroy(other.get());
    }
  };
  TestWorld w;
  SceneObject* a = w.Create("A");
  SceneObject* b = w.Create("B");
  // The two roots point at each other, so whichever is unloaded first asks for the destruction of
  // the other while the scene is already being taken down. Unloading has to cope with this cycle
  // and leave no object behind.
  a->AddComponent<Chain>()->other = Ref<SceneObject>(b);
  b->AddComponent<Chain>()->other = Ref<SceneObject>(a);
  w->CreateScene("Next");  // unloads both
  EXPECT_EQ(w->FindByName("A"), nullptr);
  EXPECT_EQ(w->objectCount(), 0u);
}
