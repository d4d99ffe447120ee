/*
 * Checks what Instantiate makes from a live object and from a template: a separate hierarchy, its
 * pose under the new parent, and the callbacks its components get. Recorder components write those
 * callbacks into a Journal owned by the test. A copied Recorder reports to the same journal under
 * the same id, so the journal has to be empty before the copy is made.
 */
#include <gtest/gtest.h>

#include "tests/platform/runtime/recorder.h"
#include "tests/testkit/test_world.h"

using namespace platform;
using testkit::TestWorld;

namespace {
struct Linker : Component {
  Ref<Transform> target;
  Ref<SceneObject> outside;
  int value = 0;
};
}  // namespace

TEST(Copy, ACopyIsAliveWithItsOwnObjectsAndPose) {
  Journal j;
  TestWorld w;
  SceneObject* original = w.Create("Crate");
  SceneObject* lid = w.Create("Lid", original->transform());
  lid->transform()->setLocalPosition({0, 1, 0});
  AddRecorder(original, j, "orig");
  Transform* holder = w.Create("Holder")->transform();
  holder->setPosition({5, 0, 0});
  holder->setEulerAngles({0, 90, 0});
  // Drops the original's own Awake and OnEnable, so the two lines expected below can only come
  // from the copy.
  j.Clear();

  SceneObject* copy = w->Instantiate(*original, holder);
  EXPECT_EQ(copy->name(), "Crate");
  EXPECT_NE(copy, original);
  EXPECT_EQ(copy->transform()->parent(), holder);
  EXPECT_EQ(copy->transform()->childCount(), 1u);
  EXPECT_NE(copy->transform()->GetChild(0), lid->transform());
  // Local pose kept relative to the new parent.
  EXPECT_NEAR(glm::length(copy->transform()->localPosition()), 0.f, 1e-5f);
  // The holder is at height 0 and turns only about y, so the lid's local height of 1 is also its
  // world height.
  EXPECT_NEAR(copy->transform()->GetChild(0)->position().y, 1.f, 1e-5f);
  EXPECT_NEAR(copy->transform()->position().x, 5.f, 1e-5f);
  EXPECT_EQ(j.lines, (std::vector<std::string>{"orig.Awake", "orig.OnEnable"})) << "the copy's recorder woke";
  EXPECT_NE(copy->GetComponent<Recorder>(), original->GetComponent<Recorder>());
}

TEST(Copy, ATemplateGetsNoCallbacksAndCopiesStartLikeNewObjects) {
  Journal j;
  TestWorld w;
  auto tmpl = w->CreateTemplateObject("Template");
  auto* r = tmpl->AddComponent<Recorder>();
  // The journal can be set after AddComponent here because a template's recorder gets no Awake
  // that would be missed.
  r->journal = &j;
  r->id = "t";
  EXPECT_TRUE(j.lines.empty());
  SceneObject* a = w->Instantiate(*tmpl);
  EXPECT_EQ(j.lines, (std::vector<std::string>{"t.Awake", "t.OnEnable"}));
  w.Step();
  EXPECT_TRUE(j.Has("t.Start"));
  EXPECT_TRUE(a->scene() != nullptr);
}

TEST(Copy, PlacedCopyKeepsTheGivenWorldPose) {
  TestWorld w;
  auto tmpl = w->CreateTemplateObject("T");
  Transform* parent = w.Create("P")->transform();
  parent->setPosition({1, 1, 1});
  SceneObject* c = w->Instantiate(*tmpl, Vec3(3, 0, 0), EulerToQuat({0, 90, 0}), parent);
  // Had the pose been taken as local to the parent at (1, 1, 1), y would be 1 instead of 0.
  EXPECT_NEAR(c->transform()->position().x, 3.f, 1e-5f);
  EXPECT_NEAR(c->transform()->position().y, 0.f, 1e-5f);
  EXPECT_NEAR(c->transform()->forward().x, 1.f, 1e-5f);
  EXPECT_EQ(c->transform()->parent(), parent);
}

TEST(Copy, InactiveTemplateCopiesStayInactive) {
  Journal j;
  TestWorld w;
  auto tmpl = w->CreateTemplateObject("T");
  tmpl->SetActive(false);
  auto* r = tmpl->AddComponent<Recorder>();
  r->journal = &j;
  SceneObject* c = w->Instantiate(*tmpl);
  EXPECT_FALSE(c->activeSelf());
  EXPECT_TRUE(j.lines.empty());
  c->SetActive(true);
  // Awake was held back, not lost: the copy's first activation delivers it.
  EXPECT_TRUE(j.Has("r.Awake"));
}
