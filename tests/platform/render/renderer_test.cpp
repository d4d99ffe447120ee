/*
 * Tests the components that put shapes and colours into a scene, by asking them what they would
 * draw rather than by drawing it. A mesh filter supplies the geometry and a renderer beside it
 * supplies colour, world bounds and morphing, so most tests create both on one object and then
 * change one side. Colour is resolved from a property block first, then from the shared material,
 * which is made from the renderer's own colour if none was given. Later tests cover sprite shapes
 * and when filters share a mesh, a coarse mesh, or neither.
 */
#include <gtest/gtest.h>

#include "platform/render/register.h"
#include "platform/render/renderer.h"
#include "tests/testkit/test_world.h"

using namespace platform;

namespace {

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterRenderTypes(); }
  // Builds a unit box with a renderer. Passing null for shared leaves the material unset, which is
  // how a test gets a renderer that relies on its own _color.
  MeshRenderer* Cube(const char* name, Material* shared) {
    auto* o = tw.Create(name);
    auto* f = o->AddComponent<MeshFilter>();
    f->_shape = PrimitiveShape::Box;
    auto* r = o->AddComponent<MeshRenderer>();
    if (shared) r->setSharedMaterial(shared);
    return r;
  }
  testkit::TestWorld tw;
};

TEST_F(RendererTest, APropertyBlockRecoloursOneRendererAndLeavesTheSharedMaterialAlone) {
  Material shared(Color(0.2f, 0.4f, 0.6f, 1));
  auto* a = Cube("A", &shared);
  auto* b = Cube("B", &shared);
  MaterialPropertyBlock block;
  // The block is an output argument: it comes back empty because this renderer has no override
  // yet.
  a->GetPropertyBlock(block);
  EXPECT_TRUE(block.isEmpty());
  block.SetColor("_BaseColor", Color(1, 0, 0, 0.5f));
  a->SetPropertyBlock(block);
  EXPECT_EQ(a->drawColor(), Color(1, 0, 0, 0.5f));
  // The override's alpha of 0.5 is enough to make the renderer transparent, although the material
  // beneath it is opaque.
  EXPECT_TRUE(a->drawTransparent());
  EXPECT_EQ(b->drawColor(), Color(0.2f, 0.4f, 0.6f, 1));
  EXPECT_EQ(shared.GetColor("_BaseColor"), Color(0.2f, 0.4f, 0.6f, 1));
  // Setting a block must not swap in a private copy of the material; the pointer stays the one
  // that was assigned.
  EXPECT_EQ(a->sharedMaterial(), &shared);
  // The block given in was copied: changing it later changes nothing.
  block.SetColor("_BaseColor", Color(0, 1, 0, 1));
  EXPECT_EQ(a->drawColor(), Color(1, 0, 0, 0.5f));
  // Reading it back gives what was set.
  MaterialPropertyBlock back;
  a->GetPropertyBlock(back);
  EXPECT_EQ(back.GetColor("_BaseColor"), Color(1, 0, 0, 0.5f));
  // An empty block removes the override.
  a->SetPropertyBlock(MaterialPropertyBlock());
  // With the override gone the colour comes from the material again, not from the last block.
  EXPECT_EQ(a->drawColor(), shared.color());
}

TEST_F(RendererTest, ChangingTheSharedMaterialRecoloursEveryUser) {
  Material shared(Color::white());
  auto* a = Cube("A", &shared);
  auto* b = Cube("B", &shared);
  // Both renderers were attached before this change, so a colour copied at attachment would show
  // up as the old white.
  shared.SetColor("_BaseColor", Color(0, 0, 1, 1));
  EXPECT_EQ(a->drawColor(), Color(0, 0, 1, 1));
  EXPECT_EQ(b->drawColor(), Color(0, 0, 1, 1));
}

