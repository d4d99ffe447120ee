// `heist check-levels`: the shipped catalogue passes; a catalogue of broken levels gets one line
// per problem, naming the level and the object.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <nlohmann/json.hpp>

#include "app/level_checks.h"
#include "tests/testkit/test_world.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A missing or malformed file makes the parser throw, which fails the test at once instead of
// passing on an empty value.
json Read(const fs::path& p) {
  std::ifstream in(p);
  return json::parse(in);
}
// The temporary stream is closed at the end of its statement, so the file is complete when the
// checker reads it.
void Write(const fs::path& p, const json& j) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << j.dump(1);
}
// Looks at the root's direct children only and returns the first match, or null. The pointer leads
// into the array itself, so adding a child to the level can make it invalid.
json* Child(json& root, const std::string& name) {
  for (auto& c : root["root"]["children"])
    if (c.value("name", "") == name) return &c;
  return nullptr;
}

// A copy of the game's assets whose catalogue is the levels a test writes.
struct Catalogue : ::testing::Test {
  // A test calls Add for each level and then Check once. The order of the Add calls is the
  // catalogue's order, and the messages number the levels from 1 in that order.
  testkit::TempDir dir;
  json level1;
  std::vector<std::string> names;
  void SetUp() override {
    // The tests rewrite levels and settings, so they work on a copy and leave the shipped assets
    // alone.
    fs::copy(testkit::AssetDir(), dir.path(), fs::copy_options::recursive);
    level1 = Read(dir.path() / "levels/Level_1.prefab.json");
  }
  // Adds a level made from the first shipped one, renamed and changed by `edit`.
  void Add(const std::string& name, const std::function<void(json&)>& edit) {
    // Works on the text so that the level's name and the references that start with it change
    // together: "Level_1/ATM 1" becomes "Good/ATM 1". The 8 characters replaced are the opening
    // quote and Level_1. The search resumes after the inserted name, so a new name that itself
    // begins with Level_1 is not replaced again.
    std::string text = level1.dump();
    for (size_t at = 0; (at = text.find("\"Level_1", at)) != std::string::npos; at += name.size() + 1)
      text.replace(at, 8, "\"" + name);
    json l = json::parse(text);
    // Without this each copy would carry the id of the level it was made from.
    l.erase("instanceId");
    // `edit` sees the level already renamed, so any reference it adds must start with the new
    // name.
    edit(l);
    Write(dir.path() / ("levels/" + name + ".prefab.json"), l);
    names.push_back(name);
  }
  std::vector<std::string> Check(int startRandomLevel = 0) {
    json c = Read(dir.path() / "settings/LevelContainer.asset.json");
    // The shipped list is replaced, not extended, so only the test's own levels are checked.
    c["fields"]["_levels"] = json::array();
    for (auto& n : names) c["fields"]["_levels"].push_back({{"asset", "levels/" + n}});
    Write(dir.path() / "settings/LevelContainer.asset.json", c);
    json s = Read(dir.path() / "settings/GameSettings.asset.json");
    s["fields"]["startRandomLevel"] = startRandomLevel;
    Write(dir.path() / "settings/GameSettings.asset.json", s);
    return app::CheckLevels(dir.path());
  }
};

// One string lets a test compare all messages and their order at once; no messages give an empty
// string.
std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (auto& l : lines) out += l + "\n";
  return out;
}

