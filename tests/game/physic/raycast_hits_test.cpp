/*
 * Checks two ways of finding what lies under a screen point: through a UI raycaster and through a
 * physics ray from a camera. The UI half uses a raycaster fed with fixed rectangles, so the
 * expected order of results is known in advance. The scene half puts one box at a time ahead of a
 * camera and varies its distance, layer and components. Both halves also cover the calls that take
 * no screen point and read the current pointer instead.
 */
#include <gtest/gtest.h>

#include "game/physic/raycast_hits.h"
#include "platform/input/input.h"
#include "platform/physics/physics_world.h"
#include "tests/game/input/rect_raycaster.h"
#include "tests/testkit/test_world.h"

using engine::physic::RaycastHits;
using platform::Vec3;

namespace {

// Marker is attached to some of the objects and Other to none, so a search for Other has to come
// back null.
struct Marker : platform::Component {};
struct Other : platform::Component {};

class UIRays : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Input::Reset();
    ui = world.Create("Canvas")->AddComponent<controlstest::RectRaycaster>();
    top = world.Create("Top");
    middle = world.Create("Middle");
    bottom = world.Create("Bottom");
    middle->AddComponent<Marker>();
    bottom->AddComponent<Marker>();
    // The point (10, 10) lies in all three rectangles and (75, 75) only in the first two. The
    // first object has no Marker, so a search by component must go past it.
    ui->entries = {{0, 0, 100, 100, top}, {0, 0, 100, 100, middle}, {0, 0, 50, 50, bottom}};
  }
  testkit::TestWorld world;
  controlstest::RectRaycaster* ui = nullptr;
  platform::SceneObject *top = nullptr, *middle = nullptr, *bottom = nullptr;
};

TEST_F(UIRays, ResultsKeepTheRaycastersOrderAndIgnoreZ) {
  auto r = RaycastHits::GetRaycastResults(ui, Vec3(10, 10, 99));
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].object, top);
  EXPECT_EQ(r[1].object, middle);
  EXPECT_EQ(r[2].object, bottom);
  EXPECT_TRUE(RaycastHits::GetRaycastResults(ui, Vec3(500, 500, 0)).empty());
}

TEST_F(UIRays, TheCurrentPointerPositionIsUsedWhenNoneIsGiven) {
  platform::Input::SetPointer(false, {75, 75});
  auto r = RaycastHits::GetRaycastResults(ui);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].object, middle);
}

TEST_F(UIRays, TheFirstResultWithTheComponentIsFound) {
  EXPECT_EQ(RaycastHits::ObjectRaycasterCanvas<Marker>(ui, Vec3(10, 10, 0)), middle->GetComponent<Marker>());
  EXPECT_EQ(RaycastHits::ObjectRaycasterCanvas<Other>(ui, Vec3(10, 10, 0)), nullptr);
  platform::Input::SetPointer(false, {500, 500});
  EXPECT_EQ(RaycastHits::ObjectRaycasterCanvas<Marker>(ui), nullptr);
}

// A camera at the origin looking down +Z on a 540 x 960 screen; boxes ahead of it.
class SceneRays : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* cam = world.Create("Camera");
    camera = cam->AddComponent<platform::Camera>();
    camera->SetPixelSize(540, 960);
  }
  // A box whose near face is `distance` from the camera's near plane... and its far side 1 beyond.
  platform::SceneObject* Box(float nearFace, int layer) {
    auto* o = world.Create("Box");
    o->setLayer(layer);
    // The box is one unit deep and placed by its centre, hence the extra half. For a distance of 5
    // the centre is 5.5 beyond the near plane and the front face exactly 5.
    o->transform()->setPosition(Vec3(0, 0, camera->_near + nearFace + 0.5f));
    o->AddComponent<platform::BoxCollider>();
    o->AddComponent<Marker>();
    // No frame is stepped between creating the box and casting, so the physics world has to take
    // in the new collider here.
    platform::PhysicsWorld::Of(world.world()).SyncNow();
    return o;
  }
  const Vec3 centre{270, 480, 0};
  testkit::TestWorld world;
  platform::Camera* camera = nullptr;
};

TEST_F(SceneRays, TheRayReachesThreeHundredUnits) {
  struct Case {
    float distance;
    bool hit;
  };
  // The values 299 and 301 bracket the reach of 300.
  for (const Case c : {Case{5, true}, Case{299, true}, Case{301, false}}) {
    auto* box = Box(c.distance, 0);
    EXPECT_EQ(RaycastHits::GetColliderHitedRaycast(*camera, centre, platform::Physics::AllLayers),
              c.hit ? box : nullptr)
        << c.distance;
    // A box left in place would stand in front of the next one and be hit in its stead.
    world->DestroyImmediate(box);
  }
}

TEST_F(SceneRays, TheLayerMaskChoosesWhatCanBeHit) {
  auto* box = Box(10, 8);
  // The mask has one bit per layer, so 1 << 8 admits layer 8 alone and its complement admits all
  // the others.
  EXPECT_EQ(RaycastHits::GetColliderHitedRaycast(*camera, centre, 1 << 8), box);
  EXPECT_EQ(RaycastHits::GetColliderHitedRaycast(*camera, centre, ~(1 << 8)), nullptr);
  EXPECT_EQ(RaycastHits::GetColliderHitedRaycast<Marker>(*camera, centre, 1 << 8), box->GetComponent<Marker>());
  EXPECT_EQ(RaycastHits::GetColliderHitedRaycast<Other>(*camera, centre, 1 << 8), nullptr);
  // With no mask given, a box on layer 8 is still found.
  EXPECT_EQ(RaycastHits::GetColliderHitedRaycast<Marker>(*camera, centre), box->GetComponent<Marker>());
}

TEST_F(SceneRays, TheCurrentPointerIsTheDefaultScreenPoint) {
  auto* box = Box(10, 0);
  platform::Input::SetPointer(false, {270, 480});
  EXPECT_EQ(RaycastHits::GetColliderHitedRaycast(*camera, platform::Physics::AllLayers), box);
  platform::Input::SetPointer(false, {0, 0});
  EXPECT_EQ(RaycastHits::GetColliderHitedRaycast(*camera, platform::Physics::AllLayers), nullptr)
      << "the corner ray passes beside the box";
}

}  // namespace
