/*
 * Loads scenes from JSON files into a test world and checks what comes out: objects, fields,
 * references, prefab copies, asset identity and error messages. The fixture writes a set of assets
 * that refer to each other and a scene named Good that uses them; tests then add files of their
 * own. Other tests look at when a load takes effect and at what it leaves of the scene that was
 * open. The asset database is shared by the whole process, so it is cleared and given a new root
 * for each test.
 */
#include <gtest/gtest.h>

#include "tests/platform/assets/types.h"
#include "tests/testkit/test_world.h"

using namespace platform;
using namespace asset_test;

namespace {

// An asset folder of its own for each test, with a world that loads scenes from it.
struct SceneFixture : ::testing::Test {
  testkit::TempDir dir;
  testkit::TestWorld w;
  AssetDatabase& db = AssetDatabase::get();
  void SetUp() override {
    Register();
    // Assets are kept by path, and other tests use the same paths in other folders. Without this,
    // a load could return an object from an earlier test. The root has to be set before anything
    // is loaded.
    db.Clear();
    db.setRoot(dir.path());
    db.InstallSceneBuilder(w.world());
    // Tuning and Other name each other as partner, so loading either one leads back to itself.
    // Only Tuning gives an instanceId; Other has to get one from its path.
    dir.Write("settings/Tuning.asset.json",
              R"({"type": "Tuning", "instanceId": 14202, "fields": {"_speed": 3.5, "_name": "fast",
                  "_partner": {"asset": "settings/Other"}}})");
    dir.Write("settings/Other.asset.json",
              R"({"type": "Tuning", "fields": {"_partner": {"asset": "settings/Tuning"}}})");
    // A path inside a prefab starts with the name of its root, here "Crate/Lid", although the
    // instance in the scene is called "Crate 1".
    dir.Write("prefabs/Crate.prefab.json", R"({"root": {
        "name": "Crate", "components": [{"type": "Everything", "fields": {
          "_target": {"object": "Crate/Lid"}, "_int": 1}}],
        "children": [{"name": "Lid", "position": [0, 1, 0], "components": [{"type": "Counter"}]}]}})");
    // Holder refers to "Crate 1", which comes later in the list, so references can be resolved
    // only once all objects exist. In the overrides, "Everything" alone means the component on the
    // instance's root, and "Lid:Counter" the one on its child.
    dir.Write("scenes/Good.scene.json", R"({"objects": [
        {"name": "Holder", "tag": "Player", "layer": 8, "position": [1, 2, 3], "rotation": [0, 90, 0],
         "components": [{"type": "Everything", "fields": {
            "_target": {"object": "Holder/Hand"}, "_object": {"object": "Crate 1"},
            "_tuning": {"asset": "settings/Tuning"}, "_prefab": {"asset": "prefabs/Crate"}}}],
         "children": [{"name": "Hand", "position": [0, 0, 1]}]},
        {"name": "Crate 1", "prefab": "prefabs/Crate", "position": [5, 0, 0],
         "overrides": {"Everything": {"_int": 7}, "Lid:Counter": {"_step": 3}}},
        {"name": "Sleeper", "active": false, "components": [{"type": "Counter", "enabled": false}]}]})");
  }
  // Runs before the members are destroyed, so loaded assets are dropped while the world and the
  // folder still exist.
  void TearDown() override { db.Clear(); }
  // An empty result means that the scene loaded. The scene's file must be written first, except
  // where its absence is the point.
  std::string LoadError(const std::string& scene) {
    try {
      w->LoadScene(scene);
    } catch (const AssetError& e) {
      return e.what();
    }
    return "";
  }
};

}  // namespace

