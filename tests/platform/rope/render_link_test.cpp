/*
 * Steps a world in which LinkRopeToRenderer has connected the rope to the renderer, then checks
 * that the rope's object holds a mesh filter and mesh renderer whose geometry, colour and on/off
 * state follow the RopeMeshRenderer.
 */
#include <gtest/gtest.h>

#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/rope/render_link.h"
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
    // The world is destroyed while the sink is still set. The sink is static, so leaving it set
    // would carry it into later tests.
    RopeFixture::TearDown();
    RopeMeshRenderer::SetMeshSink(nullptr);
  }
};

TEST_F(RopeOnRenderer, TubeIsDrawnByAMeshRendererThatFollowsTheSwitch) {
  Lay(Vec3(0, 2, 0), Vec3(3, 2, 0));
  for (int p : rope->ParticlesInOrder()) solver->colors()[static_cast<size_t>(p)] = Color(0, 1, 1, 1);
  tw->Step(2);
  auto* filter = ropeObject->GetComponent<MeshFilter>();
  auto* drawer = ropeObject->GetComponent<MeshRenderer>();
  ASSERT_NE(filter, nullptr);
  ASSERT_NE(drawer, nullptr);
  ASSERT_NE(filter->mesh(), nullptr);
  EXPECT_EQ(filter->mesh()->vertexCount(), renderer->mesh().vertices.size());
  EXPECT_EQ(filter->mesh()->triangles().size(), renderer->mesh().indices.size());
  EXPECT_TRUE(drawer->enabled());
  EXPECT_EQ(drawer->drawColor(), Color(0, 1, 1, 1));
  // The mesh follows the falling rope.
  const float top = filter->mesh()->bounds().max().y;
  tw->Step(10);
  EXPECT_LT(filter->mesh()->bounds().max().y, top);

  renderer->setEnabled(false);
  // Switching off must show at once, without a step; switching on is checked after one.
  EXPECT_FALSE(drawer->enabled());
  renderer->setEnabled(true);
  tw->Step();
  EXPECT_TRUE(drawer->enabled());
}

}  // namespace