TEST_F(RendererTest, WithoutAnAuthoredMaterialEachRendererOwnsOneOfItsColour) {
  auto* a = Cube("A", nullptr);
  // Set after the component was added, yet before its material is first asked for; the material
  // must carry this colour and not the default.
  a->_color = Color(0.5f, 0.5f, 0.5f, 1);
  auto* b = Cube("B", nullptr);
  b->_color = Color(0.1f, 0.1f, 0.1f, 1);
  EXPECT_NE(a->sharedMaterial(), b->sharedMaterial());
  EXPECT_EQ(a->sharedMaterial()->GetColor(kBaseColor), Color(0.5f, 0.5f, 0.5f, 1));
  // A colour property the material does not have reads as white, which leaves a product unchanged,
  // and does not throw.
  EXPECT_EQ(a->sharedMaterial()->GetColor("_Unknown"), Color::white());
}

TEST_F(RendererTest, BoundsAreInWorldSpaceAndFollowTheTransform) {
  auto* r = Cube("A", nullptr);
  // The filter's size and the object's scale multiply per axis: (2, 1, 1) times (1, 3, 1) is 2
  // wide, 3 high and 1 deep.
  r->GetComponent<MeshFilter>()->_size = Vec3(2, 1, 1);
  r->transform()->setPosition({10, 0, 0});
  r->transform()->setLocalScale({1, 3, 1});
  Bounds b = r->bounds();
  EXPECT_NEAR(b.center.x, 10, 1e-5f);
  EXPECT_NEAR(b.size().x, 2, 1e-5f);
  EXPECT_NEAR(b.size().y, 3, 1e-5f);
  r->transform()->setEulerAngles({0, 90, 0});
  // The earlier result is a value and does not follow the object, so it is fetched again. A
  // quarter turn about y swaps the 2 and the 1.
  b = r->bounds();
  EXPECT_NEAR(b.size().x, 1, 1e-4f);
  EXPECT_NEAR(b.size().z, 2, 1e-4f);
}

TEST_F(RendererTest, SkinnedRendererMorphsTheDrawnMeshAndItsBounds) {
  auto* o = tw.Create("Machine");
  auto* f = o->AddComponent<MeshFilter>();
  f->_shape = PrimitiveShape::Box;
  // A stretch of 1 adds the full height once at weight 100, so a box 1 high becomes 2 high, and
  // 1.5 at weight 50.
  f->_morphs = {MorphTarget{"Blow", MorphKind::Stretch, 1.f}};
  auto* r = o->AddComponent<SkinnedMeshRenderer>();
  ASSERT_EQ(r->blendShapeCount(), 1);
  EXPECT_EQ(r->GetBlendShapeWeight(0), 0);
  // The filter builds its mesh on first use: ask for it before comparing, so the result does
  // not hang on which side of the comparison a compiler runs first.
  Mesh* shared = f->mesh();
  // With all weights at zero the renderer hands out the filter's mesh itself and not a morphed
  // copy.
  EXPECT_EQ(r->drawnMesh(), shared);  // nothing to morph yet
  r->SetBlendShapeWeight(0, 100);
  EXPECT_FLOAT_EQ(r->GetBlendShapeWeight(0), 100);
  EXPECT_NEAR(r->bounds().size().y, 2.f, 1e-4f);  // stretched to twice the height
  r->SetBlendShapeWeight(0, 50);
  EXPECT_NEAR(r->bounds().size().y, 1.5f, 1e-4f);
  // The shared mesh itself never changes.
  EXPECT_NEAR(f->mesh()->bounds().size().y, 1.f, 1e-5f);
  // One shape means index 0 is the only valid one. Both ends are tried: 1, equal to the count, and
  // -1.
  EXPECT_THROW(r->SetBlendShapeWeight(1, 10), ArgumentOutOfRangeException);
  EXPECT_THROW(r->GetBlendShapeWeight(-1), ArgumentOutOfRangeException);
}

TEST_F(RendererTest, SpriteRenderersLieOnTheGround) {
  auto* o = tw.Create("Marking");
  auto* s = o->AddComponent<SpriteRenderer>();
  // The sprite's two dimensions map to world x and z, so {4, 2} covers 4 by 2 on the ground with
  // no height.
  s->_size = {4, 2};
  o->transform()->setPosition({1, 0.01f, 1});
  const Bounds b = s->bounds();
  EXPECT_NEAR(b.size().x, 4, 1e-5f);
  EXPECT_NEAR(b.size().y, 0, 1e-5f);
  EXPECT_NEAR(b.size().z, 2, 1e-5f);
  s->setColor(Color(1, 1, 1, 0.25f));
  EXPECT_EQ(s->color().a, 0.25f);
}