TEST_F(SceneFixture, LoadsObjectsFieldsReferencesAndPrefabInstances) {
  w->LoadScene("Good");
  EXPECT_EQ(w->activeSceneName(), "Good");
  SceneObject* holder = w->FindByName("Holder");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->tag(), "Player");
  EXPECT_EQ(holder->layer(), 8);
  EXPECT_NEAR(holder->transform()->position().z, 3.f, 1e-5f);
  auto* e = holder->GetComponent<Everything>();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->_target.get(), holder->transform()->Find("Hand"));
  EXPECT_EQ(e->_object.get(), w->FindByName("Crate 1"));
  ASSERT_TRUE(e->_tuning);
  EXPECT_FLOAT_EQ(e->_tuning->_speed, 3.5f);
  EXPECT_EQ(e->_tuning->instanceId(), 14202) << "the id written in the file";
  // Goes from Tuning to Other and back, and must arrive at the same object, not at a second copy.
  EXPECT_EQ(e->_tuning->_partner->_partner.get(), e->_tuning.get()) << "assets may refer to each other";
  ASSERT_TRUE(e->_prefab);
  // A prefab named as an asset gives the template itself, not an instance placed in the scene.
  EXPECT_TRUE(e->_prefab->isTemplate());

  SceneObject* crate = w->FindByName("Crate 1");
  auto* ce = crate->GetComponent<Everything>();
  // The prefab file says 1 and the scene's override 7, so the override has to be applied after the
  // prefab's own values.
  EXPECT_EQ(ce->_int, 7) << "override applied";
  EXPECT_EQ(ce->_target.get(), crate->transform()->Find("Lid")) << "prefab reference points into the copy";
  EXPECT_EQ(crate->transform()->Find("Lid")->sceneObject()->GetComponent<Counter>()->_step, 3);

  // Walks the roots by hand, so the check doesn't depend on how FindByName treats inactive
  // objects.
  SceneObject* sleeper = nullptr;
  for (SceneObject* r : w->activeScene()->roots())
    if (r->name() == "Sleeper") sleeper = r;
  ASSERT_NE(sleeper, nullptr);
  EXPECT_FALSE(sleeper->activeSelf());
  EXPECT_FALSE(sleeper->GetComponent<Counter>()->enabled());
}

TEST_F(SceneFixture, AssetsLoadOnceAndKeepTheirIds) {
  Tuning* a = db.Load<Tuning>("settings/Tuning");
  Tuning* b = db.Load<Tuning>("settings/Tuning");
  EXPECT_EQ(a, b);
  // Both loads gave one object and OnLoaded ran once, so the second load was answered from memory.
  EXPECT_EQ(a->loads, 1);
  Tuning* other = db.Load<Tuning>("settings/Other");
  // Copied out as a number because the pointer must not be used after Clear.
  const int32_t id = other->instanceId();
  EXPECT_GT(id, 0) << "an id from the path when the file gives none";
  db.Clear();
  EXPECT_EQ(db.Load<Tuning>("settings/Other")->instanceId(), id) << "the same in the next run";
}

TEST_F(SceneFixture, BadFilesStopTheLoadWithOneLineNamingFileAndPath) {
  struct Case {
    const char* name;
    const char* text;
    const char* error;
  };
  // Each error is what follows the file name and a colon. In BadJson the text breaks off after 23
  // characters, so the parser reports column 24, just past the end. The place is the exact key or
  // value, with list entries counted from zero.
  const Case cases[] = {
      {"BadJson", R"({"objects": [ {"name": )", "/: bad JSON at line 1, column 24: syntax error"},
      {"UnknownType", R"({"objects": [{"components": [{"type": "Nope"}]}]})",
       "/objects/0/components/0/type: unknown component type \"Nope\""},
      {"UnknownField", R"({"objects": [{"components": [{"type": "Counter", "fields": {"_stepp": 1}}]}]})",
       "/objects/0/components/0/fields/_stepp: unknown field \"_stepp\" of Counter"},
      {"WrongValue", R"({"objects": [{"position": "here"}]})", "/objects/0/position: expected [x, y, z]"},
      {"Dangling", R"({"objects": [{"components": [{"type": "Everything", "fields": {
          "_object": {"object": "Ghost"}}}]}]})",
       "/objects/0/components/0/fields/_object: dangling reference: no object at path \"Ghost\""},
      {"MissingAsset", R"({"objects": [{"components": [{"type": "Everything", "fields": {
          "_tuning": {"asset": "settings/Gone"}}}]}]})",
       "/objects/0/components/0/fields/_tuning: dangling reference: no asset \"settings/Gone\""},
      {"UnknownKey", R"({"objects": [{"nam": "x"}]})", "/objects/0/nam: unknown key \"nam\" of an object"},
      {"BadLayer", R"({"objects": [{"layer": 40}]})", "/objects/0/layer: expected a layer number from 0 to 31"},
  };
  for (const auto& c : cases) {
    dir.Write(std::string("scenes/") + c.name + ".scene.json", c.text);
    const std::string err = LoadError(c.name);
    const std::string file = (dir.path() / "scenes" / (std::string(c.name) + ".scene.json")).string();
    // Compares from the start of the message, so the file has to come first and nothing may stand
    // before it.
    EXPECT_EQ(err.rfind(file + ": " + c.error, 0), 0u) << c.name << " gave: " << err;
    EXPECT_EQ(err.find('\n'), std::string::npos);
  }
  EXPECT_NE(LoadError("Absent").find("no such scene \"Absent\""), std::string::npos);
}

