/*
 * Sets up a world with a loaded scene, a ground slab and a scripted stick, and builds further
 * actors by hand with their component references already wired. A test takes an actor from one of
 * the Make methods, adjusts its fields and then steps the world before checking it. Movement needs
 * StartLevel first, while trigger methods can be called directly with the collider from SolidOf.
 * Static events and the game manager are shared between tests, so they are reset both before and
 * after each one.
 */
#pragma once
// A small street built in code around a loaded main scene: ground, the robber with his sensor,
// back stack and hand, cash machines with bars and bundles, collectors and areas.
#include <gtest/gtest.h>

#include "game/heist/action_loading_bar.h"
#include "game/heist/animation_controller.h"
#include "game/heist/atm.h"
#include "game/heist/character_controller.h"
#include "game/heist/layers.h"
#include "game/heist/leave_area.h"
#include "game/heist/money.h"
#include "platform/core/application.h"
#include "platform/input/joystick.h"
#include "tests/game/gameplay_fixture.h"

namespace heist_test {

using namespace platform;
using namespace game::heist;

struct Street : ::testing::Test {
  Street() {
    gameplay_test::RegisterGameTypes();
    GameManager::ResetStatics();
    MoneyHolder::OnFill.Clear();
    MoneyHolder::OnEmpty.Clear();
    // Saved data goes to a temporary directory of this test, so no test finds the progress of
    // another.
    Application::setPersistentDataPath(data.path());
    AssetDatabase::get().InstallSceneBuilder(tw.world());
    gameplay_test::WriteCatalogue(assets.dir, {"levels/Level_T"});
    // The level's own machines stand at 20 and more along x and z, on the ground slab but far from
    // where the tests put theirs.
    assets.dir.Write("levels/Level_T.prefab.json", gameplay_test::LevelPrefab("Level_T", {{"ATM 1", 4, "prefabs/Bundle", "[20, 0, 20]"}, {"ATM 2", 6, "prefabs/Bundle", "[24, 0, 20]"}}));
    assets.dir.Write("scenes/Main.scene.json", gameplay_test::MainScene());
    // The catalogue, level and scene files have to be written before this load, which reads them.
    tw->LoadScene("Main");
    EXPECT_EQ(tw->lastLoadError(), "");
    SceneObject* ground = tw.Create("Ground");
    auto* box = ground->AddComponent<BoxCollider>();
    box->setSize(Vec3(60, 1, 60));
    // The slab is 1 high and centred at -0.5, so its top lies at y = 0, where the actors are
    // placed.
    box->setCenter(Vec3(0, -0.5f, 0));
    stick = tw.Create("Stick")->AddComponent<Joystick>();
  }
  ~Street() override {
    // The body of the destructor runs before the members are destroyed, so listeners that refer to
    // a test's locals are gone before the world is torn down.
    GameManager::ResetStatics();
    MoneyHolder::OnFill.Clear();
    MoneyHolder::OnEmpty.Clear();
  }

  CharacterController* MakePlayer(const Vec3& at = Vec3(0, 0, 0)) {
    SceneObject* p = tw.Create("Player");
    p->setLayer(layers::Player);
    p->transform()->setPosition(at);
    auto* body = p->AddComponent<RigidBody>();
    body->setMass(70);
    // He can turn about the vertical axis but cannot tip over.
    body->setConstraints(kFreezeRotationX | kFreezeRotationZ);
    auto* capsule = p->AddComponent<CapsuleCollider>();
    // Half of the height of 1.8, so the capsule's lower end is at his feet.
    capsule->setCenter(Vec3(0, 0.9f, 0));
    capsule->setRadius(0.3f);
    capsule->setHeight(1.8f);
    SceneObject* sensor = tw.Create("Sensor", p->transform());
    auto* sphere = sensor->AddComponent<SphereCollider>();
    sphere->setIsTrigger(true);
    sphere->setRadius(0.9f);
    // Shifted forward by 0.3, the sphere reaches 1.2 ahead of him but only 0.6 behind.
    sphere->setCenter(Vec3(0, 0.9f, 0.3f));
    SceneObject* hand = tw.Create("Hand", p->transform());
    SceneObject* back = tw.Create("Back", p->transform());
    back->transform()->setLocalPosition(Vec3(0, 1.2f, -0.3f));
    auto* holder = back->AddComponent<MoneyHolder>();
    auto* anim = p->AddComponent<PlayerAnimationController>();
    auto* ch = p->AddComponent<CharacterController>();
    ch->_animationController = Ref<PlayerAnimationController>(anim);
    ch->_rigidBody = Ref<RigidBody>(body);
    ch->_collider = Ref<Collider>(capsule);
    ch->_attachPoint = Ref<Transform>(hand->transform());
    ch->_moneyHolder = Ref<MoneyHolder>(holder);
    return ch;
  }

