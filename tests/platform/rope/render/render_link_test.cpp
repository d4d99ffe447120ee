#include <gtest/gtest.h>

#include "platform/render/camera.h"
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
  DrawList CollectFrame() {
    DrawList list;
    CollectDrawList(tw->world(), nullptr, list);
    return list;
  }
  // The tube's entry in a frame's list.
  static const MeshDraw* TubeIn(const DrawList& list, const Mesh* tube) {
    for (const MeshDraw& d : list.meshes)
      if (d.mesh == tube) return &d;
    return nullptr;
  }
};

// A straight rope along x in an object turned a quarter round y: its frame's x is the world's -z.
TEST_F(RopeOnRenderer, TheTubeCastsItsShadowWithAStripAcrossTheSunThatFollowsIt) {
  ropeObject->transform()->setEulerAngles({0, 90, 0});
  Lay(Vec3(0, 2, 0), Vec3(3, 2, 0));
  auto* sunObject = tw->Create("Sun");
  auto* sun = sunObject->AddComponent<Light>();
  sunObject->transform()->setEulerAngles({40, 0, 0});
  tw->Step();
  DrawList list = CollectFrame();
  auto* filter = ropeObject->GetComponent<MeshFilter>();
  ASSERT_NE(filter, nullptr);
  Mesh* strip = filter->shadowCaster();
  ASSERT_NE(strip, nullptr);
  const MeshDraw* tube = TubeIn(list, filter->sharedMesh().get());
  ASSERT_NE(tube, nullptr);
  EXPECT_EQ(tube->castMesh, strip);
  EXPECT_FALSE(tube->closed) << "the strip has two sides, both of which cast";
  // Two vertices a ring, across the rope and square to the light, in the rope's frame.
  const size_t rings = (filter->sharedMesh()->vertexCount() - 2) / static_cast<size_t>(renderer->sides);
  ASSERT_EQ(strip->vertexCount(), 2 * rings);
  auto expectAcross = [&](const char* when) {
    const Mat4 toLocal = ropeObject->transform()->worldToLocalMatrix();
    const Vec3 light = glm::normalize(Vec3(toLocal * Vec4(sun->direction(), 0)));
    for (size_t i = 0; i < rings; ++i) {
      const Vec3 d = strip->vertices()[2 * i + 1] - strip->vertices()[2 * i];
      EXPECT_NEAR(glm::dot(d, light), 0.f, 1e-4f) << when << ", ring " << i;
      EXPECT_NEAR(d.x, 0.f, 1e-3f) << when << ", ring " << i;
      EXPECT_GT(glm::length(d), 0.01f) << when << ", ring " << i;
    }
  };
  expectAcross("sun from the front");
  // Nothing moved: the strip is kept as it was, so the shadow map keeps what it drew.
  const uint64_t version = strip->version();
  CollectFrame();
  EXPECT_EQ(strip->version(), version);
  // The sun turns while the rope stays: the strip turns with it.
  sunObject->transform()->setEulerAngles({60, 90, 0});
  CollectFrame();
  EXPECT_NE(strip->version(), version);
  expectAcross("sun from the side");
}

TEST_F(RopeOnRenderer, WithoutASunTheTubeCastsItsOwnShadow) {
  Lay(Vec3(0, 2, 0), Vec3(3, 2, 0));
  tw->Step();
  DrawList list = CollectFrame();
  auto* filter = ropeObject->GetComponent<MeshFilter>();
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter->shadowCaster(), nullptr);
  const MeshDraw* tube = TubeIn(list, filter->sharedMesh().get());
  ASSERT_NE(tube, nullptr);
  EXPECT_EQ(tube->castMesh, nullptr);
  EXPECT_TRUE(tube->closed);
}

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
