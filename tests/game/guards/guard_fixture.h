/*
 * Sets up a world stepped 50 times a second with a floor, and offers helpers that place walls, a
 * patrolling guard and a robber. Walls that the agents should avoid must be placed before the
 * first guard, because creating that guard builds the navigation mesh if there is none yet. The
 * shared asset database is cleared before and after each test, so loaded assets do not carry over.
 */
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "app/registration.h"
#include "game/guards/enemy_controller.h"
#include "game/guards/states.h"
#include "game/heist/animation_controller.h"
#include "game/heist/character_controller.h"
#include "game/heist/layers.h"
#include "platform/anim/animator.h"
#include "platform/assets/asset_database.h"
#include "platform/core/random.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"
#include "tests/testkit/test_world.h"

namespace guards_test {

using namespace platform;
using game::guards::EnemyController;
namespace Enemy = game::guards::States::Enemy;

// A 40 x 40 street at height 0 with the playing guard of the levels on it, facing +Z, and a
// robber who stands where a test puts him.
class GuardTest : public ::testing::Test {
 protected:
  GuardTest() : tw(1.f / 50) {
    app::RegisterAllTypes();
    app::InstallModules(tw.world());
    // The fixed seed makes random durations, such as pauses and aiming times, repeat from run to
    // run.
    Random::InitState(7);
    db.Clear();
    db.setRoot(testkit::AssetDir());
    tw->CreateScene("GuardTest");
    level = tw.Create("Level");
    level->AddComponent<NavigationStatic>();
    SceneObject* floor = tw.Create("Floor", level->transform());
    // The box is 1 high and centred at -0.5, which puts its top at height 0.
    floor->transform()->setPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->setSize({40, 1, 40});
  }
  ~GuardTest() override { db.Clear(); }

  // A wall that blocks sight (and the agents once the mesh is built).
  SceneObject* Wall(const Vec3& at, const Vec3& size) {
    // at is the centre of the wall, so one of height 2 standing on the floor needs y = 1.
    SceneObject* o = tw.Create("Wall", level->transform());
    o->setLayer(game::heist::layers::Obstacle);
    o->transform()->setPosition(at);
    o->AddComponent<BoxCollider>()->setSize(size);
    return o;
  }

  EnemyController* Guard(const Vec3& at, const std::vector<Vec3>& route) {
    if (!NavWorld::Of(tw.world()).hasMesh()) NavWorld::Of(tw.world()).Build();
    SceneObject* o = tw->Instantiate(*db.LoadPrefab("prefabs/EnemyGuard")->root(), at, Quat(1, 0, 0, 0));
    auto* g = o->GetComponent<EnemyController>();
    for (const Vec3& p : route) {
      SceneObject* point = tw.Create("Point", level->transform());
      point->transform()->setPosition(p);
      g->_patrolPoints.emplace_back(point->transform());
    }
    return g;
  }

  // The robber: his rig with the controller on the robber's layer, standing still (no joystick).
  game::heist::CharacterController* Player(const Vec3& at) {
    SceneObject* o = tw->Instantiate(*db.LoadPrefab("prefabs/Robber")->root(), at, Quat(1, 0, 0, 0));
    o->setLayer(game::heist::layers::Player);
    // The prefab brings the animator, body and collider. The two controllers are added here and
    // wired by hand.
    auto* anim = o->AddComponent<game::heist::PlayerAnimationController>();
    anim->_animator = o->GetComponent<Animator>();
    auto* c = o->AddComponent<game::heist::CharacterController>();
    c->_animationController = anim;
    c->_rigidBody = o->GetComponent<RigidBody>();
    c->_collider = o->GetComponent<CapsuleCollider>();
    return c;
  }

  template <class T>
  static bool In(EnemyController* g) {
    // A guard that has no state machine yet counts as being in none of the states.
    return g->stateMachine() && g->stateMachine()->Is<T>();
  }
  // test is a plain function pointer, which fits In<T> but not a lambda with captures.
  bool StepUntilState(EnemyController* g, bool (*test)(EnemyController*), float seconds) {
    return tw.StepUntil([&] { return test(g); }, static_cast<int>(seconds / tw.frameTime));
  }

  testkit::TestWorld tw;
  AssetDatabase& db = AssetDatabase::get();
  SceneObject* level = nullptr;
};

}  // namespace guards_test
