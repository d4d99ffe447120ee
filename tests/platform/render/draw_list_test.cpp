/*
 * Checks what is gathered into a draw list before anything is drawn: the order of registered
 * providers, the grouping of particles, the choice of scene renderers and the lifetime of debug
 * lines. Tests set up providers, objects or lines, call CollectDrawList, and inspect the plain
 * data that comes out, so no graphics context is needed. Providers and debug lines are registered
 * globally rather than in the world, which is why the fixture clears them after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/camera.h"
#include "platform/render/debug_draw.h"
#include "platform/render/draw_list.h"
#include "platform/render/renderer.h"
#include "tests/testkit/test_world.h"

using namespace platform;

namespace {

class DrawListTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // A null function removes the provider of that name. A test that registers under another name
    // has to add it here, or its provider stays on for later tests.
    for (const char* n : {"a", "b", "c"}) SetDrawListProvider(n, 0, nullptr);
    DebugDraw::Clear();
  }
  SceneObject* Box(const std::string& name, const Vec3& at) {
    auto* o = tw.Create(name);
    o->AddComponent<MeshFilter>()->_shape = PrimitiveShape::Box;
    o->AddComponent<MeshRenderer>();
    o->transform()->setPosition(at);
    return o;
  }
  testkit::TestWorld tw;
  DrawList list;
};

TEST_F(DrawListTest, ProvidersRunByOrderThenNameAndAreReplacedOrRemovedByName) {
  std::string calls;
  // The inner lambda copies the letter but refers to the test's local string, so these providers
  // must not run once the test body has ended.
  auto note = [&calls](char c) { return [&calls, c](World&, const Camera*, DrawList&) { calls += c; }; };
  SetDrawListProvider("b", draw_order::kUI, note('b'));
  SetDrawListProvider("c", draw_order::kPrepare, note('c'));
  SetDrawListProvider("a", draw_order::kUI, note('a'));
  CollectDrawList(tw.world(), nullptr, list);
  // Registered as b, c, a: c comes first by its lower order, then a and b share an order and go by
  // name.
  EXPECT_EQ(calls, "cab");

  calls.clear();
  SetDrawListProvider("c", draw_order::kDebug + 1, note('C'));  // same name: replaced, moved
  SetDrawListProvider("a", 0, nullptr);                          // removed
  CollectDrawList(tw.world(), nullptr, list);
  EXPECT_EQ(calls, "bC");
}

TEST_F(DrawListTest, EachCollectionStartsEmpty) {
  SetDrawListProvider("a", 0, [](World&, const Camera*, DrawList& out) { out.ParticlesOf(nullptr).particles.push_back({}); });
  CollectDrawList(tw.world(), nullptr, list);
  CollectDrawList(tw.world(), nullptr, list);
  ASSERT_EQ(list.particles.size(), 1u);
  // A list that was not emptied would still hold one batch, since both particles go under the null
  // sprite, but that batch would have two particles.
  EXPECT_EQ(list.particles[0].particles.size(), 1u);
}

TEST_F(DrawListTest, ParticleBatchesKeepTheOrderTheirPicturesFirstAppearIn) {
  Sprite ring(SpriteShape::Ring, 8), dot(SpriteShape::Circle, 8);
  list.ParticlesOf(&ring).particles.push_back({});
  list.ParticlesOf(nullptr).particles.push_back({});
  list.ParticlesOf(&dot).particles.push_back({});
  list.ParticlesOf(&ring).particles.push_back({});
  // Four particles make three batches: the second ring particle joins the first batch instead of
  // opening a new one, and the null sprite has a batch of its own.
  ASSERT_EQ(list.particles.size(), 3u);
  EXPECT_EQ(list.particles[0].sprite, &ring);
  EXPECT_EQ(list.particles[0].particles.size(), 2u);
  EXPECT_EQ(list.particles[1].sprite, nullptr);
  EXPECT_EQ(list.particles[2].sprite, &dot);
}

TEST_F(DrawListTest, TheSceneGivesItsEnabledVisibleRenderersWithWhatThePassesNeed) {
  auto* lit = Box("Lit", {1, 2, 3});
  auto* faded = Box("Faded", {0, 0, 0});
  MaterialPropertyBlock half;
  half.SetColor(kBaseColor, Color(1, 0, 0, 0.5f));
  faded->GetComponent<MeshRenderer>()->SetPropertyBlock(half);
  auto* hidden = Box("Hidden", {0, 0, 0});
  MaterialPropertyBlock clear;
  // Zero alpha drops the renderer from the list altogether, while the 0.5 above keeps it and marks
  // it transparent.
  clear.SetColor(kBaseColor, Color(1, 0, 0, 0));
  hidden->GetComponent<MeshRenderer>()->SetPropertyBlock(clear);
  Box("Off", {0, 0, 0})->GetComponent<MeshRenderer>()->setEnabled(false);
  lit->GetComponent<MeshRenderer>()->_castShadows = false;
  auto* ground = tw.Create("Marking")->AddComponent<SpriteRenderer>();
  ground->_sortingOrder = 2;
  ground->_size = {3, 4};

  CollectDrawList(tw.world(), nullptr, list);
  // Four boxes were made, but Hidden and Off are left out, so Lit is at 0 and Faded at 1.
  ASSERT_EQ(list.meshes.size(), 2u);
  const MeshDraw& a = list.meshes[0];
  EXPECT_EQ(a.meshId, lit->GetComponent<MeshFilter>()->sharedMesh()->instanceId());
  EXPECT_EQ(a.objectId, lit->GetComponent<MeshRenderer>()->instanceId());
  EXPECT_FALSE(a.transparent);
  EXPECT_FALSE(a.castShadows);
  // GLM matrices are stored by column, and column 3 holds the translation.
  EXPECT_EQ(Vec3(a.model[3]), Vec3(1, 2, 3));
  EXPECT_NEAR(a.box.center.y, 2.f, 1e-5f);
  EXPECT_TRUE(list.meshes[1].transparent);
  EXPECT_EQ(list.meshes[1].color, Color(1, 0, 0, 0.5f));
  ASSERT_EQ(list.sprites.size(), 1u);
  EXPECT_EQ(list.sprites[0].sortingOrder, 2);
  EXPECT_EQ(list.sprites[0].size, Vec2(3, 4));
}

// Lines asked for in a frame stay for that frame only, whether or not it is drawn.
TEST_F(DrawListTest, DebugLinesHoldOneFrameEvenWhenNothingDraws) {
  if (!DebugDraw::enabled()) GTEST_SKIP() << "debug lines are off in this build";
  struct Prober : Component {
    void Update() override { DebugDraw::Line(Vec3(0), Vec3(1, 0, 0), Vec4(1)); }
  };
  tw.Create("Probe")->AddComponent<Prober>();
  // Each step asks for one line, so lines piling up without a draw would number 50 here instead of
  // 1.
  for (int i = 0; i < 50; ++i) tw.Step();
  EXPECT_EQ(DebugDraw::FrameLines().size(), 1u);
  CollectDrawList(tw.world(), nullptr, list);
  EXPECT_EQ(list.lines.size(), 1u);

  tw->FindByName("Probe")->GetComponent<Prober>()->setEnabled(false);
  // A step has to pass after the component is disabled, because the line from the previous frame
  // is dropped only when a new frame begins.
  tw.Step();
  EXPECT_TRUE(DebugDraw::FrameLines().empty());
  CollectDrawList(tw.world(), nullptr, list);
  EXPECT_TRUE(list.lines.empty());
}

TEST_F(DrawListTest, NoDebugLinesAreKeptWhileTheLayerIsOff) {
  // The switch is global, so its earlier state is put back once the list has been collected.
  const bool was = DebugDraw::enabled();
  DebugDraw::setEnabled(false);
  DebugDraw::Line(Vec3(0), Vec3(1), Vec4(1));
  CollectDrawList(tw.world(), nullptr, list);
  DebugDraw::setEnabled(was);
  EXPECT_TRUE(list.lines.empty());
}

}  // namespace