TEST_F(SceneFixture, AFailedLoadLeavesTheOpenSceneAsItWas) {
  w->LoadScene("Good");
  const size_t before = w->objectCount();
  // The first object is sound and the second is not, so the load fails with work already done.
  // That work must not show: the object count, the active scene and the search for "Fine" all have
  // to look as before.
  dir.Write("scenes/Half.scene.json", R"({"objects": [{"name": "Fine"}, {"components": [{"type": "Nope"}]}]})");
  EXPECT_FALSE(LoadError("Half").empty());
  EXPECT_EQ(w->activeSceneName(), "Good");
  EXPECT_EQ(w->objectCount(), before);
  EXPECT_EQ(w->FindByName("Fine"), nullptr) << "nothing of the bad scene is alive";
}

TEST_F(SceneFixture, LoadingReplacesTheOpenSceneButKeepsKeptObjects) {
  w->LoadScene("Good");
  SceneObject* keep = w.Create("Keeper");
  w->KeepAcrossLoads(keep);
  // A Ref turns false once its object is destroyed, so it can be asked after the load, when a
  // plain pointer to Holder could no longer be used.
  Ref<SceneObject> holder(w->FindByName("Holder"));
  dir.Write("scenes/Empty.scene.json", R"({"objects": [{"name": "Lonely"}]})");
  w->LoadScene("Empty");
  EXPECT_FALSE(holder);
  EXPECT_TRUE(IsAlive(keep));
  EXPECT_EQ(w->FindByName("Keeper"), keep);
  EXPECT_NE(w->FindByName("Lonely"), nullptr);
}

TEST_F(SceneFixture, BackgroundLoadFinishesAtALaterFrame) {
  w->LoadScene("Good");
  dir.Write("scenes/Next.scene.json", R"({"objects": [{"name": "N", "components": [{"type": "Counter"}]}]})");
  auto op = w->LoadSceneAsync("Next");
  // Asking for the load changes nothing yet: Good stays active until the world steps.
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(w->activeSceneName(), "Good");
  w.Step();
  EXPECT_TRUE(op->isDone()) << "finished at the end of the next frame";
  EXPECT_EQ(w->activeSceneName(), "Next");
  w.Step(2);
  // Counter adds its _step of 1 on each Update. Exactly 2 after two steps shows that the frame
  // which swapped the scenes did not yet update the new one.
  EXPECT_EQ(w->FindFirst<Counter>()->value, 2) << "the new scene runs";
}

TEST_F(SceneFixture, LoadRequestedInsideAFrameLandsAtItsEnd) {
  // Update asks for the load while its own object is still running. The swap has to wait for the
  // end of the frame, or the object could be destroyed in the middle of its own call.
  struct Switcher : Component {
    void Update() override { world()->LoadScene("Good"); }
  };
  w.Create("S")->AddComponent<Switcher>();
  w.Step();
  EXPECT_EQ(w->activeSceneName(), "Good");
}

TEST_F(SceneFixture, CopiesOfAPrefabPointTheirReferencesAtThemselves) {
  Prefab* p = db.LoadPrefab("prefabs/Crate");
  SceneObject* a = w->Instantiate(*p->root());
  SceneObject* b = w->Instantiate(*p->root());
  // If the reference were copied as it stands, both copies would point at the template's Lid.
  // Making two copies also shows that the second does not point into the first.
  EXPECT_EQ(a->GetComponent<Everything>()->_target.get(), a->transform()->Find("Lid"));
  EXPECT_EQ(b->GetComponent<Everything>()->_target.get(), b->transform()->Find("Lid"));
  EXPECT_EQ(a->GetComponent<Everything>()->_int, 1);
}
