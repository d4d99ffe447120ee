/*
 * Builds navigation meshes from box colliders marked NavigationStatic and walks NavAgents over
 * them. A test creates the level, calls Build() on the world's NavWorld, places agents, gives them
 * destinations and steps the world until they arrive or a step limit runs out. The cases cover
 * detours, stopping, turning, missing geometry, settings loaded from an asset, and agents steering
 * round one another. Tests that loop over cases make a fresh TestWorld per case, so no agent or
 * mesh carries over; from the fixture they need the type registration.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/assets/asset_database.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"
#include "tests/testkit/test_world.h"

namespace {

using namespace platform;

// A bare 20 x 20 floor with its top at y = 0, marked for the mesh, in a world of a case's own.
void OpenFloor(testkit::TestWorld& w) {
  SceneObject* floor = w.Create("Floor");
  floor->AddComponent<NavigationStatic>();
  floor->transform()->setPosition({0, -0.5f, 0});
  floor->AddComponent<BoxCollider>()->setSize({20, 1, 20});
}

// A 20 x 20 floor with its top at y = 0 and a wall across the middle (x = 0, z from -5 to 5).
class NavTest : public ::testing::Test {
 protected:
  // At 1/30 second a step, the tests' Step(30) is one second. The types are registered before a
  // test creates its components.
  NavTest() : tw(1.f / 30) {
    RegisterPhysicsTypes();
    RegisterNavTypes();
  }
  // The mark sits on the parent and has to cover the floor and wall below it. The wall box spans z
  // from -5 to 5 on a floor that reaches 10 both ways, which leaves a 5 unit gap at either end.
  void Level(bool wall = true) {
    SceneObject* level = tw.Create("Level");
    level->AddComponent<NavigationStatic>();
    SceneObject* floor = tw.Create("Floor", level->transform());
    floor->transform()->setPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->setSize({20, 1, 20});
    if (wall) {
      SceneObject* w = tw.Create("Wall", level->transform());
      w->transform()->setPosition({0, 1, 0});
      w->AddComponent<BoxCollider>()->setSize({1, 2, 10});
    }
    ASSERT_TRUE(nav().Build());
  }
  // The position is set before the component is added, because the agent takes its place on the
  // mesh from there: the first test reads isOnNavMesh() before any step.
  NavAgent* Agent(const Vec3& at, const std::string& name = "Agent") {
    SceneObject* o = tw.Create(name);
    o->transform()->setPosition(at);
    return o->AddComponent<NavAgent>();
  }
  void StaticFloorWithoutMark() {
    SceneObject* floor = tw.Create("Floor");
    floor->AddComponent<BoxCollider>()->setSize({20, 1, 20});
  }
  NavWorld& nav() { return NavWorld::Of(tw.world()); }
  testkit::TestWorld tw;
};

TEST_F(NavTest, AnAgentWalksAroundAWallToItsDestination) {
  Level();
  NavAgent* a = Agent({-5, 0, 0});
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_NEAR(a->transform()->position().y, 0.f, 0.2f) << "placed on the floor";
  ASSERT_TRUE(a->SetDestination({5, 0, 0}));
  // SetDestination does not wait for the path. Until the next step it is pending and the remaining
  // distance reads as infinite.
  EXPECT_TRUE(a->pathPending());
  EXPECT_TRUE(std::isinf(a->remainingDistance()));
  tw.Step(1);
  EXPECT_FALSE(a->pathPending());
  EXPECT_TRUE(a->hasPath());
  const float first = a->remainingDistance();
  // Round the wall's corners at x = -0.5 and 0.5, z = 5, the way is 6.73 + 1 + 6.73, about 14.5
  // units, before any room for the agent's radius.
  EXPECT_GT(first, 13.f) << "the way round the wall is longer than the straight 10 units";
  EXPECT_LT(first, 20.f);
  float last = first;
  float topSpeed = 0;
  bool arrived = tw.StepUntil(
      [&] {
        const Vec3 p = a->transform()->position();
        EXPECT_FALSE(std::abs(p.x) < 0.5f && std::abs(p.z) < 5.f)
            << "walked through the wall at " << p.x << ", " << p.z;
        const float r = a->remainingDistance();
        EXPECT_LE(r, last + 0.05f) << "the distance left only shrinks";
        last = r;
        topSpeed = std::max(topSpeed, glm::length(a->velocity()));
        // Being near is not enough: the agent must also have come to rest, since its exact
        // position is compared again ten steps later.
        return glm::distance(p, Vec3(5, 0, 0)) < 0.3f && a->velocity() == Vec3(0);
      },
      600);
  ASSERT_TRUE(arrived) << "ended at " << a->transform()->position().x << ", " << a->transform()->position().z;
  EXPECT_GT(topSpeed, 3.f);
  EXPECT_LE(topSpeed, a->speed() + 0.01f);
  EXPECT_LE(a->remainingDistance(), a->stoppingDistance() + 0.05f);
  EXPECT_TRUE(a->hasPath()) << "the path is kept at the destination";
  const Vec3 rest = a->transform()->position();
  tw.Step(10);
  EXPECT_EQ(a->transform()->position(), rest) << "stays put once there";
}

TEST_F(NavTest, AnAgentStopsAtItsStoppingDistance) {
  Level(false);
  NavAgent* a = Agent({-6, 0, 0});
  a->setStoppingDistance(2);
  a->SetDestination({6, 0, 0});
  // Velocity is also zero before the walk starts, so the two path checks keep the wait from ending
  // at once.
  ASSERT_TRUE(
      tw.StepUntil([&] { return a->hasPath() && a->velocity() == Vec3(0) && !a->pathPending(); }, 600));
  const float d = glm::distance(a->transform()->position(), Vec3(6, 0, 0));
  EXPECT_GE(d, 1.9f);
  EXPECT_LE(d, 2.3f);
}

TEST_F(NavTest, AnAgentTurnsTowardWhereItWalksAtItsAngularSpeed) {
  struct Case {
    float angularSpeed;
    bool facesTheWay;
  } cases[] = {{360, true}, {0, false}};
  for (const auto& c : cases) {
    testkit::TestWorld w(1.f / 30);
    OpenFloor(w);
    ASSERT_TRUE(NavWorld::Of(w.world()).Build());
    SceneObject* o = w.Create("Agent");
    o->transform()->setPosition({-6, 0, 0});
    auto* a = o->AddComponent<NavAgent>();
    a->setAngularSpeed(c.angularSpeed);
    a->SetDestination({6, 0, 0});
    w.Step(30);
    // A dot product above 0.95 means within about 18 degrees of +X. With an angular speed of 0 the
    // agent keeps its starting heading, so the same comparison comes out false.
    EXPECT_EQ(glm::dot(o->transform()->forward(), Vec3(1, 0, 0)) > 0.95f, c.facesTheWay) << c.angularSpeed;
  }
}

TEST_F(NavTest, ADestinationOffTheMeshMovesToTheNearestPointOnIt) {
  Level(false);
  NavAgent* a = Agent({0, 0, 0});
  // The target lies 20 units past the floor's edge at z = 10 and 4 above it. The call still
  // succeeds, and destination() returns the adjusted point: x kept, y on the floor, z just inside
  // the edge.
  ASSERT_TRUE(a->SetDestination({3, 4, 30}));
  const Vec3 d = a->destination();
  EXPECT_NEAR(d.x, 3.f, 0.3f);
  EXPECT_NEAR(d.y, 0.f, 0.2f);
  EXPECT_GT(d.z, 8.5f);
  EXPECT_LE(d.z, 10.f);
}

TEST_F(NavTest, WithoutWalkableGeometryOneWarningAndAgentsStayPut) {
  // Here a mark exists but there is no collider to walk on, so Build() warns. A scene without any
  // mark, tested further down, also gets no mesh but stays silent.
  tw.Create("Nothing")->AddComponent<NavigationStatic>();
  EXPECT_FALSE(nav().Build());
  EXPECT_EQ(tw.log().Count(LogLevel::Warning), 1);
  EXPECT_TRUE(tw.log().Contains("no walkable geometry", LogLevel::Warning));
  NavAgent* a = Agent({1, 2, 3});
  EXPECT_FALSE(a->SetDestination({5, 0, 0}));
  tw.Step(30);
  EXPECT_EQ(a->transform()->position(), Vec3(1, 2, 3));
  EXPECT_EQ(a->velocity(), Vec3(0));
  EXPECT_FALSE(a->hasPath());
  // Neither the refused destination nor the 30 steps may add a second warning.
  EXPECT_EQ(tw.log().Count(LogLevel::Warning), 1);
}

TEST_F(NavTest, BuildSettingsComeFromTheSettingsAsset) {
  testkit::TempDir dir;
  dir.Write("settings/NavMeshSettings.asset.json",
            R"({"type": "NavMeshSettings", "fields": {"_agentRadius": 1.5, "_cellSize": 0.25}})");
  auto& db = AssetDatabase::get();
  // The asset database is shared by the whole process, so its root is kept here and put back at
  // the end.
  const auto oldRoot = db.root();
  db.Clear();
  db.setRoot(dir.path());
  {
    testkit::TestWorld w(1.f / 30);
    // The settings are readable here, before Build(), so the database root has to be switched
    // before this world's NavWorld is asked for.
    auto& n = NavWorld::Of(w.world());
    EXPECT_EQ(n.settings().agentRadius, 1.5f);
    EXPECT_EQ(n.settings().cellSize, 0.25f);
    OpenFloor(w);
    ASSERT_TRUE(n.Build());
    Vec3 edge;
    // Asked from z = 30, the nearest mesh point is at the edge less the agent radius: 10 - 1.5 =
    // 8.5. The slack of 0.3 covers one cell of 0.25.
    ASSERT_TRUE(n.NearestPoint({0, 0, 30}, edge));
    EXPECT_NEAR(edge.z, 10 - 1.5f, 0.3f) << "the mesh keeps the agent radius from the edge";
  }
  db.Clear();
  db.setRoot(oldRoot);
}

TEST_F(NavTest, ASceneWithoutNavigationHasNoMeshAndSaysNothing) {
  StaticFloorWithoutMark();
  EXPECT_FALSE(nav().Build());
  EXPECT_FALSE(nav().hasMesh());
  EXPECT_EQ(tw.log().Count(LogLevel::Warning), 0);
}

TEST_F(NavTest, ADisabledOrStoppedAgentStaysWhereItIs) {
  struct Case {
    const char* how;
    std::function<void(NavAgent*, bool)> set;
  } cases[] = {
      {"disabled", [](NavAgent* a, bool halt) { a->setEnabled(!halt); }},
      {"stopped", [](NavAgent* a, bool halt) { a->setIsStopped(halt); }},
  };
  for (const auto& c : cases) {
    testkit::TestWorld w(1.f / 30);
    SceneObject* level = w.Create("Level");
    level->AddComponent<NavigationStatic>();
    level->transform()->setPosition({0, -0.5f, 0});
    level->AddComponent<BoxCollider>()->setSize({20, 1, 20});
    ASSERT_TRUE(NavWorld::Of(w.world()).Build());
    SceneObject* o = w.Create("Agent");
    o->transform()->setPosition({-6, 0, 0});
    auto* a = o->AddComponent<NavAgent>();
    a->SetDestination({6, 0, 0});
    w.Step(30);
    const float x = o->transform()->position().x;
    EXPECT_GT(x, -5.f) << c.how;
    c.set(a, true);
    // Disabling has to take the agent off the mesh as well; for a stopped agent the test asks just
    // that it stands still.
    if (std::string(c.how) == "disabled") {
      EXPECT_FALSE(a->isOnNavMesh());
    }
    w.Step(30);
    EXPECT_EQ(o->transform()->position().x, x) << c.how;
    EXPECT_EQ(a->velocity(), Vec3(0)) << c.how;
    c.set(a, false);
    a->SetDestination({6, 0, 0});
    w.Step(30);
    EXPECT_GT(o->transform()->position().x, x + 1) << "walks on again: " << c.how;
  }
}

TEST_F(NavTest, AnAgentMovedByCodeWalksOnFromThere) {
  Level(false);
  NavAgent* a = Agent({-6, 0, -6});
  a->SetDestination({6, 0, -6});
  tw.Step(10);
  // No new destination is given. The agent has to keep its goal at z = -6 and find a way there
  // from the new place, not jump back to its old path.
  a->transform()->setPosition({-6, 0, 6});
  tw.Step(1);
  EXPECT_GT(a->transform()->position().z, 5.f);
  ASSERT_TRUE(
      tw.StepUntil([&] { return glm::distance(a->transform()->position(), Vec3(6, 0, -6)) < 0.3f; }, 900));
}

TEST_F(NavTest, TwentyAgentsReachTheirGoalsWithoutPilingUp) {
  Level();
  std::vector<NavAgent*> agents;
  for (int i = 0; i < 20; ++i) {
    // The lanes are 0.9 apart, from z = -9 to 8.1. Those between -5 and 5 run into the wall, so
    // their agents must share the gaps at its ends with the outer lanes.
    NavAgent* a = Agent({-8, 0, -9 + i * 0.9f}, "Agent" + std::to_string(i));
    a->setStoppingDistance(0.5f);
    a->SetDestination({8, 0, -9 + i * 0.9f});
    agents.push_back(a);
  }
  ASSERT_TRUE(tw.StepUntil(
      [&] {
        // The line at x = 6.5 is 1.5 short of the goals, more than the stopping distance of 0.5,
        // so agents held up by neighbours near the goal still count.
        for (NavAgent* a : agents)
          if (a->transform()->position().x < 6.5f) return false;
        return true;
      },
      1800));
}

// Two agents whose straight ways meet: each steers round the other instead of pushing through it,
// and both get where they were going.
TEST_F(NavTest, AgentsWhoseWaysMeetSteerRoundEachOther) {
  // The offsets of 0.1 in z keep a pair from meeting on exactly the same line. When overtaking, B
  // starts 3 units ahead at speed 1; the one standing in the way has its own start as its goal.
  struct Case {
    const char* how;
    Vec3 fromA, toA, fromB, toB;
    float speedB = 3.5f;
  } cases[] = {
      {"head on", {-6, 0, 0}, {6, 0, 0}, {6, 0, 0.1f}, {-6, 0, 0.1f}},
      {"crossing", {-6, 0, 0}, {6, 0, 0}, {0, 0, -6}, {0, 0, 6}},
      {"overtaking a slower one", {-8, 0, 0}, {8, 0, 0}, {-5, 0, 0.1f}, {8, 0, 3}, 1.f},
      {"past one standing in the way", {-6, 0, 0}, {6, 0, 0}, {0, 0, 0.1f}, {0, 0, 0.1f}},
  };
  for (const auto& c : cases) {
    testkit::TestWorld w(1.f / 30);
    OpenFloor(w);
    ASSERT_TRUE(NavWorld::Of(w.world()).Build());
    auto agent = [&](const char* name, const Vec3& from, const Vec3& to) {
      SceneObject* o = w.Create(name);
      o->transform()->setPosition(from);
      auto* a = o->AddComponent<NavAgent>();
      a->SetDestination(to);
      return a;
    };
    NavAgent* a = agent("A", c.fromA, c.toA);
    NavAgent* b = agent("B", c.fromB, c.toB);
    b->setSpeed(c.speedB);
    float closest = 1e9f;
    const bool arrived = w.StepUntil(
        [&] {
          const Vec3 pa = a->transform()->position(), pb = b->transform()->position();
          closest = std::min(closest, glm::distance(Vec3(pa.x, 0, pa.z), Vec3(pb.x, 0, pb.z)));
          return glm::distance(pa, c.toA) < 0.3f && glm::distance(pb, c.toB) < 0.3f;
        },
        900);
    EXPECT_TRUE(arrived) << c.how;
    // The factor 0.9 lets a pair overlap by up to a tenth of their combined radii, measured on the
    // floor plane.
    EXPECT_GT(closest, 0.9f * (a->radius() + b->radius())) << c.how;
  }
}

// A crowd packed onto one floor, each agent walking on to a new point whenever it gets to one:
// over a long walk they steer round each other instead of shoving through, and none is left
// standing for good. Without steering about three pairs of 24 touch at any moment, and fourteen
// of 48. Both crowds have more agents on a collision course than the frame's avoidance budget
// gives full passes, the packed one mostly, so many steer with coarser samples.
struct CrowdCase {
  const char* what;
  int agents;
  float touchingPerFrame;  // pairs touching at a time, on average, at most
};

class CrowdTest : public NavTest, public ::testing::WithParamInterface<CrowdCase> {};

TEST_P(CrowdTest, ACrowdWalkingThroughItselfKeepsApart) {
  const CrowdCase& c = GetParam();
  Level(false);
  // A fixed seed repeats the same sequence of points on each run. The unsigned arithmetic below
  // wraps around, which is well defined.
  uint32_t seed = 7;
  auto point = [&] {
    auto next = [&] {
      seed = seed * 1664525u + 1013904223u;
      // The top 24 bits over 2^24 give a value from 0 up to but not including 1, which a float
      // holds exactly.
      return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    // Drawn in a statement of its own: the order in which call arguments are evaluated is
    // unspecified, so two draws inside one call could swap x and z between compilers.
    const float x = -8 + 16 * next();
    return Vec3(x, 0, -8 + 16 * next());
  };
  std::vector<NavAgent*> agents;
  std::vector<int> goals;
  // Rounded up: 24 agents make 4 rows 5 units apart, 48 make 8 rows about 2.1 apart. The spacing
  // divides by rows - 1, so a case needs more than 6 agents.
  const int rows = (c.agents + 5) / 6;
  for (int i = 0; i < c.agents; ++i) {
    const float row = static_cast<float>(i / 6) * 15.f / static_cast<float>(rows - 1);
    const Vec3 at(-7.5f + static_cast<float>(i % 6) * 3, 0, -7.5f + row);
    NavAgent* a = Agent(at, "Agent" + std::to_string(i));
    a->setStoppingDistance(0.3f);
    a->SetDestination(point());
    agents.push_back(a);
    goals.push_back(0);
  }
  constexpr int kFrames = 30 * 40;
  int64_t touching = 0;  // pairs touching, summed over the frames
  for (int f = 0; f < kFrames; ++f) {
    tw.Step(1);
    for (size_t i = 0; i < agents.size(); ++i) {
      NavAgent* a = agents[i];
      // A ready path with no speed is taken as arrival. The pending check keeps an agent still
      // waiting for its path from being counted.
      if (a->hasPath() && !a->pathPending() && a->velocity() == Vec3(0)) {
        ++goals[i];
        a->SetDestination(point());
      }
      const Vec3 pa = a->transform()->position();
      for (size_t j = i + 1; j < agents.size(); ++j) {
        const Vec3 pb = agents[j]->transform()->position();
        const float d = glm::distance(Vec3(pa.x, 0, pa.z), Vec3(pb.x, 0, pb.z));
        if (d < a->radius() + agents[j]->radius()) ++touching;
      }
    }
  }
  EXPECT_GT(touching, 0) << "the floor is crowded enough for agents to meet";
  // Over 1200 frames, which is 40 seconds, the limit comes to 1200 touching pairs for the crowd of
  // 24 and 2400 for the one of 48.
  EXPECT_LT(static_cast<double>(touching), c.touchingPerFrame * kFrames);
  for (size_t i = 0; i < agents.size(); ++i) EXPECT_GE(goals[i], 3) << "agent " << i;
}

INSTANTIATE_TEST_SUITE_P(Crowds, CrowdTest,
                         ::testing::Values(CrowdCase{"Crowd", 24, 1.f}, CrowdCase{"PackedCrowd", 48, 2.f}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
