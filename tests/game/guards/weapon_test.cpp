// The stun gun's pool and its bullets, on a gun made in code (no guard around it).
#include "tests/game/guards/guard_fixture.h"

#include "game/guards/bullet.h"
#include "game/guards/weapon.h"
#include "platform/fx/particles.h"
#include "platform/input/input.h"

namespace guards_test {
namespace {

using game::guards::Bullet;
using game::guards::Weapon;

// Builds a gun at height 1 with a muzzle 0.2 ahead, the bullet template from the prefab, and a box
// in place of the holder's body. The gun's fields are filled in before Init, which makes the pool.
// A test that follows a bullet takes its pointer from the pool before firing, since a fired bullet
// leaves the pool.
class WeaponTest : public GuardTest {
 protected:
  void SetUp() override {
    SceneObject* o = tw.Create("Gun");
    o->transform()->setPosition({0, 1, 0});
    auto* rb = o->AddComponent<RigidBody>();
    rb->setIsKinematic(true);
    auto* col = o->AddComponent<BoxCollider>();
    col->setSize({0.05f, 0.1f, 0.2f});
    SceneObject* muzzle = tw.Create("Muzzle", o->transform());
    muzzle->transform()->setLocalPosition({0, 0, 0.2f});
    gun = o->AddComponent<Weapon>();
    gun->_bulletPoint = muzzle->transform();
    gun->_bulletTemplate = db.LoadPrefab("prefabs/Bullet")->root()->GetComponent<Bullet>();
    gun->_rigidBody = rb;
    gun->_collider = col;
    // The body of the guard holding it, right in front of the muzzle.
    SceneObject* body = tw.Create("GuardBody");
    body->transform()->setPosition({0, 1, 0.8f});
    auto* bodyBox = body->AddComponent<BoxCollider>();
    // The box spans z 0.65 to 0.95 while the muzzle is at 0.2, so a shot along +Z has to cross it.
    bodyBox->setSize({1, 2, 0.3f});
    ownBody = bodyBox;
    gun->Init(ownBody);
    tw.Step();
  }
  Bullet* Flying() {
    for (auto* b : tw->FindAll<Bullet>())
      if (b->flying()) return b;
    return nullptr;
  }

