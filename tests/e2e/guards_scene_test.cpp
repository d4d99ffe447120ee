// The guards sandbox played headless: a guard patrols, spots the scripted robber, aims, shoots and
// shocks him, goes back to its route, and is blown away as a ragdoll when the robber (with the
// nozzle's stand-in) gets behind it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/registration.h"
#include "app/sandbox/guards_demo.h"
#include "game/guards/enemy_controller.h"
#include "game/guards/states.h"
#include "game/heist/character_controller.h"
#include "game/heist/layers.h"
#include "platform/core/application.h"
#include "platform/core/random.h"
#include "platform/physics/physics.h"
#include "tests/testkit/test_world.h"

using namespace platform;
namespace Enemy = game::guards::States::Enemy;

namespace {

struct GuardsScene : ::testing::Test {
  testkit::TempDir data;
  testkit::TestWorld w{1.f / 60};
  void SetUp() override {
    app::RegisterAllTypes();
    Application::setPersistentDataPath(data.path());
    // A fixed seed keeps the random choices the same from run to run.
    Random::InitState(3);
    auto& db = AssetDatabase::get();
    db.setRoot(testkit::AssetDir());
    // The asset root, the scene builder and the modules are all set before LoadScene, which builds
    // the scene the two lookups below search.
    db.InstallSceneBuilder(w.world());
    app::InstallModules(w.world());
    w->LoadScene("GuardsSandbox");
    w.Step();
    guard = w->FindByName("Guard")->GetComponent<game::guards::EnemyController>();
    robber = w->FindByName("Robber")->GetComponent<game::heist::CharacterController>();
  }
  // A state outside these five gives "?", which would land in the test's recorded list and fail
  // the comparison there.
  const char* StateName() const {
    auto* m = guard->stateMachine();
    if (m->Is<Enemy::Patrol>()) return "Patrol";
    if (m->Is<Enemy::Chase>()) return "Chase";
    if (m->Is<Enemy::Aim>()) return "Aim";
    if (m->Is<Enemy::Shoot>()) return "Shoot";
    if (m->Is<Enemy::Blow>()) return "Blow";
    return "?";
  }
  game::guards::EnemyController* guard = nullptr;
  game::heist::CharacterController* robber = nullptr;
};

TEST_F(GuardsScene, PatrolSpotShootShockPatrolAndBlownAway) {
  ASSERT_NE(guard, nullptr);
  ASSERT_NE(robber, nullptr);
  EXPECT_STREQ(StateName(), "Patrol");
  EXPECT_FALSE(guard->_fieldOfView->IsHided);

  // The states the guard goes through, each once, in order; and the robber's shock.
  std::vector<std::string> states{StateName()};
  // These flags stay true once set, since what they watch for may be over by the time the run
  // ends.
  bool shocked = false, signShown = false, ragdollRose = false;
  // -1 stands for "has not happened yet".
  float shockedAt = -1, blownAt = -1;
  const float hipsRest = guard->transform()->Find("Hips")->position().y;
  // Cap and gun are looked up now, while they are still attached: the test later expects both to
  // have no parent, and this path would then no longer lead to the cap.
  Transform* cap = guard->transform()->Find("Hips/Spine/Chest/Neck/Head/Cap");
  Transform* gun = guard->_weapon->transform();
  // The condition both records what happens and decides when to stop. The limit is 60 * 40 = 2400
  // steps, 40 s of game time at 1/60 s a step.
  const bool done = w.StepUntil(
      [&] {
        // Adds a state only when it differs from the last one, so Patrol, Patrol, Chase is stored
        // as two entries, while the later return to Patrol gets an entry of its own.
        if (states.back() != StateName()) states.push_back(StateName());
        signShown = signShown || guard->_agroSign->sceneObject()->activeSelf();
        if (!shocked && robber->Shocked()) {
          shocked = true;
          shockedAt = static_cast<float>(Time::time());
        }
        // Takes the time at which the blowing begins; the run itself goes on until the state is
        // Blowed.
        if (blownAt < 0 && guard->State() != game::heist::BlowState::NotBlow) blownAt = static_cast<float>(Time::time());
        ragdollRose = ragdollRose || guard->transform()->Find("Hips")->position().y > hipsRest + 0.5f;
        return guard->State() == game::heist::BlowState::Blowed;
      },
      60 * 40);
  ASSERT_TRUE(done) << "the guard was never blown out; states seen: " << ::testing::PrintToString(states);
  const std::vector<std::string> expected{"Patrol", "Chase", "Aim", "Shoot", "Patrol", "Blow"};
  EXPECT_EQ(states, expected);
  EXPECT_TRUE(signShown);
  // Checked apart from the time: a robber who was never shocked leaves shockedAt at -1, which
  // would pass the limit below.
  EXPECT_TRUE(shocked);
  EXPECT_LT(shockedAt, 4.f) << "shot within the first seconds";
  EXPECT_GT(blownAt, shockedAt + 3.f) << "blown after he got up again";
  EXPECT_TRUE(ragdollRose) << "the ragdoll floats up while it is blown";
  EXPECT_EQ(cap->parent(), nullptr);
  EXPECT_EQ(gun->parent(), nullptr);
  EXPECT_EQ(guard->sceneObject()->layer(), game::heist::layers::BlownEnemy);
  EXPECT_TRUE(guard->_fieldOfView->IsHided);

  // Thrown off and greyed; the cap and the gun lie in the street.
  w.StepSeconds(3);
  const Color c = guard->_renderer->drawColor();
  EXPECT_NEAR(c.r, 0.5f, 0.02f);
  EXPECT_LT(cap->position().y, 0.4f);
  EXPECT_LT(gun->position().y, 0.4f);
  EXPECT_STREQ(StateName(), "Blow");
  EXPECT_EQ(w.log().Count(LogLevel::Error), 0);
}

}  // namespace
