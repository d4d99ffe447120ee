// The cash machine's life and the action bar's fill and fade rules.
#include "tests/game/heist/heist_fixture.h"

namespace heist_test {
namespace {

// Each test gets a machine with five bundles and a one-second blow, plus a silent burst effect
// that hangs under it until the blow-out. The spawn point and the burst are kept as raw pointers
// because both are still checked after the machine is gone.
struct Machine : Street {
  Machine() {
    atm = MakeAtm(Vec3(0, 0, 5), 5);
    atm->_blowTime = 1;
    spawn = atm->_moneySpawnPoint.get();
    SceneObject* fx = tw.Create("Burst", atm->transform());
    burst = fx->AddComponent<ParticleEffect>();
    burst->StopAndClear();
    atm->_blowParticle = Ref<ParticleEffect>(burst);
    tw.Step(2);
  }
  ATM* atm = nullptr;
  Transform* spawn = nullptr;
  ParticleEffect* burst = nullptr;
};

TEST_F(Machine, HoldsItsBundlesHiddenUntilBlownOut) {
  EXPECT_EQ(atm->State(), BlowState::NotBlow);
  EXPECT_EQ(spawn->childCount(), 5u);
  EXPECT_FALSE(spawn->sceneObject()->activeSelf());
  // Three seconds is three times the blow time, so a machine that started by itself would be gone
  // by now.
  tw.StepSeconds(3);
  EXPECT_EQ(spawn->childCount(), 5u) << "a machine never blown keeps them";
  EXPECT_FALSE(spawn->sceneObject()->activeInHierarchy());
}

TEST_F(Machine, BlowsForItsTimeRisingAndSwellingThenReleasesTheMoneyAndIsGone) {
  int started = 0;
  atm->OnStartBlow().Add([&] { ++started; });
  // What a listener of the blow-out sees: state first, then nothing else done yet.
  struct Seen {
    BlowState state;
    bool spawnStillUnderMachine;
    bool burstPlaying;
  };
  std::vector<Seen> seen;
  atm->OnBlowOut().Add([&] {
    // The values are copied at the moment of the event, because the machine can no longer be asked
    // once it is destroyed.
    seen.push_back({atm->State(), spawn->parent() == atm->transform(), burst->isPlaying()});
  });
  const float y0 = atm->transform()->position().y;
  // This reference turns false when the machine is destroyed, while `atm` keeps its old address
  // and must not be used after the blow-out.
  Ref<ATM> machine(atm);
  atm->StartBlow();
  EXPECT_EQ(atm->State(), BlowState::Blowing);
  EXPECT_EQ(started, 1);
  const Vec3 torque = atm->torqueDirection();
  for (int i = 0; i < 3; ++i) EXPECT_LE(std::abs(torque[i]), 1.f);
  tw.StepSeconds(0.5f);
  EXPECT_EQ(atm->State(), BlowState::Blowing);
  EXPECT_GT(atm->transform()->position().y, y0 + 0.05f) << "lifted by the flying force";
  // Together with the first half second this makes 1.1 s, just past the blow time of 1 s.
  tw.StepSeconds(0.6f);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].state, BlowState::Blowed);
  EXPECT_TRUE(seen[0].spawnStillUnderMachine) << "OnBlowOut comes before the release";
  EXPECT_FALSE(seen[0].burstPlaying);
  EXPECT_FALSE(machine) << "the machine is gone";
  EXPECT_EQ(spawn->parent(), nullptr);
  EXPECT_TRUE(spawn->sceneObject()->activeSelf());
  EXPECT_EQ(spawn->childCount(), 5u);
  // The machine is turned by its torque while it blows, so the release has to set the spawn point
  // upright again.
  EXPECT_LT(Angle(spawn->rotation(), Quat(1, 0, 0, 0)), 1e-3f);
  EXPECT_TRUE(IsAlive(burst)) << "the burst outlives the machine";
  EXPECT_EQ(burst->transform()->parent(), nullptr);
}