TEST(ShippedLevels, CheckLevelsPassesAndSaysSo) {
  const auto r = testkit::RunProgram(testkit::HeistExecutable(), {"check-levels"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "check-levels: every level is sound\n");
}

// The baseline for the tests below: copying and renaming alone cause no message, so whatever they
// report comes from their edits.
TEST_F(Catalogue, ASoundCopyOfALevelHasNoProblems) {
  Add("Good", [](json&) {});
  Add("Good_Too", [](json&) {});
  EXPECT_EQ(Join(Check()), "");
}

TEST_F(Catalogue, EachBrokenLevelGetsItsLineNamingTheLevelAndTheObject) {
  Add("Good", [](json&) {});
  Add("No_Machines", [](json& l) { l["root"]["components"][0]["fields"]["_atms"] = json::array(); });
  Add("Machine_Off_The_Street", [](json& l) { (*Child(l, "ATM 1"))["position"] = {40, 0, 9}; });
  Add("Walled_Van", [](json& l) {
    // A ring of walls round the leave area: nothing inside it can be walked to.
    const json at = (*Child(l, "Leave Area"))["position"];
    // `at` is a copy, not a reference, so it stays valid while the walls are added to the same
    // array of children.
    const float x = at[0], z = at[2];
    int i = 0;
    // Each entry is an offset from the area's centre and a size. The side walls reach from x 2.2
    // to 2.8 and z -2.3 to 2.3, the others from x -2.5 to 2.5 and z 1.7 to 2.3, so they overlap at
    // the corners and leave no gap.
    for (auto [dx, dz, sx, sz] : {std::tuple{0.f, 2.f, 5.f, 0.6f}, {0.f, -2.f, 5.f, 0.6f}, {2.5f, 0.f, 0.6f, 4.6f},
                                  {-2.5f, 0.f, 0.6f, 4.6f}})
      l["root"]["children"].push_back(
          {{"name", "Wall " + std::to_string(i++)},
           {"position", {x + dx, 1, z + dz}},
           {"components",
            {{{"type", "BoxCollider"}, {"fields", {{"_size", {sx, 2, sz}}}}}, {{"type", "NavigationStatic"}}}}});
  });
  Add("Pile_Without_Collector", [](json& l) {
    for (auto& c : (*Child(l, "Collect Area"))["components"])
      if (c["type"] == "CollectArea") c["fields"]["_moneyCollector"] = nullptr;
  });
  // For these five levels the accepted range is 0..3, so 4 is the first value refused. That
  // message belongs to the catalogue and comes before those of the levels.
  const std::string out = Join(Check(/*startRandomLevel=*/4));
  EXPECT_EQ(out,
            "catalogue: GameSettings startRandomLevel: 4 outside 0..3, the random replay would pick outside the "
            "catalogue\n"
            "level 2 \"No_Machines\": _atms: the level has no cash machines\n"
            "level 3 \"Machine_Off_The_Street\": cash machine \"ATM 1\": not reachable on the navigation mesh from "
            "the start\n"
            "level 4 \"Walled_Van\": leave area \"Leave Area\": not reachable on the navigation mesh from the start\n"
            "level 5 \"Pile_Without_Collector\": collection area \"Collect Area\" _moneyCollector: missing\n");
}

// A wall of the street across from `x0` to `x1` at `z`, as the levels' walls stand.
void AddWall(json& l, const std::string& name, float x0, float x1, float z) {
  // The position is the box's centre: x from -5.5 to 2.5 gives centre -1.5 and width 8. A height
  // of 1.8 centred at 0.9 stands on the ground.
  l["root"]["children"].push_back({{"name", name},
                                   {"layer", 11},
                                   {"position", {(x0 + x1) / 2, 0.9, z}},
                                   {"components",
                                    {{{"type", "BoxCollider"}, {"fields", {{"_size", {x1 - x0, 1.8, 0.6}}}}},
                                     {{"type", "NavigationStatic"}}}}});
}

// The hose goes round walls as the robber does: what counts is the way along the streets from the
// hydrant, with hose to spare for his own steps, not the straight line.
TEST_F(Catalogue, EveryMachineLiesWithinTheHosesReachAlongTheStreets) {
  Add("Near_Machine", [](json& l) { (*Child(l, "ATM 1"))["position"] = {0.5, 0, 30}; });
  Add("Near_Machine_Behind_Walls", [](json& l) {
    (*Child(l, "ATM 1"))["position"] = {0.5, 0, 30};
    // Wall 1 ends at x 2.5 and Wall 2 begins at x -2.5, so between z 12 and z 26 the way has to
    // cross from one side to the other. At z 30 the machine stays within reach even so.
    AddWall(l, "Wall 1", -5.5f, 2.5f, 12);
    AddWall(l, "Wall 2", -2.5f, 5.5f, 26);
  });
  // Within reach in a straight line, beyond it round the two walls.
  Add("Far_Machine_Behind_Walls", [](json& l) {
    (*Child(l, "ATM 1"))["position"] = {0.5, 0, 38};
    AddWall(l, "Wall 1", -5.5f, 2.5f, 12);
    AddWall(l, "Wall 2", -2.5f, 5.5f, 26);
  });
  // Inside _maxLength in a straight line, but without the spare.
  Add("Machine_Without_Spare", [](json& l) { (*Child(l, "ATM 1"))["position"] = {0.5, 0, 41}; });
  const std::string out = Join(Check());
  // Matches only the message about the hose's reach, so a problem of another kind fails the test.
  // It captures the level's number, its name and the distance.
  const std::regex line("^level (\\d) \"([A-Za-z_]+)\": cash machine \"ATM 1\": (\\d+) from the hydrant along the "
                        "streets, beyond the hose's reach 40 \\(_maxLength 50 less 10 spare\\)$");
  std::vector<std::string> levels;
  std::stringstream ss(out);
  for (std::string l; std::getline(ss, l);) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(l, m, line)) << out;
    levels.push_back(m[2]);
    const int along = std::stoi(m[3]);
    if (m[2] == "Far_Machine_Behind_Walls") {
      EXPECT_GT(along, 41) << "round the walls, not straight: " << l;
    }
  }
  // The two near machines must be absent: a machine at z 30 passes with and without the walls.
  EXPECT_EQ(levels, (std::vector<std::string>{"Far_Machine_Behind_Walls", "Machine_Without_Spare"}))
      << out;
}

