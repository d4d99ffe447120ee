#include <gtest/gtest.h>

#include "platform/render/draw_list.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/rope/render/render_link.h"
#include "tests/platform/rope/rope_fixture.h"

using namespace platform;
using namespace ropetest;

namespace {

class RopeOnRenderer : public RopeFixture {
 protected:
  void SetUp() override {
    RopeFixture::SetUp();
    LinkRopeToRenderer();
  }
  void TearDown() override {
    RopeFixture::TearDown();
    RopeMeshRenderer::SetMeshSink(nullptr);
  }
  // What a drawn frame does before the renderer reads the list.
  void CollectFrame() {
    DrawList list;
    CollectDrawList(tw->world(), nullptr, list);
  }
};

TEST_F(RopeOnRenderer, TubeIsDrawnByAMeshRendererThatFollowsTheSwitch) {
  Lay(Vec3(0, 2, 0), Vec3(3, 2, 0));
  for (int p : rope->ParticlesInOrder()) solver->colors()[static_cast<size_t>(p)] = Color(0, 1, 1, 1);
  tw->Step(2);
  CollectFrame();
  auto* filter = ropeObject->GetComponent<MeshFilter>();
  auto* drawer = ropeObject->GetComponent<MeshRenderer>();
  ASSERT_NE(filter, nullptr);
  ASSERT_NE(drawer, nullptr);
  ASSERT_NE(filter->mesh(), nullptr);
  EXPECT_EQ(filter->mesh()->vertexCount(), renderer->mesh().vertices.size());
  EXPECT_EQ(filter->mesh()->triangles().size(), renderer->mesh().indices.size());
  EXPECT_TRUE(filter->mesh()->closed()) << "capped at both ends, the tube casts from its faces towards the light";
  EXPECT_TRUE(drawer->enabled());
  // The colour rides on the vertices; the drawer only multiplies by white.
  EXPECT_EQ(drawer->drawColor(), Color(1, 1, 1, 1));
  ASSERT_EQ(filter->mesh()->colors().size(), filter->mesh()->vertexCount());
  for (const Color& c : filter->mesh()->colors()) EXPECT_EQ(c, Color(0, 1, 1, 1));
  // The mesh follows the falling rope.
  const float top = filter->mesh()->bounds().max().y;
  tw->Step(10);
  CollectFrame();
  EXPECT_LT(filter->mesh()->bounds().max().y, top);

  renderer->setEnabled(false);
  EXPECT_FALSE(drawer->enabled());
  renderer->setEnabled(true);
  tw->Step();
  CollectFrame();
  EXPECT_TRUE(drawer->enabled());
}

TEST_F(RopeOnRenderer, FramesThatAreNotDrawnBuildNoTube) {
  Lay(Vec3(0, 2, 0), Vec3(3, 2, 0));
  tw->Step(5);
  EXPECT_EQ(ropeObject->GetComponent<MeshFilter>(), nullptr);
  EXPECT_EQ(ropeObject->GetComponent<MeshRenderer>(), nullptr);
  CollectFrame();
  auto* filter = ropeObject->GetComponent<MeshFilter>();
  ASSERT_NE(filter, nullptr);
  const uint64_t version = filter->sharedMesh()->version();
  // A second drawn frame without a step in between hands nothing new over.
  CollectFrame();
  EXPECT_EQ(filter->sharedMesh()->version(), version);
  tw->Step();
  CollectFrame();
  EXPECT_NE(filter->sharedMesh()->version(), version);
}

TEST_F(RopeOnRenderer, EachRingKeepsItsParticlesColourAndTheMeanOpacityDecidesBlending) {
  Lay(Vec3(0, 2, 0), Vec3(3, 2, 0));
  const auto order = rope->ParticlesInOrder();
  for (size_t i = 0; i < order.size(); ++i)
    solver->colors()[static_cast<size_t>(order[i])] = i < order.size() / 2 ? Color(1, 0, 0, 1) : Color(0, 0, 1, 0.5f);
  tw->Step();
  CollectFrame();
  Mesh* mesh = ropeObject->GetComponent<MeshFilter>()->mesh();
  const auto& colors = mesh->colors();
  ASSERT_EQ(colors.size(), mesh->vertexCount());
  // The first ring is red, the last blue, and the vertex colours are opaque.
  EXPECT_GT(colors.front().r, 0.9f);
  EXPECT_LT(colors.front().b, 0.1f);
  EXPECT_GT(colors.back().b, 0.9f);
  EXPECT_LT(colors.back().r, 0.1f);
  for (const Color& c : colors) EXPECT_EQ(c.a, 1.f);
  auto* drawer = ropeObject->GetComponent<MeshRenderer>();
  EXPECT_GT(drawer->drawColor().a, 0.5f);
  EXPECT_LT(drawer->drawColor().a, 1.f);
  EXPECT_TRUE(drawer->drawTransparent());
}

}  // namespace