// The two points are in image coordinates from 0 to 1 with y pointing up. For the ring the centre
// counts as outside, and the inside point sits 0.44 from it, on the band.
struct SpriteCase {
  const char* name;
  SpriteShape shape;
  Vec2 inside, outside;
};
void PrintTo(const SpriteCase& c, std::ostream* os) { *os << c.name; }

class SpriteShapes : public ::testing::TestWithParam<SpriteCase> {};

TEST_P(SpriteShapes, AreOpaqueInsideAndClearOutside) {
  Sprite s(GetParam().shape, 64);
  EXPECT_EQ(s.width(), 64);
  // The limits of 0.9 and 0.1 allow for a softened edge; the sample points are chosen away from
  // it.
  EXPECT_GT(s.AlphaAt(GetParam().inside.x, GetParam().inside.y), 0.9f);
  EXPECT_LT(s.AlphaAt(GetParam().outside.x, GetParam().outside.y), 0.1f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpriteShapes,
    ::testing::Values(SpriteCase{"Circle", SpriteShape::Circle, {0.5f, 0.5f}, {0.02f, 0.02f}},
                      SpriteCase{"RoundedBox", SpriteShape::RoundedBox, {0.1f, 0.5f}, {0.01f, 0.01f}},
                      SpriteCase{"Ring", SpriteShape::Ring, {0.5f, 0.94f}, {0.5f, 0.5f}},
                      SpriteCase{"Star", SpriteShape::Star, {0.5f, 0.85f}, {0.5f, 0.1f}},
                      SpriteCase{"Arrow", SpriteShape::Arrow, {0.5f, 0.9f}, {0.1f, 0.1f}},
                      SpriteCase{"Lock", SpriteShape::Lock, {0.2f, 0.2f}, {0.05f, 0.95f}},
                      SpriteCase{"BandedDisc", SpriteShape::BandedDisc, {0.5f, 0.5f}, {0.03f, 0.97f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpriteImage, AMissingPngIsAnAssetError) {
  Sprite s;
  EXPECT_THROW(s.LoadImage("/nonexistent/picture.png"), AssetError);
}

}  // namespace

namespace {

TEST(MeshSharing, FiltersOfOneShapeShareAMeshUntilOneAsksForItsOwn) {
  RegisterRenderTypes();
  testkit::TestWorld tw;
  // Shape and size are set before anyone asks for a mesh, so the first request already sees the
  // final values.
  auto make = [&](Vec3 size) {
    auto* f = tw.Create("Box")->AddComponent<MeshFilter>();
    f->_shape = PrimitiveShape::Box;
    f->_size = size;
    return f;
  };
  auto* a = make(Vec3(1));
  auto* b = make(Vec3(1));
  auto* c = make(Vec3(2));
  // Sharing depends on both shape and size: a and b agree on both, c differs in size.
  EXPECT_EQ(a->sharedMesh(), b->sharedMesh());
  EXPECT_NE(a->sharedMesh(), c->sharedMesh());
  // Changing a's own mesh leaves b's alone.
  Mesh* own = a->mesh();
  // Asking for mesh() detaches the filter from the shared mesh. From then on its sharedMesh()
  // returns the detached one too, so the edit is what gets drawn.
  EXPECT_NE(own, b->sharedMesh().get());
  own->setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  EXPECT_EQ(a->sharedMesh().get(), own);
  // A box has 24 vertices, 4 for each of 6 faces, because corners are not shared between faces
  // with different normals.
  EXPECT_EQ(b->sharedMesh()->vertexCount(), 24u);
  // A copy of the object does not share a's own mesh.
  SceneObject* copy = tw->Instantiate(*a->sceneObject());
  auto* ca = copy->GetComponent<MeshFilter>();
  EXPECT_NE(ca->sharedMesh().get(), own);
  // Three vertices show that the copy took over the edited geometry and was not rebuilt as a box
  // from its _shape.
  EXPECT_EQ(ca->sharedMesh()->vertexCount(), 3u);
}

}  // namespace

namespace {

// The coarse shape casts a round thing's shadow: the same size, just inside the drawn one.
struct CoarseCase {
  const char* name;
  PrimitiveShape shape;
  Vec3 size;
};

class CoarseShapes : public ::testing::TestWithParam<CoarseCase> {};

// Compares the bounds of both meshes on every axis. The coarse one may not stick out beyond the
// drawn one, and may fall short by at most 8 percent of the radius, which is 0.012 for the sphere
// 0.3 across.
TEST_P(CoarseShapes, AreTheDrawnShapeWithFewerTrianglesJustInsideIt) {
  RegisterRenderTypes();
  testkit::TestWorld tw;
  auto* f = tw.Create("Round")->AddComponent<MeshFilter>();
  f->_shape = GetParam().shape;
  f->_size = GetParam().size;
  const Mesh* drawn = f->sharedMesh().get();
  const Mesh* coarse = f->coarseShape();
  // Fatal, since the pointer is dereferenced from here on.
  ASSERT_NE(coarse, nullptr);
  EXPECT_LT(coarse->triangles().size(), drawn->triangles().size());
  const Vec3 lo = drawn->bounds().min(), hi = drawn->bounds().max();
  const Vec3 clo = coarse->bounds().min(), chi = coarse->bounds().max();
  // The x size stands for the diameter; this works because every case has equal x and z sizes.
  const float radius = GetParam().size.x * 0.5f;
  for (int a = 0; a < 3; ++a) {
    EXPECT_GE(clo[a], lo[a] - 1e-5f) << "axis " << a;
    EXPECT_LE(chi[a], hi[a] + 1e-5f) << "axis " << a;
    EXPECT_LE(clo[a] - lo[a], 0.08f * radius) << "axis " << a;
    EXPECT_LE(hi[a] - chi[a], 0.08f * radius) << "axis " << a;
  }
  // Filters of one shape share one coarse mesh too.
  auto* g = tw.Create("Twin")->AddComponent<MeshFilter>();
  g->_shape = GetParam().shape;
  g->_size = GetParam().size;
  EXPECT_EQ(g->coarseShape(), coarse);
}

INSTANTIATE_TEST_SUITE_P(Cases, CoarseShapes,
                         ::testing::Values(CoarseCase{"Sphere", PrimitiveShape::Sphere, {0.3f, 0.3f, 0.3f}},
                                           CoarseCase{"Capsule", PrimitiveShape::Capsule, {0.2f, 0.6f, 0.2f}},
                                           CoarseCase{"Cylinder", PrimitiveShape::Cylinder, {0.4f, 0.2f, 0.4f}},
                                           CoarseCase{"Cone", PrimitiveShape::Cone, {0.3f, 0.5f, 0.3f}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain test can carry the fixture's name because the parameterised ones are registered with the
// prefix Cases/.
TEST(CoarseShapes, NoneForABoxAPlaneAMorphedShapeOrAMeshOfTheFiltersOwn) {
  RegisterRenderTypes();
  testkit::TestWorld tw;
  auto make = [&](PrimitiveShape s) {
    auto* f = tw.Create("Shape")->AddComponent<MeshFilter>();
    f->_shape = s;
    return f;
  };
  EXPECT_EQ(make(PrimitiveShape::Box)->coarseShape(), nullptr);
  EXPECT_EQ(make(PrimitiveShape::Plane)->coarseShape(), nullptr);
  EXPECT_EQ(make(PrimitiveShape::None)->coarseShape(), nullptr);
  auto* morphed = make(PrimitiveShape::Sphere);
  // A default entry suffices: having any morph at all rules the coarse shape out, whatever it
  // does.
  morphed->_morphs.push_back(MorphTarget{});
  EXPECT_EQ(morphed->coarseShape(), nullptr);
  // Once changed in code the mesh is no longer the shape the coarse one stands for.
  auto* own = make(PrimitiveShape::Sphere);
  ASSERT_NE(own->coarseShape(), nullptr);
  // The call alone is enough, without an edit: the caller now holds a pointer through which the
  // mesh can change at any time.
  own->mesh();
  EXPECT_EQ(own->coarseShape(), nullptr);
}

}  // namespace
