// The escape: the leave area opening at the level's minimum, its preparation and cancel, the
// van's doors, the reward's bonus and the target pointer.
#include "game/camera/controller_virtual_cameras.h"
#include "game/heist/camera_controller.h"
#include "game/heist/leave_camera.h"
#include "game/level/scene/level.h"
#include "tests/game/heist/heist_fixture.h"

namespace heist_test {
namespace {

using game::level::Level;
using game::level::LevelsManager;

// Puts the player, a van at z = 8 with the leave target as its child, and a leave area tied to
// that target into one world. The hooks each append a word to `events`, so a test can check the
// order of what happened as well as whether it happened.
struct Escape : Street {
  Escape() {
    ch = MakePlayer();
    level = LevelsManager::currentLevel();
    SceneObject* vanObj = tw.Create("Van");
    vanObj->transform()->setPosition(Vec3(0, 0, 8));
    SceneObject* inside = tw.Create("LeaveTarget", vanObj->transform());
    SceneObject* areaObj = tw.Create("Leave Area");
    area = areaObj->AddComponent<LeaveArea>();
    // Durations in the tests are chosen around this one second: 0.8 s stays short of it and 1.05 s
    // gets past it with a little room for frame rounding.
    area->_prepareTime = 1;
    area->_prepareBar = Ref<ActionLoadingBar>(MakeBar(areaObj->transform()));
    area->_leaveTarget = Ref<Transform>(inside->transform());
    sprite = areaObj->AddComponent<SpriteRenderer>();
    sprite->setColor(Color(1, 1, 1, 1));
    area->_sprite = Ref<SpriteRenderer>(sprite);
    van = vanObj->AddComponent<Van>();
    van->_leaveArea = Ref<LeaveArea>(area);
    area->OnStartLeave.Add([this] { events.push_back("start"); });
    area->OnCancelLeave.Add([this] { events.push_back("cancel"); });
    GameManager::OnCompleted.Add([this] { events.push_back("completed"); });
    ch->OnReachedLeaveTarget.Add([this] { events.push_back("reached"); });
    tw.Step(2);
    StartLevel();
  }
  CharacterController* ch = nullptr;
  Level* level = nullptr;
  LeaveArea* area = nullptr;
  SpriteRenderer* sprite = nullptr;
  Van* van = nullptr;
  std::vector<std::string> events;
};

TEST_F(Escape, OpensOnTheBankingThatReachesTheMinimumExactly) {
  // Asserted first because the sums below are split around it: 3 stays one short and the next 1
  // lands exactly on 4, which shows that reaching the minimum is enough.
  ASSERT_EQ(level->MinMoney(), 4);  // 0.4 × (4 + 6)
  level->CollectMoney(3);
  EXPECT_FALSE(area->isEnabled());
  area->OnTriggerEnter(SolidOf(ch));
  EXPECT_FALSE(area->isPreparing()) << "inert below the minimum";
  level->CollectMoney(1);
  EXPECT_TRUE(area->isEnabled());
  EXPECT_FALSE(area->isPreparing()) << "standing in it already: he has to enter again";
  tw.StepSeconds(0.5f);
  EXPECT_NE(sprite->color(), Color(1, 1, 1, 1)) << "the marking blinks once open";
}

TEST_F(Escape, SteppingOutCancelsAndSteppingBackRestartsTheFullPreparation) {
  level->CollectMoney(4);
  area->OnTriggerEnter(SolidOf(ch));
  EXPECT_TRUE(area->_prepareBar->isLoading());
  tw.StepSeconds(0.8f);
  area->OnTriggerExit(SolidOf(ch));
  EXPECT_FALSE(area->_prepareBar->isLoading());
  area->OnTriggerEnter(SolidOf(ch));
  // Two stretches of 0.8 s add up to 1.6 s, more than the whole preparation. Had the first stretch
  // been kept, the level would complete here.
  tw.StepSeconds(0.8f);
  EXPECT_FALSE(GameManager::isCompleted()) << "the bar started again from empty";
  EXPECT_EQ(events, (std::vector<std::string>{"start", "cancel", "start"}));
}

TEST_F(Escape, ACompletedPreparationCompletesTheLevelAtOnceAndTheWalkEndsInTheVan) {
  level->CollectMoney(4);
  area->OnTriggerEnter(SolidOf(ch));
  tw.StepSeconds(1.05f);
  EXPECT_TRUE(GameManager::isCompleted());
  EXPECT_TRUE(ch->isLeaving());
  EXPECT_FALSE(area->isEnabled());
  // No "reached" yet: completion comes with the end of the preparation, while the walk to the van
  // is still going on. There is no "cancel" either, although the area has just been disabled with
  // him inside.
  EXPECT_EQ(events, (std::vector<std::string>{"start", "completed"}));
  tw.StepSeconds(0.6f);
  EXPECT_EQ(events, (std::vector<std::string>{"start", "completed", "reached"}));
  EXPECT_FALSE(area->sceneObject()->activeSelf()) << "the marking faded away";
}

TEST_F(Escape, TheCameraStopsFollowingWhereItIsWhenTheLevelCompletes) {
  SceneObject* rigObj = tw.Create("Rig");
  auto* rig = rigObj->AddComponent<VirtualCamera>();
  rig->setFollow(ch->transform());
  rig->setLookAt(ch->transform());
  rig->setOffset(Vec3(0, 10, -7));
  auto* cam = rigObj->AddComponent<CameraController>();
  cam->_virtualCamera = Ref<VirtualCamera>(rig);
  // Taken while the rig still follows him. After completion both targets are gone, so the rig must
  // keep the position it had instead of working it out from a target.
  const Vec3 there = rig->DesiredPosition();
  GameManager::Instance->MakeCompleted();
  EXPECT_EQ(rig->follow(), nullptr);
  EXPECT_EQ(rig->lookAt(), nullptr);
  EXPECT_LT(glm::length(rig->DesiredPosition() - there), 1e-4f);
}

// The scene's two views, as the main scene has them: the play rig following the robber and
// the leave rig, off until the robber stands in the open leave area.
TEST_F(Escape, TheCameraBlendsToTheLeaveViewWhileHeStandsInTheOpenAreaAndBack) {
  // A local that goes away before the fixture's world does, while two components hold references
  // to it. Turning the cameras off at the end makes them take their views out while it still
  // exists.
  engine::camera::VirtualCamerasManager views;
  SceneObject* playObj = tw.Create("Play Rig");
  auto* play = playObj->AddComponent<VirtualCamera>();
  play->setFollow(ch->transform());
  SceneObject* leaveObj = tw.Create("Leave Rig");
  auto* leave = leaveObj->AddComponent<VirtualCamera>();
  leaveObj->SetActive(false);
  SceneObject* camerasObj = tw.Create("Cameras");
  // Stays inactive while its fields are filled in, so that whatever the components do on
  // activation finds them set.
  camerasObj->SetActive(false);
  auto* controller = camerasObj->AddComponent<engine::camera::ControllerVirtualCameras>();
  controller->_camerasInfo = Ref<engine::camera::VirtualCamerasManager>(&views);
  controller->_defaultSwitch = "Play";
  controller->_views = {engine::camera::CameraView("Play", play), engine::camera::CameraView("Leave", leave)};
  auto* cues = camerasObj->AddComponent<game::heist::LeaveCamera>();
  cues->_camerasInfo = Ref<engine::camera::VirtualCamerasManager>(&views);
  camerasObj->SetActive(true);
  tw.Step();
  EXPECT_EQ(VirtualCamera::live(), play);

  area->OnTriggerEnter(SolidOf(ch));
  EXPECT_EQ(VirtualCamera::live(), play) << "the area is not open yet";
  level->CollectMoney(4);
  // The earlier entry was made while the area was closed and does not count, so the view switches
  // on this new one.
  area->OnTriggerEnter(SolidOf(ch));
  EXPECT_EQ(VirtualCamera::live(), leave);
  EXPECT_FALSE(playObj->activeSelf());
  EXPECT_EQ(leave->follow(), area->transform());
  area->OnTriggerExit(SolidOf(ch));
  EXPECT_EQ(VirtualCamera::live(), play);
  EXPECT_FALSE(leaveObj->activeSelf());

  area->OnTriggerEnter(SolidOf(ch));
  tw.StepSeconds(1.05f);
  ASSERT_TRUE(GameManager::isCompleted());
  EXPECT_EQ(VirtualCamera::live(), leave) << "the van drives off in the leave view";
  // His collider going off as he gets in makes the area say "cancel": no step out.
  area->OnCancelLeave.Invoke();
  EXPECT_EQ(VirtualCamera::live(), leave);
  camerasObj->SetActive(false);
  EXPECT_TRUE(views.views().empty());
}

struct Bonus {
  int current, max;
  int bonus;
};

TEST_F(Escape, TheRewardsBonusStepsUpAtExactlySeventyAndNinetyPercent) {
  SceneObject* panel = tw.Create("Reward");
  auto* reward = panel->AddComponent<Reward>();
  // Pairs of rows sit on both sides of each step: 6 of 10 gives 100 and 7 gives 250, 8 gives 250
  // and 9 gives 500. The ratio is a float quotient, so 7/10 and 9/10 must not fall just short of
  // the limits they are compared with.
  const Bonus cases[] = {{0, 10, 100}, {6, 10, 100}, {7, 10, 250}, {8, 10, 250}, {9, 10, 500}, {10, 10, 500}};
  for (const auto& c : cases)
    EXPECT_EQ(reward->BonusFor(static_cast<float>(c.current) / static_cast<float>(c.max)), c.bonus) << c.current;
  SceneObject* label = tw.Create("Count", panel->transform());
  auto* text = label->AddComponent<Text>();
  reward->_moneyCountText = Ref<Text>(text);
  level->CollectMoney(7);  // of 10: two-star bonus
  reward->Show();
  tw.StepSeconds(0.5f);
  // Skips the "+ " in front of the number. Half a second in, the count must be under way, strictly
  // between 0 and the final 257, which is the 7 collected plus the bonus of 250.
  const int halfway = std::stoi(text->text().substr(2));
  EXPECT_GT(halfway, 0);
  EXPECT_LT(halfway, 257);
  tw.StepSeconds(0.6f);
  EXPECT_EQ(text->text(), "+ 257");
}

TEST_F(Escape, ThePointerBobsAndPulsesThenShrinksAwayAtTheFirstTouchStillBobbing) {
  SceneObject* obj = tw.Create("Pointer");
  obj->transform()->setPosition(Vec3(0, 2, 3));
  auto* pointer = obj->AddComponent<TargetPointer>();
  tw.StepSeconds(0.3f);
  EXPECT_GT(obj->transform()->position().y, 2.f);
  EXPECT_GT(obj->transform()->localScale().x, 1.f);
  pointer->OnTriggerEnter(SolidOf(ch));
  EXPECT_FALSE(pointer->isActive());
  const float y = obj->transform()->position().y;
  tw.StepSeconds(0.1f);
  EXPECT_NE(obj->transform()->position().y, y) << "still bobbing";
  EXPECT_LT(obj->transform()->localScale().x, 1.f);
  tw.StepSeconds(0.15f);
  // `isActive` drops at the touch itself, but the object goes off when the shrinking is done, here
  // within 0.25 s.
  EXPECT_FALSE(obj->activeSelf());
}

}  // namespace
}  // namespace heist_test