TEST_F(Machine, TheSwellingFollowsTheBlowFromNoneToFull) {
  SceneObject* body = tw.Create("Body", atm->transform());
  auto* filter = body->AddComponent<MeshFilter>();
  filter->_shape = PrimitiveShape::Box;
  filter->_morphs.push_back({"Swell", MorphKind::Inflate, 0.2f});
  auto* skin = body->AddComponent<SkinnedMeshRenderer>();
  atm->_renderer = Ref<SkinnedMeshRenderer>(skin);
  tw.Step(1);
  ASSERT_GT(skin->blendShapeCount(), 0);
  atm->StartBlow();
  tw.StepSeconds(0.5f);
  // Half of a one-second blow gives half of the full weight of 100. The margin of 4 leaves room
  // for whole steps, and at 0.95 s the weight should be near 95.
  EXPECT_NEAR(skin->GetBlendShapeWeight(0), 50, 4);
  tw.StepSeconds(0.45f);
  EXPECT_GT(skin->GetBlendShapeWeight(0), 90);
}

TEST_F(Machine, AnEmptyMachineReleasesAnEmptySpawnPoint) {
  ATM* empty = MakeAtm(Vec3(3, 0, 5), 0);
  empty->_blowTime = 0.2f;
  Transform* p = empty->_moneySpawnPoint.get();
  Ref<ATM> machine(empty);
  tw.Step(2);
  empty->StartBlow();
  tw.StepSeconds(0.4f);
  EXPECT_FALSE(machine);
  EXPECT_TRUE(p->sceneObject()->activeSelf());
  EXPECT_EQ(p->childCount(), 0u);
}

struct Bar : Street {
  Bar() {
    bar = MakeBar(tw.Create("Holder")->transform());
    tw.Step(1);
  }
  ActionLoadingBar* bar = nullptr;
};

TEST_F(Bar, FillsOverItsTimeVisibleAfterAFadeTenthThenCallsBackOnceAndFades) {
  int done = 0;
  bar->StartLoading(1.0f, [&] { ++done; });
  EXPECT_EQ(bar->fillAmount(), 0.f);
  // At 0.05 s the fade-in is under way and at 0.15 s it is over, which brackets the tenth of a
  // second it takes.
  tw.StepSeconds(0.05f);
  EXPECT_GT(bar->alpha(), 0.f);
  EXPECT_LT(bar->alpha(), 1.f);
  tw.StepSeconds(0.1f);
  EXPECT_FLOAT_EQ(bar->alpha(), 1.f);
  // The waits so far add up to 0.5 s, so a one-second loading stands at half.
  tw.StepSeconds(0.35f);
  EXPECT_NEAR(bar->fillAmount(), 0.5f, 0.04f);
  tw.StepSeconds(0.55f);
  EXPECT_EQ(done, 1);
  tw.StepSeconds(0.3f);
  EXPECT_EQ(bar->alpha(), 0.f);
  EXPECT_EQ(bar->fillAmount(), 0.f);
  bar->Hide();
  tw.StepSeconds(0.3f);
  EXPECT_EQ(done, 1) << "hiding a finished bar calls nothing";
}

TEST_F(Bar, ASecondLoadingRestartsEmptyAndDropsTheFirstCallback) {
  int first = 0, second = 0;
  bar->StartLoading(1.0f, [&] { ++first; });
  tw.StepSeconds(0.6f);
  bar->StartLoading(1.0f, [&] { ++second; });
  EXPECT_EQ(bar->fillAmount(), 0.f);
  // The first loading would have ended at 1.0 s and it is now 1.2 s, yet the second has run for
  // only 0.6 s, so neither callback may have come.
  tw.StepSeconds(0.6f);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  tw.StepSeconds(0.5f);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(Bar, CancellingFadesWithoutCallingBackAlsoOnAHiddenBar) {
  int done = 0;
  bar->CancelLoading();
  tw.StepSeconds(0.2f);
  EXPECT_EQ(bar->alpha(), 0.f);
  EXPECT_EQ(bar->fillAmount(), 0.f);
  bar->StartLoading(0.5f, [&] { ++done; });
  tw.StepSeconds(0.25f);
  bar->CancelLoading();
  // The loading had 0.25 s left, so a callback that survived the cancel would have fired within
  // this second.
  tw.StepSeconds(1);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(bar->alpha(), 0.f);
  EXPECT_EQ(bar->fillAmount(), 0.f);
}

TEST_F(Bar, ALoadingWithoutACallbackIsRefused) {
  EXPECT_THROW(bar->StartLoading(1, nullptr), ArgumentNullException);
}

}  // namespace
}  // namespace heist_test
