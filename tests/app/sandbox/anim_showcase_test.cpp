/*
 * Steps the animation showcase prefab without a window and checks what its actors have done after
 * 2, 6 and 10 seconds of game time. The fixture registers the component and marker types and
 * points the shared asset database at the test assets before the prefab is loaded. The one test
 * moves a single world forward in three stretches, so each group of expectations builds on the
 * time already spent.
 */
#include <gtest/gtest.h>

#include "app/sandbox/anim_showcase.h"
#include "app/sandbox/sandbox.h"
#include "platform/anim/animator.h"
#include "platform/anim/register.h"
#include "platform/assets/asset_database.h"
#include "platform/fx/register.h"
#include "platform/physics/physics.h"
#include "platform/render/register.h"
#include "platform/timeline/cutscene_player.h"
#include "platform/timeline/register.h"
#include "platform/timeline/signal_receiver.h"
#include "tests/testkit/test_world.h"

using namespace platform;
using sandbox::AnimDemoCycle;

namespace {

// The game's pause marker kind is registered by the game; the cut-scene file names it.
class PauseMarker : public SignalMarker {};

// The animation showcase prefab with the committed characters, headless.
class AnimShowcase : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAnimTypes();
    RegisterTimelineTypes();
    RegisterRenderTypes();
    RegisterPhysicsTypes();
    RegisterFxTypes();
    sandbox::RegisterSandboxTypes();
    // The registry is reached through static calls, so the kind may already be there from an
    // earlier test in this process; it is registered only when Make finds nothing under the name.
    if (!MarkerTypes::Make("PauseSignalEmitter")) MarkerTypes::Register<PauseMarker>("PauseSignalEmitter");
    db.Clear();
    db.setRoot(testkit::AssetDir());
  }
  void TearDown() override { db.Clear(); }
  SceneObject* Spawn(const std::string& prefab) {
    return tw->Instantiate(*db.LoadPrefab("prefabs/" + prefab)->root());
  }

  testkit::TestWorld tw{0.05f};
  AssetDatabase& db = AssetDatabase::get();
};

TEST_F(AnimShowcase, TheShowcaseRunsTheRobberShootsWithTheGuardAndLoopsTheVan) {
  SceneObject* show = Spawn("AnimShowcase");
  SceneObject* robber = show->transform()->Find("Robber")->sceneObject();
  SceneObject* guard = show->transform()->Find("Guard")->sceneObject();
  Transform* van = show->transform()->Find("Van");
  auto* player = show->transform()->Find("VanCutscene")->sceneObject()->GetComponent<CutscenePlayer>();
  const Vec3 robberStart = robber->transform()->position();
  const Vec3 vanStart = van->position();
  tw.StepSeconds(2.f);
  EXPECT_GT(glm::length(robber->transform()->position() - robberStart), 3.f);
  EXPECT_TRUE(robber->GetComponent<Animator>()->IsInState(0, "Locomotion"));
  EXPECT_TRUE(robber->GetComponent<Animator>()->IsInState(1, "Carry"));
  EXPECT_EQ(player->state(), CutsceneState::Paused);  // at its marker since 1 s, resumes at 2.5 s
  tw.StepSeconds(4.f);
  EXPECT_EQ(guard->GetComponent<AnimDemoCycle>()->shotsHeard, 1);
  EXPECT_GT(glm::length(van->position() - vanStart), 10.f);
  tw.StepSeconds(4.f);  // stopped at 7.5 s, back and playing again at 9.5 s
  EXPECT_EQ(player->state(), CutsceneState::Playing);
  // The van was over 10 units away at 6 s, so being within 2 at 10 s means it was put back and has
  // driven for only the half second since 9.5 s.
  EXPECT_LT(glm::length(van->position() - vanStart), 2.f);
  // Counts over the whole run, loading the prefab included.
  EXPECT_EQ(tw.log().Count(LogLevel::Warning), 0);
}

}  // namespace
