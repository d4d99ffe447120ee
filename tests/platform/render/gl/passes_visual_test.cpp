#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/render/camera.h"
#include "platform/render/debug_draw.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/renderer.h"
#include "platform/ui/register.h"
#include "platform/ui/ui.h"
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
  SceneObject* Box(const char* name, const Vec3& at, const Vec3& size) {
    auto* o = tw->Create(name);
    auto* f = o->AddComponent<MeshFilter>();
    f->_shape = PrimitiveShape::Box;
    f->_size = size;
    o->AddComponent<MeshRenderer>()->_color = Color(0.9f, 0.9f, 0.9f);
    o->transform()->setPosition(at);
    return o;
  }
  // The sun with shadows, 40 degrees up, shining towards +X.
  SceneObject* ShadowingSun() {
    auto* sun = tw->world().FindByName("Sun");
    sun->GetComponent<Light>()->_shadows = true;
    sun->GetComponent<Light>()->_shadowStrength = 0.8f;
    sun->transform()->setEulerAngles({40, 90, 0});
    return sun;
  }
  // A 20 x 20 green ground plane.
  void Ground() {
    auto* ground = tw->Create("Ground");
    ground->AddComponent<MeshFilter>()->_shape = PrimitiveShape::Plane;
    ground->GetComponent<MeshFilter>()->_size = {20, 1, 20};
    ground->AddComponent<MeshRenderer>()->_color = Color(0.6f, 0.8f, 0.6f);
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

// A tall box beside a low one, the sun low from -X: the tall box's shadow falls on the low
// box's top, which takes it from casters flattened onto its plane, as the ground does.
class ShadowPicture : public PassesPicture {
 protected:
  void SetUp() override {
    PassesPicture::SetUp();
    if (IsSkipped()) return;
    ShadowingSun();
    Ground();
    tall = Box("Tall", {-1.5f, 1.5f, 0}, {1, 3, 1});
    auto* low = Box("Low", {1, 0.25f, 0}, {2, 0.5f, 2});
    if (RoundLow()) {
      low->GetComponent<MeshFilter>()->_shape = PrimitiveShape::Cylinder;
      low->GetComponent<MeshFilter>()->_size = {2.4f, 0.5f, 2.4f};
    }
    tw->Step();
  }
  // A round low receiver in place of the box: a top that is not a box's looks the map up.
  virtual bool RoundLow() const { return false; }
  void ExpectLitPastTheReach() {
    const float zs[] = {-0.95f, -0.85f, -0.75f, -0.65f, 0.65f, 0.75f, 0.85f, 0.95f};
    auto* sun = tw->world().FindByName("Sun")->GetComponent<Light>();
    sun->_shadows = false;
    Draw();
    std::vector<int> off;
    for (float z : zs) off.push_back(Brightness(AtWorld({0.4f, 0.5f, z})));
    sun->_shadows = true;
    Draw();
    EXPECT_LT(Brightness(AtWorld({0.4f, 0.5f, 0})) + 60, off[0]) << "the shadow falls across the middle";
    for (size_t i = 0; i < std::size(zs); ++i)
      EXPECT_NEAR(Brightness(AtWorld({0.4f, 0.5f, zs[i]})), off[i], 2) << "z " << zs[i];
  }
  // A ball 0.4 m across a metre above the low receiver's top, clear of the tall box's band: its
  // shadow (cast from the coarse sphere) is a small ellipse round the point under its centre
  // along the light, stretched along it to 0.31 m each way, 0.2 m across.
  void ExpectASmallBallsShadowRightUnderItAlongTheLight() {
    Box("Ball", {0, 1.5f, 0.8f}, Vec3(0.4f))->GetComponent<MeshFilter>()->_shape = PrimitiveShape::Sphere;
    tw->Step();
    const float x = 1.f / std::tan(glm::radians(40.f));
    const Vec3 dark[] = {{x, 0.5f, 0.8f}, {x + 0.15f, 0.5f, 0.8f}, {x, 0.5f, 0.7f}};
    const Vec3 lit[] = {{x + 0.45f, 0.5f, 0.8f}, {x - 0.45f, 0.5f, 0.8f}};
    auto* sun = tw->world().FindByName("Sun")->GetComponent<Light>();
    sun->_shadows = false;
    Draw();
    std::vector<int> off;
    for (const Vec3& p : dark) off.push_back(Brightness(AtWorld(p)));
    for (const Vec3& p : lit) off.push_back(Brightness(AtWorld(p)));
    sun->_shadows = true;
    Draw();
    Draw();
    for (size_t i = 0; i < std::size(dark); ++i)
      EXPECT_LT(Brightness(AtWorld(dark[i])) + 40, off[i]) << "in the shadow at x " << dark[i].x << " z " << dark[i].z;
    for (size_t i = 0; i < std::size(lit); ++i)
      EXPECT_NEAR(Brightness(AtWorld(lit[i])), off[std::size(dark) + i], 2) << "past it at x " << lit[i].x;
  }
  // The tall box given a caster of its own, a slab of it 0.4 m deep: its shadow, on the low
  // receiver's top and on the ground, is only as wide as the slab.
  void ExpectTheShadowCasterCastsInItsPlace() {
    const Vec3 narrowed[] = {{0.4f, 0.5f, 0.35f}, {0.4f, 0.5f, -0.35f}, {-0.6f, 0.f, 0.35f}};
    const Vec3 kept[] = {{0.4f, 0.5f, 0}, {-0.6f, 0.f, 0}};
    auto* sun = tw->world().FindByName("Sun")->GetComponent<Light>();
    sun->_shadows = false;
    Draw();
    std::vector<int> off;
    for (const Vec3& p : narrowed) off.push_back(Brightness(AtWorld(p)));
    sun->_shadows = true;
    Draw();
    Draw();
    for (const Vec3& p : narrowed)
      ASSERT_LT(Brightness(AtWorld(p)) + 40, off[static_cast<size_t>(&p - narrowed)])
          << "the whole box shadows x " << p.x << " z " << p.z;
    tall->GetComponent<MeshFilter>()->setShadowCaster(Mesh::Box({1, 3, 0.4f}));
    Draw();
    Draw();
    for (size_t i = 0; i < std::size(narrowed); ++i)
      EXPECT_NEAR(Brightness(AtWorld(narrowed[i])), off[i], 2) << "lit past the slab at x " << narrowed[i].x << " z "
                                                                << narrowed[i].z;
    for (const Vec3& p : kept) EXPECT_LT(Brightness(AtWorld(p)) + 40, off[0]) << "the slab's shadow at x " << p.x;
  }
  SceneObject* tall = nullptr;
};

// The same with a round low receiver, whose top only the shadow map can shade.
class MapShadowPicture : public ShadowPicture {
 protected:
  bool RoundLow() const override { return true; }
};

TEST_F(MapShadowPicture, TheMapIsKeptWhileNothingMovesAndFollowsACasterThatDoes) {
  Draw();
  // The shadow crosses the low box's top as a band as wide as the tall box.
  const Pixel shaded = AtWorld({0.4f, 0.5f, 0}), open = AtWorld({0.4f, 0.5f, 0.8f});
  EXPECT_LT(Brightness(shaded) + 60, Brightness(open)) << "the tall box shadows the low box's top";
  EXPECT_EQ(renderer->stats().shadowMapsReused, 0);
  EXPECT_GE(renderer->stats().shadowCasters, 1);

  tw->Step();
  Draw();
  EXPECT_EQ(renderer->stats().shadowMapsReused, 1) << "nothing moved";
  EXPECT_EQ(Brightness(AtWorld({0.4f, 0.5f, 0})), Brightness(shaded));

  // The tall box goes away to the far side: the low box's top is all lit.
  tall->transform()->setPosition({-1.5f, 1.5f, 6});
  tw->Step();
  Draw();
  EXPECT_EQ(renderer->stats().shadowMapsReused, 0);
  EXPECT_NEAR(Brightness(AtWorld({0.4f, 0.5f, 0})), Brightness(AtWorld({0.4f, 0.5f, 0.8f})), 6);
}

// A small caster that moves every frame (the hose, the robber) draws again only the texels it
// left and the ones it covers. The map drawn as it moves is looked up from the next frame on
// (the renderer draws one map while it looks up the other), and that picture is the one a map
// drawn from scratch gives.
TEST_F(MapShadowPicture, AMovingCasterRedrawsOnlyItsTexelsAndTheFrameMatchesAFullRedraw) {
  // The pole takes no shadows, so the part of the map the receivers need stays put.
  auto* pole = Box("Pole", {-0.6f, 1.f, 0.f}, {0.3f, 2.f, 0.3f});
  pole->GetComponent<MeshRenderer>()->_receiveShadows = false;
  tw->Step();
  Draw();
  // A first move fills the second map whole.
  pole->transform()->setPosition({-0.6f, 1.f, 0.3f});
  tw->Step();
  Draw();
  EXPECT_EQ(renderer->stats().shadowMapsPatched, 0);
  struct Case {
    const char* what;
    Vec3 at;
  };
  const Case cases[] = {{"across the low box's top", {-0.6f, 1.f, 0.75f}},
                        {"further along", {-0.6f, 1.f, -0.7f}},
                        {"off the low box", {-3.f, 1.f, -2.f}},
                        {"back over it", {-0.4f, 1.f, 0.2f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pole->transform()->setPosition(c.at);
    tw->Step();
    Draw();
    EXPECT_EQ(renderer->stats().shadowMapsPatched, 1);
    EXPECT_EQ(renderer->stats().shadowMapsReused, 0);
    // Nothing moves the next frame: the map just drawn is kept and looked up.
    tw->Step();
    Draw();
    EXPECT_EQ(renderer->stats().shadowMapsReused, 1);
    const std::vector<uint8_t> patched = px;
    // A renderer of its own draws its whole map for the same frame.
    GLRenderer fresh;
    std::string error;
    ASSERT_TRUE(fresh.Init(error)) << error;
    fresh.Render(tw->world(), window->width(), window->height());
    std::vector<uint8_t> full;
    int fw = 0, fh = 0;
    ASSERT_TRUE(fresh.ReadPixels(full, fw, fh));
    EXPECT_EQ(fresh.stats().shadowMapsPatched, 0);
    ASSERT_EQ(full.size(), patched.size());
    size_t differ = 0;
    for (size_t i = 0; i < full.size(); ++i) differ += full[i] != patched[i];
    EXPECT_EQ(differ, 0u);
  }
  // The pole's shadow did reach the low box's top on the way (the case is not empty).
  pole->transform()->setPosition({-0.6f, 1.f, 0.75f});
  for (int i = 0; i < 2; ++i) {
    tw->Step();
    Draw();
  }
  const int withPole = Brightness(AtWorld({0.3f, 0.5f, 0.75f}));
  pole->transform()->setPosition({-3.f, 1.f, -2.f});
  for (int i = 0; i < 2; ++i) {
    tw->Step();
    Draw();
  }
  EXPECT_LT(withPole + 60, Brightness(AtWorld({0.3f, 0.5f, 0.75f})));
}

// Screen UI samples its sprites its own way; the frames after one with a panel look the shadow
// map up as before it.
TEST_F(MapShadowPicture, AScreenPanelLeavesTheShadowsOfTheFramesAfterItAsTheyWere) {
  Draw();
  const int shaded = Brightness(AtWorld({0.4f, 0.5f, 0})), open = Brightness(AtWorld({0.4f, 0.5f, 0.8f}));
  ASSERT_LT(shaded + 60, open);
  RegisterUITypes();
  auto* canvas = tw->Create("Canvas");
  canvas->AddComponent<UIRect>();
  canvas->AddComponent<Canvas>();
  auto* panel = tw->Create("Panel", canvas->transform());
  auto* rect = panel->AddComponent<UIRect>();
  rect->_size = {200, 100};
  rect->_position = {-300, 500};
  Sprite box(SpriteShape::RoundedBox, 64);
  panel->AddComponent<Image>()->setSprite(&box);
  for (int i = 0; i < 3; ++i) {
    tw->Step();
    Draw();
    EXPECT_GT(renderer->stats().uiTriangles, 0);
    EXPECT_NEAR(Brightness(AtWorld({0.4f, 0.5f, 0})), shaded, 2) << "frame " << i;
    EXPECT_NEAR(Brightness(AtWorld({0.4f, 0.5f, 0.8f})), open, 2) << "frame " << i;
  }
}

// The map looked up one frame behind its casters is only ever the frame before's: after frames
// drawn without shadows, the first frame with them shows the casters where they stand now.
TEST_F(MapShadowPicture, AfterFramesWithoutShadowsTheFirstWithThemShowsTheCastersAsTheyStand) {
  auto* pole = Box("Pole", {-3.f, 1.f, -2.f}, {0.3f, 2.f, 0.3f});
  pole->GetComponent<MeshRenderer>()->_receiveShadows = false;
  auto* sun = tw->world().FindByName("Sun")->GetComponent<Light>();
  for (int i = 0; i < 2; ++i) {
    tw->Step();
    Draw();
  }
  const int open = Brightness(AtWorld({0.3f, 0.5f, 0.75f}));
  sun->_shadows = false;
  pole->transform()->setPosition({-0.6f, 1.f, 0.75f});
  tw->Step();
  Draw();
  sun->_shadows = true;
  tw->Step();
  Draw();
  EXPECT_LT(Brightness(AtWorld({0.3f, 0.5f, 0.75f})) + 60, open) << "the pole's shadow on the low box's top";
}

// The tall box's shadow reaches only the middle band of the low receiver's top: past it the top
// is drawn without the shadow, and must look as it does with shadows off, with no seam where
// the shadow's part stops. The same of a box's top (flattened casters) and a round one's (the
// map, looked up only inside the reach).
TEST_F(ShadowPicture, AReceiverReachedInPartIsLitPastTheReachAsWithoutShadows) { ExpectLitPastTheReach(); }
TEST_F(MapShadowPicture, AReceiverReachedInPartIsLitPastTheReachAsWithoutShadows) { ExpectLitPastTheReach(); }

// The same of a box's top (the ball flattened) and a round one's (the ball in the map).
TEST_F(ShadowPicture, ASmallBallsShadowFallsRightUnderItAlongTheLight) { ExpectASmallBallsShadowRightUnderItAlongTheLight(); }
TEST_F(MapShadowPicture, ASmallBallsShadowFallsRightUnderItAlongTheLight) { ExpectASmallBallsShadowRightUnderItAlongTheLight(); }

// The same of a flattened caster and a mapped one.
TEST_F(ShadowPicture, AShadowCasterOfTheMeshsOwnCastsItsShadowInItsPlace) { ExpectTheShadowCasterCastsInItsPlace(); }
TEST_F(MapShadowPicture, AShadowCasterOfTheMeshsOwnCastsItsShadowInItsPlace) {
  ExpectTheShadowCasterCastsInItsPlace();
}

TEST_F(ShadowPicture, TheGroundShowsTheFlattenedCasterAndNothingWhereItIsLit) {
  Draw();
  // Behind the tall box along the light (towards +X), up to its foot and on to the low box; away
  // from it the ground is lit.
  const Pixel lit = AtWorld({-1.5f, 0.f, 3});
  for (float x : {-0.9f, -0.6f, -0.2f})
    EXPECT_LT(Brightness(AtWorld({x, 0.f, 0})) + 60, Brightness(lit)) << "x " << x;
  // A pixel of ground the shadow cannot reach keeps the lit colour: greenish.
  EXPECT_GT(lit.g, lit.r);
}

// A closed caster that is not convex (two boxes in one mesh, as a tube crossing itself is) casts
// from its faces towards the light alone: on the ground it must shadow just what it does drawn
// with every face.
TEST_F(PassesPicture, AClosedCasterShadowsTheGroundAsWithAllItsFaces) {
  ShadowingSun();
  Ground();
  auto twin = std::make_shared<Mesh>("Twin");
  {
    const auto box = Mesh::Box(Vec3(0.5f));
    std::vector<Vec3> v, n;
    std::vector<uint32_t> t;
    for (float z : {-0.6f, 0.6f}) {
      const auto base = static_cast<uint32_t>(v.size());
      for (const Vec3& p : box->vertices()) v.push_back(p + Vec3(0, 0, z));
      n.insert(n.end(), box->normals().begin(), box->normals().end());
      for (uint32_t i : box->triangles()) t.push_back(base + i);
    }
    twin->setVertices(std::move(v));
    twin->setNormals(std::move(n));
    twin->setTriangles(std::move(t));
  }
  auto* o = tw->Create("Twin");
  o->AddComponent<MeshFilter>()->setMesh(twin);
  o->AddComponent<MeshRenderer>()->_color = Color(0.9f, 0.9f, 0.9f);
  // Low, 0.1 to 0.6 m up: a ray through the top near the sunny edge leaves through the far side
  // inside the bias band, so only the faces towards the light shadow the ground there.
  o->transform()->setPosition({-2, 0.35f, 0});
  tw->Step();
  // There under each box, between them, and off to the side.
  const float x = -2.2f + 0.6f / std::tan(glm::radians(40.f));
  const Vec3 points[] = {{x, 0, -0.6f}, {x, 0, 0.6f}, {x, 0, 0}, {x, 0, 1.5f}};
  Draw();
  std::vector<int> open;
  for (const Vec3& p : points) open.push_back(Brightness(AtWorld(p)));
  twin->setClosed(true);
  Draw();
  for (size_t i = 0; i < std::size(points); ++i)
    EXPECT_NEAR(Brightness(AtWorld(points[i])), open[i], 2) << "at z " << points[i].z;
  EXPECT_LT(open[0] + 60, open[2]) << "the boxes shadow the ground and the gap between them is lit";
  EXPECT_LT(open[1] + 60, open[3]);
}

// A pavement running on under a house, the sun behind the house: the pavement's top is in the
// house's shadow right up to the wall, and the wall, which faces away from the sun, keeps the
// shade it has without shadows down to its foot.
TEST_F(PassesPicture, APavementUnderAHouseIsShadedUpToTheWallWhoseFootKeepsItsShade) {
  auto* sun = ShadowingSun();
  auto* cam = tw->world().FindByName("Camera");
  cam->transform()->setPosition({4, 4, 0});
  cam->transform()->setEulerAngles({35, -90, 0});
  Ground();
  Box("House", {-2.5f, 1.5f, 0}, {3, 3, 6});
  Box("Pavement", {-0.4f, 0.05f, 0}, {1.8f, 0.1f, 6});
  tw->Step();
  const Vec3 points[] = {{-0.9f, 0.1f, 0}, {0.3f, 0.1f, 1}, {-1, 0.15f, 0}, {-1, 0.25f, 0.5f}, {-1, 0.6f, -0.5f}};
  sun->GetComponent<Light>()->_shadows = false;
  Draw();
  std::vector<int> off;
  for (const Vec3& p : points) off.push_back(Brightness(AtWorld(p)));
  sun->GetComponent<Light>()->_shadows = true;
  Draw();
  for (int i = 0; i < 2; ++i)
    EXPECT_LT(Brightness(AtWorld(points[i])) + 60, off[i]) << "the pavement at x " << points[i].x;
  for (int i = 2; i < 5; ++i) EXPECT_NEAR(Brightness(AtWorld(points[i])), off[i], 2) << "the wall at y " << points[i].y;
}

// A house with a pavement along its shady side, shorter than the house, and the sun
// low enough for the house's shadow to reach past the pavement: the shadow shows on the pavement,
// on the road beyond its kerb and on the ground past its end, as far as it reaches and no
// further, though the ground under the pavement and the house hides most of what it covers.
TEST_F(PassesPicture, AHousesShadowShowsWhereverThePavementBesideItLeavesTheGroundOpen) {
  auto* sun = ShadowingSun();
  auto* cam = tw->world().FindByName("Camera");
  cam->transform()->setPosition({5, 5, 0});
  cam->transform()->setEulerAngles({40, -90, 0});
  Ground();
  Box("House", {-2.5f, 1.5f, 0}, {3, 3, 6});
  // From under the house to 1.6 m out, 4 m of the house's 6.
  Box("Pavement", {-0.4f, 0.1f, -1}, {2, 0.2f, 4});
  tw->Step();
  // The shadow ends 3 / tan 40° past the wall, at x = 2.58 on the ground.
  const struct {
    Vec3 at;
    bool shaded;
    const char* what;
  } cases[] = {{{0.f, 0.2f, -1}, true, "the pavement"},      {{1.5f, 0, -1}, true, "the road past the kerb"},
               {{0.f, 0, 2.3f}, true, "the ground past the pavement's end"},
               {{3.5f, 0, -1}, false, "the road past the shadow"}, {{3.5f, 0, 2.3f}, false, "the ground past the shadow"}};
  sun->GetComponent<Light>()->_shadows = false;
  Draw();
  std::vector<int> off;
  for (const auto& c : cases) off.push_back(Brightness(AtWorld(c.at)));
  sun->GetComponent<Light>()->_shadows = true;
  Draw();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const int on = Brightness(AtWorld(cases[i].at));
    if (cases[i].shaded) {
      EXPECT_LT(on + 60, off[i]) << cases[i].what;
    } else {
      EXPECT_NEAR(on, off[i], 2) << cases[i].what;
    }
  }
}

}  // namespace