  ActionLoadingBar* MakeBar(Transform* parent) {
    SceneObject* o = tw.Create("Bar", parent);
    o->AddComponent<UIRect>();
    auto* group = o->AddComponent<CanvasGroup>();
    // A bar starts hidden; its fade-in has to raise the alpha from here.
    group->setAlpha(0);
    SceneObject* fill = tw.Create("Fill", o->transform());
    fill->AddComponent<UIRect>();
    auto* image = fill->AddComponent<Image>();
    auto* bar = o->AddComponent<ActionLoadingBar>();
    bar->_canvasGroup = Ref<CanvasGroup>(group);
    bar->_fillImage = Ref<Image>(image);
    return bar;
  }

  // A loose bundle of notes (its template is the level files' bundle).
  Money* MakeBundle(const Vec3& at, Transform* parent = nullptr) {
    SceneObject* b = tw->Instantiate(*AssetDatabase::get().LoadPrefab("prefabs/Bundle")->root(), at, Quat(1, 0, 0, 0),
                                     parent);
    return b->GetComponent<Money>();
  }

  ATM* MakeAtm(const Vec3& at, int money) {
    SceneObject* o = tw.Create("ATM");
    o->setLayer(layers::Target);
    o->transform()->setPosition(at);
    auto* body = o->AddComponent<RigidBody>();
    body->setMass(300);
    body->setUseGravity(false);
    // Without gravity and with x and z frozen, a blown machine can rise and tumble but not drift
    // sideways.
    body->setConstraints(kFreezePositionX | kFreezePositionZ);
    auto* box = o->AddComponent<BoxCollider>();
    box->setCenter(Vec3(0, 0.9f, 0));
    box->setSize(Vec3(1, 1.8f, 0.8f));
    SceneObject* spawn = tw.Create("Spawn", o->transform());
    spawn->transform()->setLocalPosition(Vec3(0, 1, 0));
    SceneObject* attach = tw.Create("Attach", o->transform());
    auto* atm = o->AddComponent<ATM>();
    atm->_rigidBody = Ref<RigidBody>(body);
    atm->_moneySpawnPoint = Ref<Transform>(spawn->transform());
    atm->_attachPoint = Ref<Transform>(attach->transform());
    atm->_blowPrepareBar = Ref<ActionLoadingBar>(MakeBar(o->transform()));
    atm->_moneyTemplate = Ref<SceneObject>(AssetDatabase::get().LoadPrefab("prefabs/Bundle")->root());
    // The count is set before the first step, so a caller has to step the world before it looks
    // for the bundles.
    atm->_moneyCount = money;
    return atm;
  }

  // The object must have a collider of its own. For the robber this gives the capsule, as the
  // sensor's sphere sits on a child.
  Collider& SolidOf(Component* c) { return *c->sceneObject()->GetComponent<Collider>(); }

  void StartLevel() { GameManager::Instance->MakeStarted(); }

  // Members are destroyed in reverse order, so the world goes first, while both temporary
  // directories still exist. Keep `tw` below them.
  testkit::TempAssets assets;
  testkit::TempDir data;
  testkit::TestWorld tw;
  Joystick* stick = nullptr;
};

}  // namespace heist_test
