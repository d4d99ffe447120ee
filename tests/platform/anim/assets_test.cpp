/*
 * Loads the committed animation assets and prefabs through the shared asset database and plays
 * them as the game would. The types named in the files are registered first, then the database is
 * emptied and pointed at the asset folder; each test then loads or spawns what it needs and steps
 * the world at 0.05 s a frame. The checks cover the names, bones, events and timing that code
 * relies on, so an edited asset that breaks one of them fails here.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/anim/animator.h"
#include "platform/anim/register.h"
#include "platform/fx/register.h"
#include "platform/physics/physics.h"
#include "platform/render/register.h"
#include "platform/render/renderer.h"
#include "platform/timeline/cutscene_player.h"
#include "platform/timeline/register.h"
#include "platform/timeline/signal_receiver.h"
#include "tests/platform/anim/anim_fixture.h"

using namespace platform;

namespace {

// The game's pause marker kind is registered by the game; the cut-scene file names it.
class PauseMarker : public SignalMarker {};

// The committed characters, props, clips and controllers, as the game loads them.
class AnimAssets : public ::testing::Test {
 protected:
  // Registration comes before any load, because the files refer to components and markers by
  // registered name.
  void SetUp() override {
    RegisterAnimTypes();
    RegisterTimelineTypes();
    RegisterRenderTypes();
    RegisterPhysicsTypes();
    RegisterFxTypes();
    if (!MarkerTypes::Make("PauseSignalEmitter")) MarkerTypes::Register<PauseMarker>("PauseSignalEmitter");
    // The database is one per process, so assets left by another test are dropped before the root
    // changes.
    db.Clear();
    db.setRoot(testkit::AssetDir());
  }
  void TearDown() override { db.Clear(); }
  // Gives the test its own copy of the prefab, so changes to it do not reach the loaded asset.
  SceneObject* Spawn(const std::string& prefab) {
    return tw->Instantiate(*db.LoadPrefab("prefabs/" + prefab)->root());
  }

  testkit::TestWorld tw{0.05f};
  AssetDatabase& db = AssetDatabase::get();
};

TEST_F(AnimAssets, EveryClipAndControllerLoads) {
  for (const char* folder : {"anim/clips", "anim/controllers", "anim/cutscenes", "anim/signals", "anim/rig"})
    for (const auto& e : std::filesystem::recursive_directory_iterator(testkit::AssetDir() / folder)) {
      if (!e.is_regular_file()) continue;
      std::string rel = std::filesystem::relative(e.path(), testkit::AssetDir()).generic_string();
      // LoadAsset wants the path without its ending: "anim/controllers/Robber.asset.json" becomes
      // "anim/controllers/Robber". The cut goes by length alone, so files in these folders must
      // carry that ending.
      rel = rel.substr(0, rel.size() - std::string(".asset.json").size());
      EXPECT_NO_THROW(db.LoadAsset(rel)) << rel;
    }
}

// These names and types are a contract between the controller files and the code that sets them;
// renaming a parameter in an asset breaks it without a compile error.
TEST_F(AnimAssets, ControllersOfferTheParametersTheGameSets) {
  struct Case {
    const char* controller;
    const char* parameter;
    AnimParameterType type;
  };
  const Case cases[] = {
      {"Robber", "speed", AnimParameterType::Float},
      {"Robber", "carry_hose", AnimParameterType::Bool},
      {"Robber", "shock", AnimParameterType::Trigger},
      {"Robber", "get_up", AnimParameterType::Trigger},
      {"Guard", "speed", AnimParameterType::Float},
      {"Guard", "aim", AnimParameterType::Trigger},
      {"Guard", "shot", AnimParameterType::Trigger},
      {"Van", "open_leave", AnimParameterType::Trigger},
      {"Van", "close_leave", AnimParameterType::Trigger},
      {"Van", "open_back", AnimParameterType::Trigger},
      {"Van", "close_back", AnimParameterType::Trigger},
      {"Star", "fill", AnimParameterType::Trigger},
      {"Reward", "show", AnimParameterType::Trigger},
      {"CoinLabel", "collect", AnimParameterType::Trigger},
  };
  for (const auto& c : cases) {
    auto* ctrl = db.Load<AnimationStateMachine>(std::string("anim/controllers/") + c.controller);
    const int i = ctrl->ParameterIndex(c.parameter);
    // A missing parameter gives a negative index, so the test has to stop here before using it on
    // the list.
    ASSERT_GE(i, 0) << c.controller << " " << c.parameter;
    EXPECT_EQ(ctrl->_parameters[static_cast<size_t>(i)]._type, c.type) << c.controller << " " << c.parameter;
  }
}

TEST_F(AnimAssets, HumanoidBoneIdsMapToTheRigOfBothCharacters) {
  struct Case {
    HumanBone bone;
    const char* name;
  };
  const Case cases[] = {{HumanBone::Hips, "Hips"},           {HumanBone::LeftFoot, "LeftFoot"},
                        {HumanBone::RightFoot, "RightFoot"}, {HumanBone::Head, "Head"},
                        {HumanBone::LeftToes, "LeftToes"},   {HumanBone::RightToes, "RightToes"},
                        {HumanBone::Chest, "Chest"},         {HumanBone::RightHand, "RightHand"}};
  for (const char* character : {"Robber", "Guard"}) {
    auto* a = Spawn(character)->GetComponent<Animator>();
    ASSERT_NE(a, nullptr) << character;
    for (const auto& c : cases) {
      // BoneTransform finds the bone through the rig's mapping, and the name check shows that the
      // mapping leads to the right one.
      Transform* t = a->BoneTransform(c.bone);
      ASSERT_NE(t, nullptr) << character << " " << c.name;
      EXPECT_EQ(t->sceneObject()->name(), c.name) << character;
    }
    // The standard numbering: the ids the ragdoll uses.
    EXPECT_EQ(a->BoneTransform(0), a->BoneTransform(HumanBone::Hips));
    EXPECT_EQ(a->BoneTransform(10)->sceneObject()->name(), "Head");
    // Two kinds of absence differ: a valid id whose bone the rig lacks gives null, while a number
    // outside the range of ids throws.
    EXPECT_EQ(a->BoneTransform(HumanBone::Jaw), nullptr);  // the low-poly rig has none
    EXPECT_THROW(a->BoneTransform(55), ArgumentOutOfRangeException);
    EXPECT_THROW(a->BoneTransform(-1), ArgumentOutOfRangeException);
  }
}

// Follows the whole fall: shock, lying down, get_up, and back to Locomotion. The counter supplies
// the GotUp operation that the clip's event calls, and one call is expected even though playback
// goes on afterwards.
TEST_F(AnimAssets, RobberFallsOnShockAndReportsGettingUpOnce) {
  SceneObject* robber = Spawn("Robber");
  auto* counter = robber->AddComponent<animtest::EventCounter>();
  auto* a = robber->GetComponent<Animator>();
  // Taken before the first frame, so the height comes from the prefab's own pose and not from a
  // clip.
  const float standing = a->BoneTransform(HumanBone::Hips)->localPosition().y;
  a->FireTrigger(Animator::ParameterId("shock"));
  tw.StepSeconds(1.f);
  EXPECT_TRUE(a->IsInState(0, "Shock"));
  EXPECT_LT(a->BoneTransform(HumanBone::Hips)->localPosition().y, standing - 0.5f);
  a->FireTrigger(Animator::ParameterId("get_up"));
  tw.StepSeconds(3.f);
  EXPECT_EQ(counter->gotUp, 1);
  EXPECT_TRUE(a->IsInState(0, "Locomotion"));
  EXPECT_NEAR(a->BoneTransform(HumanBone::Hips)->localPosition().y, standing, 0.05f);
}

// Both robbers start together and run at the same speed, so their legs are in the same phase and
// can be compared directly. The hose parameter is the one difference between them.
TEST_F(AnimAssets, CarryingTheHoseMovesTheArmsAndLeavesTheLegsRunning) {
  SceneObject* a1 = Spawn("Robber");
  SceneObject* a2 = Spawn("Robber");
  for (SceneObject* r : {a1, a2})
    r->GetComponent<Animator>()->SetFloatParameter(Animator::ParameterId("speed"), 1.f);
  a2->GetComponent<Animator>()->SetBoolParameter(Animator::ParameterId("carry_hose"), true);
  tw.StepSeconds(1.f);
  auto bone = [](SceneObject* r, HumanBone b) {
    return r->GetComponent<Animator>()->BoneTransform(b)->localRotation();
  };
  // Angles are in degrees: the legs must agree almost exactly, while the arm must differ clearly.
  EXPECT_LT(Angle(bone(a1, HumanBone::LeftUpperLeg), bone(a2, HumanBone::LeftUpperLeg)), 0.01f);
  EXPECT_GT(Angle(bone(a1, HumanBone::RightUpperArm), bone(a2, HumanBone::RightUpperArm)), 10.f);
}

// The shot has to come from the clip's event and not from the trigger: 0.1 s after the trigger the
// count is still 0, and it is 1 once the clip has played on. The guard then returns to Locomotion
// without another trigger.
TEST_F(AnimAssets, GuardAimsShootsAtTheFiringMomentAndWalksOn) {
  SceneObject* guard = Spawn("Guard");
  auto* counter = guard->AddComponent<animtest::EventCounter>();
  auto* a = guard->GetComponent<Animator>();
  a->FireTrigger(Animator::ParameterId("aim"));
  tw.StepSeconds(0.5f);
  EXPECT_TRUE(a->IsInState(0, "Aim"));
  a->FireTrigger(Animator::ParameterId("shot"));
  tw.StepSeconds(0.1f);
  EXPECT_EQ(counter->shot, 0);  // before the recoil peak
  tw.StepSeconds(1.5f);
  EXPECT_EQ(counter->shot, 1);
  EXPECT_TRUE(a->IsInState(0, "Locomotion"));
}

TEST_F(AnimAssets, BlendShapesSwellTheCashMachineAndTheGuard) {
  struct Case {
    const char* prefab;
    const char* part;
  };
  const Case cases[] = {{"ATM", "ATM/Body"}, {"Guard", "Guard/Hips/Spine/Chest/ChestMesh"}};
  for (const auto& c : cases) {
    SceneObject* o = Spawn(c.prefab);
    Transform* part =
        o->transform()->root()->Find(std::string(c.part).substr(std::string(c.part).find('/') + 1));
    ASSERT_NE(part, nullptr) << c.part;
    auto* r = part->sceneObject()->GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(r, nullptr) << c.part;
    ASSERT_GE(r->blendShapeCount(), 1) << c.part;
    Mesh rest, swollen;
    // Set to 0 explicitly, so the rest shape does not depend on a weight saved in the prefab. Each
    // bake uses the weight set just before it, and 100 is the full shape.
    r->SetBlendShapeWeight(0, 0);
    r->BakeMesh(rest);
    r->SetBlendShapeWeight(0, 100);
    r->BakeMesh(swollen);
    EXPECT_GT(swollen.bounds().size().x, rest.bounds().size().x * 1.1f) << c.part;
    EXPECT_FLOAT_EQ(r->GetBlendShapeWeight(0), 100.f);
  }
}

TEST_F(AnimAssets, VanDoorsOpenAndCloseByTheirTriggers) {
  SceneObject* van = Spawn("Van");
  auto* a = van->GetComponent<Animator>();
  Transform* leave = van->transform()->Find("LeaveDoor");
  Transform* back = van->transform()->Find("BackDoorLeft");
  // The angle from the identity rotation, in degrees and without a sign: 0 is closed, but the side
  // a door swings to is not checked.
  auto yaw = [](Transform* t) { return Angle(t->localRotation(), Quat(1, 0, 0, 0)); };
  a->FireTrigger(Animator::ParameterId("open_leave"));
  tw.StepSeconds(1.f);
  EXPECT_NEAR(yaw(leave), 100.f, 1.f);
  EXPECT_NEAR(yaw(back), 0.f, 0.01f);
  // Both triggers are set before the same frame and must both take effect: one door opens while
  // the other closes within the same second.
  a->FireTrigger(Animator::ParameterId("open_back"));
  a->FireTrigger(Animator::ParameterId("close_leave"));
  tw.StepSeconds(1.f);
  EXPECT_NEAR(yaw(leave), 0.f, 1.f);
  EXPECT_NEAR(yaw(back), 110.f, 1.f);
}

// The pause travels from marker to signal, from the signal to the receiver's reaction, and from
// there to Pause on the player. The test wires this up in code and plays the committed sequence
// through it.
TEST_F(AnimAssets, TheVanLeaveCutsceneDrivesTheVanAndStopsAtItsPauseMarker) {
  SceneObject* van = Spawn("Van");
  van->transform()->setPosition({4, 0, 0});
  SceneObject* director = tw.Create("LeaveCutscene");
  auto* player = director->AddComponent<CutscenePlayer>();
  player->setAsset(db.Load<CutsceneSequence>("anim/cutscenes/VanLeave"));
  // Links the name used in the sequence to the van in this world; it has to be set before Play.
  player->_bindings = {{"Van", Ref<SceneObject>(van)}};
  const auto& markers = player->sequence()->markerTrack()->markers;
  ASSERT_EQ(markers.size(), 1u);
  // The file names the marker kind as text, and the cast proves that the registered class was made
  // for it.
  EXPECT_NE(dynamic_cast<PauseMarker*>(markers[0].get()), nullptr);
  auto* receiver = director->AddComponent<SignalReceiver>();
  receiver->AddReaction(markers[0]->signal.get()).callbacks.Add(player, &CutscenePlayer::Pause);

  player->Play();
  tw.StepSeconds(2.f);
  EXPECT_EQ(player->state(), CutsceneState::Paused);
  // The clock must stand exactly on the marker, not on the frame that reached or passed it.
  EXPECT_DOUBLE_EQ(player->time(), markers[0]->time);
  const Vec3 atPause = van->transform()->position();
  EXPECT_GT(atPause.z, 0.5f);
  // The van was placed at x 4 and still is while it has moved along z, so up to here the cut-scene
  // keeps its sideways position.
  EXPECT_NEAR(atPause.x, 4.f, 1e-3f);
  player->Resume();
  // Six more seconds take the sequence to its end, where the player stops by itself with the van
  // well clear of the pause point.
  tw.StepSeconds(6.f);
  EXPECT_EQ(player->state(), CutsceneState::Stopped);
  EXPECT_GT(glm::length(van->transform()->position() - atPause), 10.f);
}

}  // namespace
