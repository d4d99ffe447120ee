/*
 * Drives a game manager through start, fail and complete, and checks its flags, the input switch,
 * the saved progress and the order in which others are told. Scenes and the progress asset are
 * JSON files written to a temporary directory and loaded through the asset database. Progress
 * reports, statue listeners and static callbacks write into one journal, so its order is the order
 * of events. Much of the state is static, so the fixture resets it before and after each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "game/apps/ads_providers.h"
#include "game/apps/events.h"
#include "game/data/object_saver.h"
#include "game/flow/manager/game_manager.h"
#include "game/flow/manager/level_statue_completed.h"
#include "game/flow/manager/level_statue_failed.h"
#include "game/flow/manager/level_statue_started.h"
#include "game/input/controller_inputs.h"
#include "game/level/flow_core_types.h"
#include "platform/core/application.h"
#include "tests/testkit/test_world.h"

using engine::input::ControllerInputs;
using nlohmann::json;

namespace {

// Writes the progress reports it hears.
struct Reports : apps::IEvent {
  std::vector<std::string>* out;
  explicit Reports(std::vector<std::string>* o) : out(o) {}
  void CustomEvent(const std::string&, float) override {}
  void SessionEvent(const std::string&, apps::SessionStatue) override {}
  void ProgressEvent(apps::ProgressionStatus s, const std::string& p, int32_t score) override {
    // Gives lines such as "Start Level_7 1": status, level name, score.
    out->push_back(apps::ToString(s) + " " + p + " " + std::to_string(score));
  }
  void ErrorEvent(apps::ErrorSeverity, const std::string&) override {}
  void IAPEvent(const std::string&, float) override {}
  void AdEvent(apps::AdType, const std::string&) override {}
};

// A listener of all three level statues, writing what it is told into the shared journal.
struct Listener : engine::ILevelStarted, engine::ILevelFailed, engine::ILevelCompleted {
  std::vector<std::string>* out;
  std::function<void()> onCompleted;
  // Subscribes its own address to three separate lists; the destructor takes it out of the same
  // three, so that no list keeps a dead listener.
  explicit Listener(std::vector<std::string>* o) : out(o) {
    core::GameStatue<engine::ILevelStarted>::Subscribe(this);
    core::GameStatue<engine::ILevelFailed>::Subscribe(this);
    core::GameStatue<engine::ILevelCompleted>::Subscribe(this);
  }
  ~Listener() override {
    core::GameStatue<engine::ILevelStarted>::Unsubscribe(this);
    core::GameStatue<engine::ILevelFailed>::Unsubscribe(this);
    core::GameStatue<engine::ILevelCompleted>::Unsubscribe(this);
  }
  // The input switch is read at the moment of the call, so the journal also shows whether it was
  // set before the listeners were told.
  void LevelStarted() override { out->push_back(std::string("started inputs ") + (ControllerInputs::s_EnableInputs ? "on" : "off")); }
  void LevelFailed() override { out->push_back(std::string("failed inputs ") + (ControllerInputs::s_EnableInputs ? "on" : "off")); }
  void LevelCompleted() override {
    out->push_back(std::string("completed inputs ") + (ControllerInputs::s_EnableInputs ? "on" : "off"));
    // The hook runs after the journal line is written, so the line is there even when the hook
    // throws.
    if (onCompleted) onCompleted();
  }
};

// A scene "Level" with one game manager over a progress asset at player level 7.
class Manager : public ::testing::Test {
 protected:
  void SetUp() override {
    game::RegisterFlowCoreTypes();
    RegisterGameManagerTypes();
    Reset();
    platform::Application::setPersistentDataPath(data.path());
    // The type and instanceId form the key "LevelsData.14202", under which ProgressFile looks for
    // the saved progress.
    assets.Write("settings/LevelsData.asset.json",
                 R"({"type": "LevelsData", "instanceId": 14202,
                     "fields": {"_data": {"idLevel": 0, "playerLevel": 7, "randomLevels": false}}})");
    assets.Write("scenes/Level.scene.json",
                 R"({"objects": [{"name": "GameManager", "components": [
                     {"type": "GameManager", "fields": {"_levelsData": {"asset": "settings/LevelsData"}}}]}]})");
    // Two managers in one scene, over the same progress asset, for the test of the surplus
    // manager.
    assets.Write("scenes/Twice.scene.json",
                 R"({"objects": [
                     {"name": "First", "components": [{"type": "GameManager", "fields": {"_levelsData": {"asset": "settings/LevelsData"}}}]},
                     {"name": "Second", "components": [{"type": "GameManager", "fields": {"_levelsData": {"asset": "settings/LevelsData"}}}]}]})");
    auto& db = platform::AssetDatabase::get();
    db.Clear();
    db.setRoot(assets.path());
    db.InstallSceneBuilder(world.world());
    // Has to follow Reset, whose ClearEvents would drop the registration again.
    apps::EventsLogger::AddEvent(&reports);
  }
  void TearDown() override {
    // Runs while reports is still alive, as the logger holds its address until the events are
    // cleared.
    Reset();
    platform::AssetDatabase::get().Clear();
    platform::AssetDatabase::get().setRoot(testkit::AssetDir());
    platform::Application::setPersistentDataPath({});
  }
  static void Reset() {
    GameManager::ResetStatics();
    ControllerInputs::Reset();
    apps::EventsLogger::ClearEvents();
    apps::ADSManager::ResetState();
  }
  // Loads a scene, which builds a new manager, and returns the current Instance. A load error is
  // reported with EXPECT because ASSERT can't be used in a function that returns a value.
  GameManager& Load(const std::string& scene = "Level") {
    world->LoadScene(scene);
    EXPECT_TRUE(world->lastLoadError().empty()) << world->lastLoadError();
    return *GameManager::Instance;
  }
  std::filesystem::path ProgressFile() const {
    return data::ObjectSaver::GetSavingPathFile<game::level::Data>("LevelsData.14202");
  }
  // Members are destroyed in reverse order: reports goes before the journal it points to, and the
  // world before the directories its assets came from.
  testkit::TempDir data, assets;
  testkit::TestWorld world;
  std::vector<std::string> journal;
  Reports reports{&journal};
};

struct Flags {
  bool started, failed, completed, playing, finished;
  friend bool operator==(const Flags&, const Flags&) = default;
};
Flags Now() {
  return {GameManager::isStarted(), GameManager::isFailed(), GameManager::isCompleted(), GameManager::isPlaying(),
          GameManager::isFinished()};
}
// Lets gtest print a failed comparison; a level being played shows as "100 playing 1 finished 0".
std::ostream& operator<<(std::ostream& o, const Flags& f) {
  return o << f.started << f.failed << f.completed << " playing " << f.playing << " finished " << f.finished;
}

TEST_F(Manager, TheStateTable) {
  // In each state, playing means started with no outcome yet, and finished means failed or
  // completed. An outcome without a start is allowed and leaves started false.
  const Flags ready{false, false, false, false, false}, playing{true, false, false, true, false},
      failed{true, true, false, false, true}, completed{true, false, true, false, true},
      failedEarly{false, true, false, false, true}, completedEarly{false, false, true, false, true};
  struct Row {
    std::string ops;  // S start, F fail, C complete
    Flags flags;
    bool inputs;
  };
  // The first outcome wins: "SFC" stays failed and "SCF" stays completed. "SCS" stays completed
  // too, but the late start switches the inputs back on.
  const Row rows[] = {
      {"", ready, false},          {"S", playing, true},         {"SF", failed, false},
      {"SC", completed, false},    {"F", failedEarly, false},    {"C", completedEarly, false},
      {"SFC", failed, false},      {"SCF", completed, false},    {"SCS", completed, true},
  };
  for (const auto& r : rows) {
    GameManager& m = Load();
    // Starts each row from a known value, so a true at the end can come only from the operations.
    ControllerInputs::s_EnableInputs = false;
    for (char op : r.ops) {
      if (op == 'S') m.MakeStarted();
      if (op == 'F') m.MakeFailed();
      if (op == 'C') m.MakeCompleted();
    }
    EXPECT_EQ(Now(), r.flags) << "after \"" << r.ops << "\"";
    EXPECT_EQ(ControllerInputs::s_EnableInputs, r.inputs) << "after \"" << r.ops << "\"";
  }
}

TEST_F(Manager, ASceneLoadStartsReadyWhateverThePreviousOneEndedIn) {
  GameManager& first = Load();
  first.MakeStarted();
  first.MakeCompleted();
  // The flags are static and would outlast the first scene; creating the second manager is what
  // clears them.
  GameManager& second = Load();
  EXPECT_NE(&second, &first);
  EXPECT_EQ(Now(), (Flags{false, false, false, false, false}));
  EXPECT_EQ(second.currentStatue(), nullptr);
}

TEST_F(Manager, CompletingReportsTheWonLevelAndSavesBeforeTheListenersHearIt) {
  Listener listener(&journal);
  int savedLevelSeenByListener = 0;
  listener.onCompleted = [&] {
    // ASSERT leaves just this lambda. The level seen then stays 0, and the last check of the test
    // fails as well.
    std::ifstream in(ProgressFile());
    ASSERT_TRUE(in) << "the progress file exists when the listeners run";
    const json j = json::parse(in);
    savedLevelSeenByListener = j.at("LevelsData.14202").at("value").at("playerLevel").get<int>();
  };
  // OnCompleted is static while the callback writes to this fixture's journal, so it is removed by
  // its id before the test ends.
  const auto id = GameManager::OnCompleted.Add([&] { journal.push_back("OnCompleted"); });
  GameManager& m = Load();
  m.MakeStarted();
  m.MakeCompleted();
  GameManager::OnCompleted.Remove(id);
  // The report names level 7, the one just won, although the player level is 8 afterwards. Inputs
  // are already off when the listener hears of it, and the static callback comes last.
  EXPECT_EQ(journal, (std::vector<std::string>{"Start Level_7 1", "started inputs on", "Complete Level_7 1",
                                               "completed inputs off", "OnCompleted"}));
  EXPECT_EQ(m.levelsData()->playerLevel(), 8);
  EXPECT_EQ(savedLevelSeenByListener, 8);
}

TEST_F(Manager, FailingReportsAndTellsButKeepsTheProgress) {
  Listener listener(&journal);
  const auto id = GameManager::OnFailed.Add([&] { journal.push_back("OnFailed"); });
  GameManager& m = Load();
  m.MakeStarted();
  m.MakeFailed();
  GameManager::OnFailed.Remove(id);
  EXPECT_EQ(journal, (std::vector<std::string>{"Start Level_7 1", "started inputs on", "Fail Level_7 1",
                                               "failed inputs off", "OnFailed"}));
  EXPECT_EQ(m.levelsData()->playerLevel(), 7);
  // The data directory is fresh for each test, so a file here could come only from the failure
  // itself.
  EXPECT_FALSE(std::filesystem::exists(ProgressFile()));
}

TEST_F(Manager, OutcomesAreFinal) {
  struct Case {
    bool completeFirst;
  };
  for (Case c : {Case{true}, Case{false}}) {
    GameManager& m = Load();
    // Lives for one round, so the next round's listener is the single one subscribed.
    Listener listener(&journal);
    int callbacks = 0;
    const auto a = GameManager::OnCompleted.Add([&] { ++callbacks; });
    const auto b = GameManager::OnFailed.Add([&] { ++callbacks; });
    m.MakeStarted();
    c.completeFirst ? m.MakeCompleted() : m.MakeFailed();
    // Taken after the first outcome. The two calls below then try both the same outcome again and
    // the opposite one, and neither may add a line.
    const auto before = journal;
    // Read rather than written as a number, since completing raises the level and failing leaves
    // it.
    const int level = m.levelsData()->playerLevel();
    m.MakeFailed();
    m.MakeCompleted();
    EXPECT_EQ(journal, before) << "no report, no statue, no listener";
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(m.levelsData()->playerLevel(), level);
    GameManager::OnCompleted.Remove(a);
    GameManager::OnFailed.Remove(b);
    journal.clear();
  }
}

TEST_F(Manager, AStartAfterAnOutcomeReportsAgainAndSwitchesInputsOnButDoesNotPlay) {
  GameManager& m = Load();
  m.MakeFailed();
  journal.clear();
  m.MakeStarted();
  EXPECT_EQ(journal, (std::vector<std::string>{"Start Level_7 1"}));
  EXPECT_TRUE(ControllerInputs::s_EnableInputs);
  // The earlier failure still stands, and an outcome rules out playing even though the inputs are
  // on.
  EXPECT_FALSE(GameManager::isPlaying());
}

TEST_F(Manager, ASecondManagerResetsTheFlagsAsksForTheBannerAndRemovesItself) {
  apps::ADSDebugger ads("key-1234");
  ads.useBanner(true);
  apps::ADSManager::Initialize(&ads, false, 45);
  // Drops what the set-up logged, so the count below covers the scene load and one step.
  world.log().lines.clear();
  GameManager& first = Load("Twice");
  world.Step();
  auto* second = world->FindByName("Second");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetComponent<GameManager>(), nullptr) << "the component is gone, its object stays";
  EXPECT_EQ(world->FindByName("First")->GetComponent<GameManager>(), &first);
  EXPECT_EQ(GameManager::Instance.get(), &first);
  int banners = 0;
  for (auto& l : world.log().lines) banners += l.message == "The Banner ad is Displayed.";
  // Both managers ask for the banner when created, the surplus one included, hence two lines.
  EXPECT_EQ(banners, 2);
}

TEST_F(Manager, ASecondManagerMidLevelStillResetsTheFlags) {
  GameManager& m = Load();
  m.MakeStarted();
  world.Create("Late")->AddComponent<GameManager>();
  // No frame is stepped in between: adding the component is enough to clear the flags, while
  // Instance stays with the running manager.
  EXPECT_FALSE(GameManager::isStarted());
  EXPECT_EQ(GameManager::Instance.get(), &m);
}

TEST_F(Manager, CreationPutsTimeBackToNormal) {
  // Stands for a game left paused; the load has to bring the scale back to 1.
  platform::Time::setTimeScale(0);
  Load();
  EXPECT_EQ(platform::Time::timeScale(), 1);
  EXPECT_EQ(platform::Time::sleepTimeout(), platform::Time::NeverSleep);
}

TEST_F(Manager, AListenerErrorReachesTheCallerAfterTheWorkIsDone) {
  Listener listener(&journal);
  listener.onCompleted = [] { throw platform::InvalidOperationException("listener broke"); };
  int callbacks = 0;
  const auto id = GameManager::OnCompleted.Add([&] { ++callbacks; });
  GameManager& m = Load();
  // The error passes through MakeCompleted once the flag, the new level, the file and the report
  // are done. The static callbacks come after the listeners, so they are skipped and the counter
  // stays 0.
  EXPECT_THROW(m.MakeCompleted(), platform::InvalidOperationException);
  GameManager::OnCompleted.Remove(id);
  EXPECT_TRUE(GameManager::isCompleted());
  EXPECT_EQ(m.levelsData()->playerLevel(), 8);
  EXPECT_TRUE(std::filesystem::exists(ProgressFile()));
  EXPECT_EQ(journal.front(), "Complete Level_7 1");
  EXPECT_EQ(callbacks, 0);
}

TEST_F(Manager, WithoutProgressDataATransitionIsANullReferenceError) {
  // Added in code rather than from a scene file, so nothing fills in _levelsData.
  auto* m = world.Create("Bare")->AddComponent<GameManager>();
  EXPECT_THROW(m->MakeStarted(), platform::NullReferenceException);
}

}  // namespace