// A guard of the prefab kit on the street with its route: `points` (x, z) as objects of the level,
// `tuning` over the guard's controller.
void AddGuard(json& l, const std::string& level, const std::vector<std::pair<float, float>>& points,
              const json& tuning = json::object()) {
  // The route's points become objects P1, P2 and so on, and the controller refers to them by path,
  // such as Fair_Guard/Route/P1. `level` must therefore be the name given to Add.
  json route = {{"name", "Route"}, {"children", json::array()}};
  json refs = json::array();
  for (size_t i = 0; i < points.size(); ++i) {
    const std::string n = "P" + std::to_string(i + 1);
    route["children"].push_back({{"name", n}, {"position", {points[i].first, 0, points[i].second}}});
    refs.push_back({{"object", level + "/Route/" + n}});
  }
  json controller = {{"_patrolPoints", refs}, {"_scanRadius", 5.5}, {"_aimDistance", 3.5}};
  // Replaces the keys that `tuning` names and keeps the others: {"_scanRadius": 3} leaves
  // _aimDistance at 3.5.
  controller.update(tuning);
  // The guard stands on its first point, or at (0, 14) when the route is empty.
  const auto [x, z] = points.empty() ? std::pair{0.f, 14.f} : points.front();
  l["root"]["children"].push_back(route);
  l["root"]["children"].push_back({{"prefab", "prefabs/EnemyGuard"},
                                   {"name", "Guard"},
                                   {"position", {x, 0, z}},
                                   {"overrides", {{"EnemyController", controller}}}});
}

TEST_F(Catalogue, GuardsWalkRoutesOnTheMeshAwayFromTheStartWithConesThatDrawAndChase) {
  Add("Fair_Guard", [](json& l) { AddGuard(l, "Fair_Guard", {{-2, 14}, {2, 14}}); });
  Add("Guard_Without_Route", [](json& l) { AddGuard(l, "Guard_Without_Route", {}); });
  Add("Route_Into_A_House", [](json& l) { AddGuard(l, "Route_Into_A_House", {{-2, 14}, {30, 14}}); });
  // The message counts points from 0, so _patrolPoints[1] is P2, here (1, 3).
  Add("Guard_Over_The_Start", [](json& l) { AddGuard(l, "Guard_Over_The_Start", {{-2, 14}, {1, 3}}); });
  // The expected 0.75 is this 0.5 times a _meshResolution of 1.5, which the test leaves as the
  // prefab has it.
  Add("Narrow_Cone", [](json& l) { AddGuard(l, "Narrow_Cone", {{-2, 14}, {2, 14}}, {{"_scanAngle", 0.5}}); });
  Add("Short_Sight", [](json& l) { AddGuard(l, "Short_Sight", {{-2, 14}, {2, 14}}, {{"_scanRadius", 3}}); });
  const std::string out = Join(Check());
  EXPECT_EQ(out,
            "level 2 \"Guard_Without_Route\": guard \"Guard\": _patrolPoints: no route\n"
            "level 3 \"Route_Into_A_House\": guard \"Guard\" _patrolPoints[1]: not on the navigation mesh\n"
            "level 4 \"Guard_Over_The_Start\": guard \"Guard\" _patrolPoints[1]: the guard's cone reaches the "
            "robber's start\n"
            "level 5 \"Narrow_Cone\": guard \"Guard\": _scanAngle x the cone's _meshResolution is 0.75, below 1: "
            "the cone draws nothing\n"
            "level 6 \"Short_Sight\": guard \"Guard\": _scanRadius 3 is not beyond _aimDistance 3.5: the guard aims "
            "the moment it sees and never chases\n");
}

TEST_F(Catalogue, AReferenceToNoLevelIsOneLineAndTheProgramFails) {
  Add("Good", [](json&) {});
  // Puts a name in the catalogue without Add, so no level file is written for it.
  names.push_back("Not_There");
  const auto lines = Check();
  ASSERT_EQ(lines.size(), 1u) << Join(lines);
  EXPECT_NE(lines[0].find("catalogue: "), std::string::npos);
  EXPECT_NE(lines[0].find("levels/Not_There"), std::string::npos) << lines[0];
  // Check has already written the broken catalogue to this folder, so the program meets the same
  // single problem.
  const auto r = testkit::RunProgram(testkit::HeistExecutable(), {"check-levels", "--assets", dir.path().string()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("check-levels: 1 problem\n"), std::string::npos) << r.out;
}

}  // namespace
