/*
 * Checks authored event lists from the JSON of a scene to the calls they make. Most tests write a
 * scene into a temporary asset folder, load it, step one frame so that the Executor on "Switch"
 * runs, then read the journal and the warnings. A list with an unfit call is refused whole at load
 * with one warning, while an argument of a malformed shape makes the load itself throw. The last
 * tests cover targets that are destroyed or copied after they were set.
 */
#include "tests/game/actions/actions_fixture.h"

using namespace actions_test;
using InspectorProgramming::Executor;
using platform::LogLevel;

namespace {

// Scenes read from a folder of their own: a switch whose Executor runs its authored list at
// start, and a lamp to call.
class AuthoredEvents : public ActionsTest {
 protected:
  // The action text is pasted in as the JSON array of calls. Text in extraObjects lands between
  // two entries of the objects array, so it must end with a comma of its own.
  void WriteScene(const std::string& action, const std::string& extraObjects = "") {
    assets.dir.Write("scenes/Room.scene.json", R"({"objects": [
      {"name": "Lamp", "components": [{"type": "TestLamp"}]},
      {"name": "Target"},)" + extraObjects + R"(
      {"name": "Switch", "components": [{"type": "Executor", "fields": {"moment": "OnStarted", "action": )" +
                                                   action + R"(}}]}]})");
  }
  // The builder has to be installed before LoadScene, which needs it to turn the JSON into
  // objects. The single step gives the Executor its first frame, when OnStarted runs.
  void Load() {
    platform::AssetDatabase::get().InstallSceneBuilder(tw.world());
    tw->LoadScene("Room");
    tw.Step();
  }
  // The const_cast lets this counter be const although it reads the log through the world's
  // non-const accessor.
  int Warnings() const { return const_cast<AuthoredEvents*>(this)->tw.log().Count(LogLevel::Warning); }
  testkit::TempAssets assets;
};

TEST_F(AuthoredEvents, EveryArgumentKindReachesItsOperation) {
  // SetLevel is called with 2.5 and with 3 to show that a number written without a fraction also
  // suits a float operation: 3 arrives as 3.0 and is noted as "level:30".
  WriteScene(R"([
    {"_target": {"object": "Lamp"}, "_operation": "Ping"},
    {"_target": {"object": "Lamp"}, "_operation": "SetLevel", "_argument": 2.5},
    {"_target": {"object": "Lamp"}, "_operation": "SetLevel", "_argument": 3},
    {"_target": {"object": "Lamp"}, "_operation": "Count", "_argument": 7},
    {"_target": {"object": "Lamp"}, "_operation": "Toggle", "_argument": true},
    {"_target": {"object": "Lamp"}, "_operation": "Say", "_argument": "hello"},
    {"_target": {"object": "Lamp"}, "_operation": "Aim", "_argument": {"object": "Target"}}])");
  Load();
  EXPECT_TRUE(tw->lastLoadError().empty()) << tw->lastLoadError();
  EXPECT_EQ(Joined(), "ping:Lamp level:25 level:30 count:7 toggle:on say:hello aim:Target");
  EXPECT_EQ(Warnings(), 0);
}

struct BadCase {
  const char* name;
  const char* call;
  // A part of the warning that must appear, not the whole line.
  const char* says;
};

TEST_F(AuthoredEvents, AnActionTheTargetCannotTakeIsRefusedAtLoadWithOneLine) {
  const BadCase cases[] = {
      {"a missing operation", R"({"_target": {"object": "Lamp"}, "_operation": "Blink"})",
       "\"Lamp\" has no operation \"Blink\""},
      {"a text for a number", R"({"_target": {"object": "Lamp"}, "_operation": "SetLevel", "_argument": "high"})",
       "operation \"SetLevel\" of TestLamp on \"Lamp\" takes a number, the event gives \"high\""},
      {"a real number for a whole one", R"({"_target": {"object": "Lamp"}, "_operation": "Count", "_argument": 1.5})",
       "operation \"Count\" of TestLamp on \"Lamp\" takes a whole number, the event gives 1.5"},
      {"no argument for an operation that takes one", R"({"_target": {"object": "Lamp"}, "_operation": "Toggle"})",
       "operation \"Toggle\" of TestLamp on \"Lamp\" takes a true or false, the event gives nothing"},
      {"an argument for an operation that takes none",
       R"({"_target": {"object": "Lamp"}, "_operation": "Ping", "_argument": 1})",
       "operation \"Ping\" of TestLamp on \"Lamp\" takes nothing, the event gives 1"},
      {"an object for a text", R"({"_target": {"object": "Lamp"}, "_operation": "Say", "_argument": {"object": "Target"}})",
       "takes a text, the event gives the object Target"},
      {"no target", R"({"_target": null, "_operation": "Ping"})", "no object to call \"Ping\" on"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Journal().clear();
    // The log is emptied for each case, so the count of one below belongs to this load alone.
    tw.log().lines.clear();
    // A sound call first: it must not run either.
    WriteScene(std::string(R"([{"_target": {"object": "Lamp"}, "_operation": "Ping"}, )") + c.call + "]");
    Load();
    EXPECT_TRUE(tw->lastLoadError().empty()) << tw->lastLoadError();
    EXPECT_EQ(Joined(), "");
    // One line for the whole list, though it holds two calls; the sound Ping adds none.
    ASSERT_EQ(Warnings(), 1);
    const std::string line = tw.log().lines.back().message;
    // Calls are numbered from 0, so the unfit one, placed second, is action[1].
    EXPECT_NE(line.find("Executor on \"Switch\", action[1]"), std::string::npos) << line;
    EXPECT_NE(line.find(c.says), std::string::npos) << line;
    EXPECT_NE(line.find("refused"), std::string::npos) << line;
    auto* ex = tw->FindFirst<Executor>();
    ASSERT_NE(ex, nullptr);
    // The refusal lasts beyond the load: running the Executor by hand still calls nothing, not
    // even the sound Ping at index 0.
    EXPECT_TRUE(ex->action.refused());
    ex->Execute();
    EXPECT_EQ(Joined(), "");
  }
}

TEST_F(AuthoredEvents, AnExecutorOnAnInactiveObjectIsCheckedWhenItsSceneLoads) {
  assets.dir.Write("scenes/Room.scene.json", R"({"objects": [
      {"name": "Lamp", "components": [{"type": "TestLamp"}]},
      {"name": "Sleeper", "active": false, "components": [{"type": "Executor", "fields": {"moment": "OnEnable",
        "action": [{"_target": {"object": "Lamp"}, "_operation": "Blink"}]}}]}]})");
  // Set up before the load so that it is in place when the scene arrives. The Sleeper is inactive
  // and its OnEnable moment has not come, yet its unfit call is reported now.
  InspectorProgramming::CheckActionsOnSceneLoad(tw.world());
  Load();
  ASSERT_EQ(Warnings(), 1);
  EXPECT_NE(tw.log().lines.back().message.find("Executor on \"Sleeper\", action[0]"), std::string::npos);
  // Woken later: not checked again, and still nothing is called.
  platform::SceneObject* sleeper = nullptr;
  // The scene's roots include inactive objects, so the Sleeper is found here before it is woken.
  for (platform::SceneObject* r : tw->activeScene()->roots())
    if (r->name() == "Sleeper") sleeper = r;
  ASSERT_NE(sleeper, nullptr);
  sleeper->SetActive(true);
  tw.Step();
  // Still the one warning from the load: waking the object runs OnEnable but adds no second line.
  EXPECT_EQ(Warnings(), 1);
  EXPECT_EQ(Joined(), "");
}

TEST_F(AuthoredEvents, AMalformedArgumentFailsTheLoadNamingThePlace) {
  WriteScene(R"([{"_target": {"object": "Lamp"}, "_operation": "Say", "_argument": [1, 2]}])");
  platform::AssetDatabase::get().InstallSceneBuilder(tw.world());
  // An array is no kind of argument, so this fails while the scene is read, unlike a wrong type,
  // which loads with a warning. The message must carry the path down to the argument of call 0.
  try {
    tw->LoadScene("Room");
    ADD_FAILURE() << "loaded";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("/fields/action/0/_argument"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Joined(), "");
}

TEST_F(AuthoredEvents, CallsReachEveryComponentOfTheTargetThatHasTheOperation) {
  // Both Lamps sit on one object, so a single authored call must leave two entries.
  WriteScene(R"([{"_target": {"object": "Twin"}, "_operation": "Ping"}])",
             R"({"name": "Twin", "components": [{"type": "TestLamp"}, {"type": "TestLamp"}]},)");
  Load();
  EXPECT_EQ(Joined(), "ping:Twin ping:Twin");
}

TEST_F(AuthoredEvents, ATargetDestroyedAfterLoadIsPassedOver) {
  auto* lamp = tw.Create("Lamp")->AddComponent<Lamp>();
  auto* other = tw.Create("Other")->AddComponent<Lamp>();
  platform::AuthoredEvent e;
  e.calls.push_back({lamp->sceneObject(), "Ping", {}});
  e.calls.push_back({other->sceneObject(), "Ping", {}});
  auto* holder = tw.Create("Holder")->AddComponent<Executor>();
  // Bind is called by hand because this event belongs to no loaded component; the Executor serves
  // as the owner named in messages. It must succeed while both targets are alive, so that the
  // later gap comes from the destruction alone.
  ASSERT_TRUE(e.Bind(*holder, "action"));
  tw->DestroyImmediate(lamp->sceneObject());
  e.Invoke();
  EXPECT_EQ(Joined(), "ping:Other");
}

TEST_F(AuthoredEvents, ACopiedExecutorCallsTheCopysOwnObjects) {
  assets.dir.Write("prefabs/Button.prefab.json", R"({"root": {"name": "Button", "components": [
      {"type": "Executor", "fields": {"moment": "OnCalled",
        "action": [{"_target": {"object": "Button/Light"}, "_operation": "Ping"}]}}],
      "children": [{"name": "Light", "components": [{"type": "TestLamp"}]}]}})");
  auto* prefab = platform::AssetDatabase::get().LoadPrefab("prefabs/Button");
  platform::SceneObject* copy = tw->Instantiate(*prefab->root());
  // Renaming the copy's child tells the two lights apart in the journal. Had the copied event kept
  // its link to the prefab's own child, the entry would read "ping:Light".
  copy->transform()->Find("Light")->sceneObject()->setName("CopyLight");
  copy->GetComponent<Executor>()->Execute();
  EXPECT_EQ(Joined(), "ping:CopyLight");
}

}  // namespace
