// The game's own main scene played headless, on the shipped levels, by a joystick that a script
// steers from what it sees (as a player's thumb would), from the start to the van.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/registration.h"
#include "game/apps/apps_integration.h"
#include "game/apps/events.h"
#include "game/coin/coins_data.h"
#include "game/flow/manager/game_manager.h"
#include "game/heist/action_loading_bar.h"
#include "game/heist/atm.h"
#include "game/heist/character_controller.h"
#include "game/heist/hose.h"
#include "game/heist/hose_point.h"
#include "game/heist/leave_area.h"
#include "game/heist/money.h"
#include "game/level/scene/level.h"
#include "platform/core/application.h"
#include "platform/input/joystick.h"
#include "platform/render/camera.h"
#include "platform/timeline/cutscene_player.h"
#include "tests/testkit/test_world.h"

using namespace platform;
using namespace game::heist;
using game::level::Level;
using game::level::LevelsManager;

namespace {

struct MainGame : ::testing::Test {
  testkit::TempDir data;
  testkit::TestWorld w;
  CharacterController* robber = nullptr;
  Level* level = nullptr;

  void SetUp() override {
    GameManager::ResetStatics();
    MoneyHolder::OnFill.Clear();
    MoneyHolder::OnEmpty.Clear();
    app::RegisterAllTypes();
    Application::setHeadless(true);
    Application::setPersistentDataPath(data.path());
    auto& db = AssetDatabase::get();
    db.Clear();
    db.setRoot(testkit::AssetDir());
    db.InstallSceneBuilder(w.world());
    app::InstallModules(w.world());
  }
  void TearDown() override {
    AssetDatabase::get().Clear();
    GameManager::ResetStatics();
    apps::EventsLogger::ClearEvents();
    apps::ResetAppsStartup();
  }
  // Opens the game at the catalogue's level `idLevel`, shown to the player as level 1.
  void Open(int idLevel) {
    AssetDatabase::get().Load<game::level::LevelsData>("settings/LevelsData")->_data.idLevel = idLevel;
    w->LoadScene("Main");
    ASSERT_EQ(w->lastLoadError(), "");
    apps::ResetAppsStartup();
    apps::RunAppsStartup();
    w.Step(3);
    robber = w.world().FindFirst<CharacterController>();
    level = LevelsManager::currentLevel();
    ASSERT_NE(robber, nullptr);
    ASSERT_NE(level, nullptr);
  }
  Joystick& stick() { return *Joystick::instance(); }
  Vec3 At() const { return robber->transform()->position(); }
  static Vec3 Flat(Vec3 v) { return Vec3(v.x, 0, v.z); }

