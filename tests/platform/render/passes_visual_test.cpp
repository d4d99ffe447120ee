#include <gtest/gtest.h>

#include <memory>

#include "platform/render/camera.h"
#include "platform/render/debug_draw.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/renderer.h"
#include "tests/testkit/picture.h"

using namespace platform;
using testkit::Pixel;

namespace {

// A camera looking straight down at the origin from 10 units, a sun without shadows.
class PassesPicture : public testkit::PictureTest {
 protected:
  void SetUp() override {
    HEIST_OPEN_GL_OR_SKIP();
    tw = std::make_unique<testkit::TestWorld>();
    auto* cam = tw->Create("Camera");
    cam->setTag("MainCamera");
    cam->AddComponent<Camera>()->_background = Color(0, 0, 0, 1);
    cam->transform()->setPosition({0, 10, 0});
    cam->transform()->setEulerAngles({90, 0, 0});
    auto* sun = tw->Create("Sun");
    sun->AddComponent<Light>()->_shadows = false;
    sun->transform()->setEulerAngles({90, 0, 0});
  }
  void TearDown() override {
    DebugDraw::Clear();
    PictureTest::TearDown();
  }
  // A 6 x 6 ground plane whose vertices left of x = 0 are red and the others blue.
  void TwoColourGround() {
    auto mesh = std::make_shared<Mesh>(*Mesh::Plane(Vec2(6), 8));
    std::vector<Color> colors;
    for (const Vec3& v : mesh->vertices()) colors.push_back(v.x < -0.01f ? Color(1, 0, 0) : Color(0, 0, 1));
    mesh->setColors(std::move(colors));
    auto* o = tw->Create("Ground");
    o->AddComponent<MeshFilter>()->setMesh(mesh);
    o->AddComponent<MeshRenderer>();
  }
};

TEST_F(PassesPicture, AMeshShowsItsVertexColoursTimesItsOwn) {
  TwoColourGround();
  tw->Step();
  Draw();
  const Pixel left = AtWorld({-2, 0, 0}), right = AtWorld({2, 0, 0});
  EXPECT_GT(left.r, 100);
  EXPECT_LT(left.b, 30);
  EXPECT_GT(right.b, 100);
  EXPECT_LT(right.r, 30);

  // The renderer's colour multiplies the vertices': green on red and blue is black.
  MaterialPropertyBlock green;
  green.SetColor(kBaseColor, Color(0, 1, 0, 1));
  tw->world().FindByName("Ground")->GetComponent<MeshRenderer>()->SetPropertyBlock(green);
  Draw();
  EXPECT_LT(Brightness(AtWorld({-2, 0, 0})), 30);
  EXPECT_LT(Brightness(AtWorld({2, 0, 0})), 30);
}

TEST_F(PassesPicture, DebugLinesAreDrawnOverTheSceneForTheFrameThatAskedForThem) {
  if (!DebugDraw::enabled()) GTEST_SKIP() << "debug lines are off in this build";
  TwoColourGround();
  auto* box = tw->Create("Box");
  box->AddComponent<MeshFilter>()->_shape = PrimitiveShape::Box;
  box->AddComponent<MeshRenderer>()->_color = Color(1, 1, 1);
  box->transform()->setPosition({0, 0.5f, 2});
  tw->Step();
  // Along z = 2 under the box: the line shows through it.
  DebugDraw::Line({-3, 0, 2}, {3, 0, 2}, {0, 1, 0, 1});
  Draw();
  EXPECT_EQ(renderer->stats().debugLines, 1);
  for (float x : {-2.f, 0.f, 2.f}) {
    const Pixel p = AtWorld({x, 0, 2});
    EXPECT_GT(p.g, 200) << "x " << x;
    EXPECT_LT(p.r + p.b, 60) << "x " << x;
  }
  EXPECT_TRUE(DebugDraw::Lines().empty()) << "a drawn frame uses its lines up";
  // The next frame asks for none: the line is gone.
  tw->Step();
  Draw();
  EXPECT_EQ(renderer->stats().debugLines, 0);
  EXPECT_LT(AtWorld({-2, 0, 2}).g, 100);
}

}  // namespace
