/*
 * Draws the animation showcase off-screen and checks the colours at points taken from the
 * characters' skeletons. The fixture builds its own scene from a camera, a sun and the prefab,
 * after registering the types and emptying the shared asset database. A test steps the world,
 * draws and keeps a picture, and only then reads pixels, finding each one by projecting a bone to
 * the screen, so the checks follow the characters wherever they have moved.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/sandbox/sandbox.h"
#include "platform/anim/animator.h"
#include "platform/anim/register.h"
#include "platform/assets/asset_database.h"
#include "platform/fx/register.h"
#include "platform/input/input.h"
#include "platform/core/screen.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/register.h"
#include "platform/timeline/register.h"
#include "platform/window/window.h"
#include "tests/testkit/picture.h"

using namespace platform;

namespace {

using testkit::Pixel;

// The animation showcase drawn off-screen; the picture is kept for a look by eye.
class ShowcasePicture : public testkit::PictureTest {
 protected:
  void SetUp() override {
    HEIST_OPEN_GL_OR_SKIP();
    RegisterAnimTypes();
    RegisterTimelineTypes();
    RegisterRenderTypes();
    RegisterPhysicsTypes();
    RegisterFxTypes();
    sandbox::RegisterSandboxTypes();
    AssetDatabase::get().Clear();
    AssetDatabase::get().setRoot(testkit::AssetDir());
    tw = std::make_unique<testkit::TestWorld>(1.f / 60.f);
    tw->world().CreateScene("Showcase");
    SceneObject* cam = tw->Create("Main Camera");
    cam->setTag("MainCamera");
    cam->AddComponent<Camera>();
    cam->AddComponent<CameraBrain>();
    SceneObject* sun = tw->Create("Sun");
    sun->transform()->setEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();
    show = tw->world().Instantiate(*AssetDatabase::get().LoadPrefab("prefabs/AnimShowcase")->root());
  }
  // Hides the base class's Draw() without arguments, so a test of this fixture has to name a file
  // for each picture. The drawing comes first, as Keep needs a finished picture.
  void Draw(const std::string& file) {
    PictureTest::Draw();
    Keep(file);
  }
  // The offset is in the bone's own space: {0, 0.14, 0} moves along the bone's y axis however the
  // character leans. Call it after Draw with no step in between, or the bone will have left the
  // place where it was drawn.
  Pixel AtBone(const char* character, HumanBone bone, Vec3 offset = Vec3(0)) const {
    auto* a = show->transform()->Find(character)->sceneObject()->GetComponent<Animator>();
    return At(Vec2(Camera::main()->WorldToScreenPoint(a->BoneTransform(bone)->TransformPoint(offset))));
  }

  // Not owned here: the instance lives in the world that SetUp creates.
  SceneObject* show = nullptr;
};

TEST_F(ShowcasePicture, TheRobberRunsInFrontOfTheCameraAndTheGuardAims) {
  tw->StepSeconds(2.f);  // the guard aims from 1.5 s
  Draw("anim_showcase.png");
  // The robber's dark top where its chest is, with the camera following it.
  const Pixel chest = AtBone("Robber", HumanBone::Chest, {0, 0.14f, 0});
  // A sum below 300 is an average below 100 per channel: (90, 90, 90) gives 270 and passes, (110,
  // 110, 110) gives 330 and fails.
  EXPECT_LT(chest.r + chest.g + chest.b, 300) << chest.r << " " << chest.g << " " << chest.b;
  const Vec3 screen = Camera::main()->WorldToScreenPoint(show->transform()
                                                             ->Find("Robber")
                                                             ->sceneObject()
                                                             ->GetComponent<Animator>()
                                                             ->BoneTransform(HumanBone::Hips)
                                                             ->position());
  // In a picture 540 wide this allows 270 plus or minus 108.
  EXPECT_NEAR(screen.x, w / 2.f, w * 0.2f);
  // The guard's blue uniform.
  const Pixel guard = AtBone("Guard", HumanBone::Chest, {0, 0.14f, 0});
  EXPECT_GT(guard.b, guard.r + 30) << guard.r << " " << guard.g << " " << guard.b;

  // Later on the camera is still on the robber, wherever the run has taken it.
  tw->StepSeconds(2.5f);
  // The world is now at 4.5 s, as the steps add up.
  Draw("anim_showcase_later.png");
  const Pixel later = AtBone("Robber", HumanBone::Chest, {0, 0.14f, 0});
  EXPECT_LT(later.r + later.g + later.b, 300) << later.r << " " << later.g << " " << later.b;
}

}  // namespace