  Weapon* gun = nullptr;
  Collider* ownBody = nullptr;
};

TEST_F(WeaponTest, InitMakesTwoIdleBulletsUnderTheGun) {
  ASSERT_EQ(gun->pool().size(), 2u);
  for (auto& b : gun->pool()) {
    EXPECT_FALSE(b->sceneObject()->activeSelf());
    EXPECT_EQ(b->transform()->parent(), gun->transform());
    // One handler is there after Init; those added by a test come on top of it.
    EXPECT_EQ(b->OnReturn.count(), 1u);
  }
  EXPECT_NE(gun->pool()[0].get(), gun->pool()[1].get());
}

TEST_F(WeaponTest, ShotsTakeThePoolLastInFirstOutAndAnEmptyPoolSkipsTheShot) {
  // Both pointers are taken before the shots, because the pool is used from its back: index 1 goes
  // first, then index 0.
  Bullet* first = gun->pool()[1].get();
  Bullet* second = gun->pool()[0].get();
  gun->Shot({1, 0, 0});
  EXPECT_TRUE(first->sceneObject()->activeSelf());
  EXPECT_EQ(first->transform()->parent(), nullptr);
  EXPECT_NEAR(first->_rigidBody->velocity().x, first->_speed, 1e-4f);
  EXPECT_GT(glm::dot(first->transform()->up(), Vec3(1, 0, 0)), 0.999f) << "its up axis along the shot";
  // Exactly zero can be asked for, as no step has run since the shot to move the bullet.
  EXPECT_EQ(glm::distance(first->transform()->position(), gun->_bulletPoint->position()), 0.f);
  gun->Shot({-1, 0, 0});
  EXPECT_TRUE(second->flying());
  EXPECT_TRUE(gun->pool().empty());
  gun->Shot({-1, 0, 0});  // nothing left: no shot, no error
  EXPECT_EQ(tw.log().Count(LogLevel::Error), 0);
  // The first to come back is the next one fired.
  second->ReturnToPool();
  ASSERT_EQ(gun->pool().size(), 1u);
  // The first bullet is still in the air, so the pool holds just the returned one.
  gun->Shot({0, 0, -1});
  EXPECT_TRUE(second->flying());
}

TEST_F(WeaponTest, ABulletThatHitsNothingIsBackUnderItsGunAfterItsLifetime) {
  Bullet* b = gun->pool()[1].get();
  int returns = 0;
  b->OnReturn.Add([&](Bullet*) { ++returns; });
  gun->Shot({0, 1, 0});  // straight up into the empty sky
  tw.StepSeconds(4.9f);
  EXPECT_TRUE(b->flying());
  EXPECT_EQ(returns, 0);
  // In the air at 4.9 s and back by 5.1 s: the lifetime ends in between. The count of 1 shows that
  // the return is signalled once.
  tw.StepSeconds(0.2f);
  EXPECT_EQ(returns, 1);
  EXPECT_FALSE(b->sceneObject()->activeSelf());
  EXPECT_EQ(b->transform()->parent(), gun->transform());
  EXPECT_EQ(b->transform()->localPosition(), Vec3(0));
  EXPECT_EQ(gun->pool().size(), 2u);
}

TEST_F(WeaponTest, ABulletPassesItsGuardsBodyAndStopsAtScenery) {
  Wall({0, 1, 4}, {4, 2, 0.5f});
  Bullet* b = gun->pool()[1].get();
  ParticleEffect* fx = b->_hitParticle.get();
  gun->Shot({0, 0, 1});
  ASSERT_TRUE(tw.StepUntil([&] { return !b->flying(); }, 50));
  EXPECT_GT(tw->physicsStepCount(), 0);
  EXPECT_EQ(b->transform()->parent(), gun->transform()) << "back in the pool at its first contact";
  // The impact effect plays where the wall was hit, facing out of it, on its own.
  EXPECT_TRUE(fx->isPlaying());
  EXPECT_EQ(fx->transform()->parent(), nullptr);
  // The wall is 0.5 thick around z = 4, so its near face is at 3.75.
  EXPECT_NEAR(fx->transform()->position().z, 3.75f, 0.15f);
  EXPECT_LT(fx->transform()->forward().z, -0.9f);
  tw.StepSeconds(fx->duration() + 0.05f);
  EXPECT_EQ(fx->transform()->parent(), b->transform()) << "reclaimed once it has played";
  EXPECT_EQ(fx->transform()->localPosition(), Vec3(0));
}

TEST_F(WeaponTest, ABulletShocksTheRobberOnceAndReturns) {
  auto* robber = Player({0, 0, 4});
  int shocks = 0;
  robber->OnShocked.Add([&] { ++shocks; });
  Bullet* b = gun->pool()[1].get();
  gun->Shot({0, 0, 1});
  ASSERT_TRUE(tw.StepUntil([&] { return !b->flying(); }, 50));
  // The extra half second gives a repeated contact time to show up as a second shock.
  tw.StepSeconds(0.5f);
  EXPECT_EQ(shocks, 1);
  EXPECT_TRUE(robber->Shocked());
  EXPECT_EQ(gun->pool().size(), 2u);
}

TEST_F(WeaponTest, DetachDropsTheGunAsAFreeBodyThatKeepsItsBullets) {
  gun->Detach();
  EXPECT_EQ(gun->transform()->parent(), nullptr);
  EXPECT_FALSE(gun->_rigidBody->isKinematic());
  EXPECT_TRUE(gun->_collider->enabled());
  // Falling 1 unit takes about 0.45 s under earth-like gravity, so 1.5 s leave time to come to
  // rest.
  tw.StepSeconds(1.5f);
  EXPECT_LT(gun->transform()->position().y, 0.3f) << "it fell to the street";
  EXPECT_EQ(gun->pool().size(), 2u);
}

// The development aid: a key that does not steer frees the gun and stops in a debugger, and only
// when one is attached; the steering keys never touch the gun.
TEST_F(WeaponTest, TheDebugKeyIsNotASteeringKeyAndNeverBreaksWithoutADebugger) {
  SceneObject* hand = tw.Create("Hand");
  // The gun needs a parent here, because the checks tell a freed gun by its parent being null.
  gun->transform()->SetParent(hand->transform());
  // The counter is static and may already hold requests from earlier tests, so the check at the
  // end compares against this start value.
  const int breaks = Log::breakRequests();
  for (const char* steer : {"w", "a", "s", "d", "up", "down", "left", "right"}) {
    // A press and its release go into separate input frames, with the step between them seeing the
    // key down. The release matters because Input is static and would otherwise carry a held key
    // into what follows.
    Input::BeginFrame();
    Input::SetKey(steer, true);
    tw.Step();
    Input::BeginFrame();
    Input::SetKey(steer, false);
    EXPECT_EQ(gun->transform()->parent(), hand->transform()) << steer;
  }
  Input::BeginFrame();
  Input::SetKey(Weapon::kDebugKey, true);
  tw.Step();
  Input::BeginFrame();
  Input::SetKey(Weapon::kDebugKey, false);
#ifdef NDEBUG
  EXPECT_EQ(gun->transform()->parent(), hand->transform()) << "no aid in a release build";
#else
  EXPECT_EQ(gun->transform()->parent(), nullptr) << "a development build frees the gun";
#endif
  EXPECT_EQ(Log::breakRequests(), breaks) << "no debugger attached: no break";
}

}  // namespace
}  // namespace guards_test
