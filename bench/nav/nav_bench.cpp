#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"

using namespace platform;

namespace {

// Every size simulates the same 30 s (60 frames a second) after the same 1 s start, so that each
// figure averages the same phases of the walk; left to itself the library would time 10 s of the
// big crowd against minutes of the small one.
constexpr int kFrames = 1800;
constexpr int kStartFrames = 60;
constexpr float kDt = 1.f / 60;

// Rooms stand this far apart along x, with a gap between their floors, so that no path joins two.
constexpr float kRoomPitch = 60;

// A 50 x 50 room with a 6 x 6 grid of 2 m pillars, `rooms` of them side by side.
bool BuildLevel(World& w, int rooms = 1) {
  SceneObject* level = w.CreateObject("Level");
  level->AddComponent<NavigationStatic>();
  for (int r = 0; r < rooms; ++r) {
    const float x0 = static_cast<float>(r) * kRoomPitch;
    SceneObject* floor = w.CreateObject("Floor", level->transform());
    floor->transform()->setPosition({x0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->setSize({50, 1, 50});
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) {
        SceneObject* o = w.CreateObject("Pillar", level->transform());
        o->transform()->setPosition({x0 - 17.5f + i * 7, 1, -17.5f + j * 7});
        o->AddComponent<BoxCollider>()->setSize({2, 2, 2});
      }
  }
  return NavWorld::Of(w).Build();
}

// A fixed sequence of points over the level, the same on every run.
struct Points {
  uint32_t s = 12345;
  float Next() {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
  }
  Vec3 operator()() {
    const float x = -23 + 46 * Next();
    return {x, 0, -23 + 46 * Next()};
  }
};

bool Arrived(const NavAgent* a) { return a->hasPath() && a->velocity() == Vec3(0) && !a->pathPending(); }

// Runs the frames; `turn` gives an arrived agent its next goal. Reports the time per agent and
// how many goals each agent reached in a simulated minute, so that a crowd that stops walking
// shows as such rather than as a faster one.
void Run(benchmark::State& state, NavWorld& nav, const std::vector<NavAgent*>& agents,
         const std::function<void(NavAgent*)>& turn) {
  auto frame = [&](int64_t& reached) {
    nav.Update(kDt);
    for (NavAgent* a : agents)
      if (Arrived(a)) {
        ++reached;
        turn(a);
      }
  };
  int64_t reached = 0;
  for (int i = 0; i < kStartFrames; ++i) frame(reached);
  reached = 0;
  for (auto _ : state) frame(reached);
  const double n = static_cast<double>(agents.size());
  state.counters["per_agent"] =
      benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["goals_per_agent_min"] =
      static_cast<double>(reached) / n / (static_cast<double>(state.iterations()) * kDt / 60);
}

// Agents spread over their room, each walking to a point somewhere in it and on to another once
// there, as guards on their routes do: one frame of the crowd. `perRoom` agents share a room (the
// rooms are apart, each agent walks in its own).
void WalkInRooms(benchmark::State& state, int count, int perRoom) {
  const int rooms = (count + perRoom - 1) / perRoom;
  ScopedLogCapture quiet;
  World w;
  if (!BuildLevel(w, rooms)) {
    state.SkipWithError("no navigation mesh");
    return;
  }
  Points points;
  std::vector<NavAgent*> agents;
  std::unordered_map<NavAgent*, Vec3> roomOf;
  for (int i = 0; i < count; ++i) {
    const Vec3 room(static_cast<float>(i / perRoom) * kRoomPitch, 0, 0);
    SceneObject* o = w.CreateObject("Agent");
    o->transform()->setPosition(room + points());
    auto* a = o->AddComponent<NavAgent>();
    a->SetDestination(room + points());
    agents.push_back(a);
    roomOf[a] = room;
  }
  Run(state, NavWorld::Of(w), agents, [&](NavAgent* a) { a->SetDestination(roomOf[a] + points()); });
}

// The whole crowd in one level. 12 is the most guards a level holds; 20, 40 and 120 show how the
// cost grows as one level fills up, the crowd growing denser with it.
void BM_Agents(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  WalkInRooms(state, count, count);
}
BENCHMARK(BM_Agents)->Arg(12)->Arg(20)->Arg(40)->Arg(120)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

// The same walk with the crowd's density held: a room of its own for every 40 agents. In one room a
// bigger crowd is also a denser one, whose agents each have more neighbours to steer round; here
// 120 agents are three rooms of 40, so what grows faster than the crowd is the crowd's own overhead
// rather than more work to do.
void BM_AgentsSameDensity(benchmark::State& state) { WalkInRooms(state, static_cast<int>(state.range(0)), 40); }
BENCHMARK(BM_AgentsSameDensity)->Arg(40)->Arg(120)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

// The crowd's worst case: a block of agents in columns of 20 at one side, each sent to its mirror
// point through the middle and back, so that all of them meet in the middle at once. The jam grows
// with the crowd, so this cost grows faster than the crowd does.
void BM_AgentsConverging(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  ScopedLogCapture quiet;
  World w;
  if (!BuildLevel(w)) {
    state.SkipWithError("no navigation mesh");
    return;
  }
  std::vector<NavAgent*> agents;
  for (int i = 0; i < count; ++i) {
    const float column = static_cast<float>(i / 20) * 1.5f;
    const float row = static_cast<float>(i % 20) * 2.1f;
    SceneObject* o = w.CreateObject("Agent");
    o->transform()->setPosition({-22 + column, 0, -20 + row});
    auto* a = o->AddComponent<NavAgent>();
    a->SetDestination({22 - column, 0, 20 - row});
    agents.push_back(a);
  }
  Run(state, NavWorld::Of(w), agents, [](NavAgent* a) {
    const Vec3 p = a->transform()->position();
    a->SetDestination({-p.x, 0, -p.z});
  });
}
BENCHMARK(BM_AgentsConverging)
    ->Arg(20)
    ->Arg(40)
    ->Arg(120)
    ->Iterations(kFrames)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