  // Pushes the stick toward `target` until he is within `reach` or `done` holds.
  bool RunTo(const Vec3& target, float reach, const std::function<bool()>& done = nullptr, float seconds = 8) {
    const int frames = static_cast<int>(seconds / w.frameTime);
    for (int i = 0; i < frames; ++i) {
      const Vec3 d = Flat(target - At());
      if (glm::length(d) < reach || (done && done())) {
        stick().SetScripted(Vec2(0), false);
        return true;
      }
      const Vec3 u = glm::normalize(d);
      stick().SetScripted(Vec2(u.x, u.z), true);
      w.Step(1);
    }
    stick().SetScripted(Vec2(0), false);
    return false;
  }
  bool WaitFor(const std::function<bool()>& done, float seconds) {
    stick().SetScripted(Vec2(0), false);
    return w.StepUntil(done, static_cast<int>(seconds / w.frameTime));
  }
  // Loose bundles that can be picked up: active, on no stack or pile.
  std::vector<Money*> LooseMoney() {
    std::vector<Money*> out;
    for (Money* m : w.world().FindAll<Money>())
      if (!m->transform()->parent() || !m->transform()->parent()->parent())
        if (m->_trigger && !m->isMoving() && m->_rigidBody && !m->_rigidBody->isKinematic()) out.push_back(m);
    return out;
  }
  // Blows the machine (prepare in front of it, wait for the blow-out), then gathers its bundles.
  void Rob(ATM* atm) {
    Transform* t = atm->transform();
    const Vec3 front = t->position() + t->forward() * 1.2f;
    ASSERT_TRUE(RunTo(front, 0.3f, [&] { return atm->State() != BlowState::NotBlow; })) << atm->sceneObject()->name();
    Ref<ATM> ref(atm);
    ASSERT_TRUE(WaitFor([&] { return !ref; }, 5)) << "blown out";
    w.StepSeconds(0.8f);
    for (int round = 0; round < 40; ++round) {
      auto loose = LooseMoney();
      if (loose.empty()) break;
      Money* nearest = loose.front();
      for (Money* m : loose)
        if (glm::length(Flat(m->transform()->position() - At())) < glm::length(Flat(nearest->transform()->position() - At())))
          nearest = m;
      Ref<Money> target(nearest);
      RunTo(nearest->transform()->position(), 0.05f, [&] { return !target || target->isMoving(); }, 3);
    }
  }
  // Walks to the dropped nozzle and stands by it until it is back in his hand.
  void FetchNozzle() {
    auto* nozzle = w.world().FindFirst<HosePoint>();
    ASSERT_NE(nozzle, nullptr);
    ASSERT_TRUE(WaitFor([&] { return nozzle->isDetached() || robber->hoseAttached(); }, 3));
    if (robber->hoseAttached()) return;
    // It may still be falling, or dragged back by the shrinking hose: keep close to it (not on
    // top of it, his body would push it away) until it is back in his hand.
    bool back = false;
    for (int i = 0; i < 12 * 60 && !back; ++i) {
      const Vec3 d = Flat(nozzle->transform()->position() - At());
      const Vec3 u = glm::length(d) > 0.7f ? glm::normalize(d) : Vec3(0);
      stick().SetScripted(Vec2(u.x, u.z), glm::length(u) > 0);
      w.Step(1);
      back = robber->hoseAttached();
    }
    stick().SetScripted(Vec2(0), false);
    ASSERT_TRUE(back) << "picked up after its bar";
    w.StepSeconds(0.3f);
    EXPECT_EQ(nozzle->target(), robber->_attachPoint.get());
  }
  void Unload() {
    auto* area = w.world().FindFirst<CollectArea>();
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(RunTo(area->transform()->position(), 0.3f, [&] { return area->isCollecting(); }));
    ASSERT_TRUE(WaitFor([&] { return robber->MoneyHolder()->count() == 0; }, 10));
    w.StepSeconds(1.2f);  // the last flights land
  }
  void Escape() {
    auto* leave = w.world().FindFirst<LeaveArea>();
    ASSERT_NE(leave, nullptr);
    ASSERT_TRUE(leave->isEnabled()) << "the minimum is banked";
    const Vec3 door = leave->transform()->position();
    // Round the van's back to its side door.
    RunTo(Vec3(door.x, 0, At().z), 0.3f);
    ASSERT_TRUE(RunTo(door, 0.3f, [&] { return leave->isPreparing(); }));
    ASSERT_TRUE(WaitFor([&] { return GameManager::isCompleted(); }, 4));
  }
};

TEST_F(MainGame, AScriptedJoystickPlaysTheThreeMachineLevelFromTheStartToTheVan) {
  Open(1);
  ASSERT_EQ(level->MaxMoney(), 25);
  ASSERT_EQ(level->MinMoney(), 10);
  auto* coins = AssetDatabase::get().Load<engine::coin::CoinsData>("settings/CoinsData");
  const int32_t coinsBefore = coins->totalCoins();
  std::vector<int32_t> totals;
  level->OnCollectMoney.Add([&](int32_t t) { totals.push_back(t); });
  w.Step(10);
  EXPECT_LT(glm::length(Flat(At())), 1e-3f) << "nothing moves before the start";
  auto liveRig = [] {
    VirtualCamera* r = VirtualCamera::live();
    return r ? r->sceneObject()->name() : std::string("none");
  };
  EXPECT_EQ(liveRig(), "Camera Rig") << "the level starts in the play view";
  GameManager::Instance->MakeStarted();
  std::vector<ATM*> machines;
  for (auto& a : level->atms()) machines.push_back(a.get());
  auto* hose = Hose::Instance.get();
  ASSERT_NE(hose, nullptr);
  ASSERT_TRUE(WaitFor([&] { return hose->ropeGenerated(); }, 3)) << "the hose is laid and settled";
  const float laid = hose->minLength();
  for (ATM* atm : machines) {
    Rob(atm);
    if (HasFatalFailure()) return;
    FetchNozzle();
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(hose->curLength(), laid) << "dragged out, the hose grew";
  EXPECT_LE(hose->curLength(), hose->_maxLength);
  EXPECT_EQ(robber->MoneyHolder()->count(), 25u) << "every bundle on his back";
  Unload();
  if (HasFatalFailure()) return;
  EXPECT_EQ(level->CurrentMoney(), 25);
  ASSERT_FALSE(totals.empty());
  EXPECT_EQ(totals.back(), 25);
  EXPECT_EQ(coins->totalCoins(), coinsBefore + 25) << "each banked bundle went to the wallet";
  Escape();
  if (HasFatalFailure()) return;
  EXPECT_TRUE(GameManager::isCompleted());
  EXPECT_TRUE(robber->isLeaving());
  EXPECT_TRUE(w.log().Contains("Progress-Event, ProgressionStatus: Complete, progression: Level_1, score: 1"));
  bool progressSaved = false;
  for (auto& e : std::filesystem::recursive_directory_iterator(data.path()))
    if (e.path().filename().string().rfind("main.level.Data", 0) == 0) progressSaved = true;
  EXPECT_TRUE(progressSaved) << "the progress file was written";
  auto* progress = AssetDatabase::get().Load<game::level::LevelsData>("settings/LevelsData");
  EXPECT_EQ(progress->playerLevel(), 2);
  // The walk ends inside the van and the van drives off.
  auto* van = w.world().FindFirst<Van>();
  ASSERT_NE(van, nullptr);
  const Vec3 parked = van->transform()->position();
  auto* cutscene = van->GetComponent<CutscenePlayer>();
  ASSERT_NE(cutscene, nullptr);
  int pauses = 0;
  cutscene->OnPaused.Add([&] { ++pauses; });
  w.StepSeconds(3);
  EXPECT_EQ(pauses, 1) << "the leave cut-scene stops at its pause marker, then drives on";
  int knocked = 0;
  for (Hydrant* h : w.world().FindAll<Hydrant>())
    if (h->_waterParticle && h->_waterParticle->isPlaying()) ++knocked;
  EXPECT_EQ(knocked, 1) << "the van knocked the hydrant on its way off";
  EXPECT_GT(glm::length(van->transform()->position() - parked), 3.f);
  EXPECT_EQ(liveRig(), "Leave Rig") << "the van drives off in the leave view";
  EXPECT_TRUE(robber->transform()->IsChildOf(van->transform()));
  EXPECT_LT(hose->rope()->restLength(), 0.5f) << "rolled up";
  EXPECT_FALSE(w.world().FindAll<HosePoint>(true).front()->sceneObject()->activeSelf()) << "the nozzle is gone";
  EXPECT_EQ(w.log().Count(LogLevel::Error), 0);
  EXPECT_EQ(w.log().Count(LogLevel::Warning), 0);
  // The next level (a reload of the scene) starts in the play view again.
  w->LoadScene("Main");
  w.Step(3);
  EXPECT_EQ(liveRig(), "Camera Rig");
}

}  // namespace
