// Our rope beside a Bullet soft-body rope: same particle count, step, mass and iteration budget
// (16 substeps of one iteration, the solver default, against one step of 16 position iterations), hanging
// from both ends. Only the steps are timed, not the stretch measurements between them.
#include <benchmark/benchmark.h>

#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include <time.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>

#include "platform/rope/rope_types.h"

namespace {

constexpr float kStep = 0.02f;
constexpr int kSteps = 250;  // 5 seconds
// Without damping the ropes still swing after 5 s: stretch is the mean over the last second (the
// figure at 5 s alone is also given).
constexpr int kLastSteps = 50;
constexpr int kIterations = 16;
constexpr float kSpacing = 0.1f;
constexpr float kParticleMass = 0.1f;

// The rope starts as a V between ends 80 % of its length apart, so it hangs slack.
glm::vec3 VPoint(int i, int n) {
  const float L = kSpacing * static_cast<float>(n - 1);
  const float s = kSpacing * static_cast<float>(i);
  const float half = 0.5f * L;
  const float dx = 0.4f * L / half, dy = std::sqrt(std::max(0.f, 1 - dx * dx));
  if (s <= half) return {-0.4f * L + dx * s, -dy * s, 0};
  const float u = s - half;
  return {dx * u, -dy * (half - u), 0};
}

// CPU time of this thread: on a shared machine, time spent waiting for a core is not the rope's.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct OurScene {
  std::unique_ptr<platform::World> world = std::make_unique<platform::World>();
  platform::RopeSolver* solver = nullptr;
  platform::Rope* rope = nullptr;

  explicit OurScene(int n) {
    using namespace platform;
    SceneObject* o = world->CreateObject("Rope");
    solver = o->AddComponent<RopeSolver>();
    solver->substeps = kIterations;
    solver->damping = 0;
    rope = o->AddComponent<Rope>();
    const float L = kSpacing * static_cast<float>(n - 1);
    auto bp = std::make_shared<RopeBlueprint>(0.05f, kSpacing, 0);
    for (int k = 0; k < 2; ++k)
      bp->path().AddControlPoint(Vec3(L * static_cast<float>(k), 0, 0), Vec3(0), Vec3(0), Vec3(0, 1, 0),
                                 kParticleMass, 1, 1, -65535, Color::white(), k ? "end" : "start");
    bp->GenerateImmediate();
    rope->setRopeBlueprint(bp);
    auto order = rope->ParticlesInOrder();
    for (int i = 0; i < n; ++i) {
      const size_t p = static_cast<size_t>(order[static_cast<size_t>(i)]);
      solver->positions()[p] = solver->prevPositions()[p] = Vec4(VPoint(i, n), 0);
    }
    RopePinBatch pins;
    for (int end = 0; end < 2; ++end) {
      SceneObject* anchor = world->CreateObject(end ? "B" : "A");
      anchor->transform()->setPosition(VPoint(end ? n - 1 : 0, n));
      pins.AddConstraint(order[end ? static_cast<size_t>(n - 1) : 0], anchor->AddComponent<RopeCollider>(),
                         Vec3(0), Quat(1, 0, 0, 0), 0, 0, std::numeric_limits<float>::infinity());
    }
    rope->pinConstraints().AddBatch(pins);
    rope->SetPinConstraintsDirty();
  }
  void Step() { solver->Step(kStep); }
  double Stretch() const { return rope->CalculateLength() / rope->restLength() - 1; }
};

struct BulletScene {
  btSoftBodyRigidBodyCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btSoftRigidDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::unique_ptr<btSoftBody> rope;

  explicit BulletScene(int n) {
    world.setGravity(btVector3(0, -9.81f, 0));
    btSoftBodyWorldInfo& info = world.getWorldInfo();
    info.m_gravity = btVector3(0, -9.81f, 0);
    info.m_sparsesdf.Initialize();
    const float L = kSpacing * static_cast<float>(n - 1);
    rope.reset(btSoftBodyHelpers::CreateRope(info, btVector3(0, 0, 0), btVector3(L, 0, 0), n - 2, 1 | 2));
    rope->m_cfg.piterations = kIterations;
    rope->m_cfg.kDP = 0;
    rope->m_materials[0]->m_kLST = 1;
    for (int i = 0; i < n; ++i) {
      const glm::vec3 p = VPoint(i, n);
      rope->m_nodes[i].m_x = rope->m_nodes[i].m_q = btVector3(p.x, p.y, p.z);
      rope->m_nodes[i].m_v = btVector3(0, 0, 0);
      if (i != 0 && i != n - 1) rope->setMass(i, kParticleMass);
    }
    world.addSoftBody(rope.get());
  }
  ~BulletScene() { world.removeSoftBody(rope.get()); }
  void Step() { world.stepSimulation(kStep, 1, kStep); }
  double Stretch() const {
    double len = 0, rest = 0;
    for (int i = 0; i < rope->m_links.size(); ++i) {
      const auto& l = rope->m_links[i];
      len += (l.m_n[1]->m_x - l.m_n[0]->m_x).length();
      rest += l.m_rl;
    }
    return len / rest - 1;
  }
};

// Each iteration times 5 s of stepping alone; the stretch is read in a run of its own beforehand
// (the runs are the same step for step).
template <class Scene>
void Run(benchmark::State& state) {
  platform::RegisterRopeTypes();
  const int n = static_cast<int>(state.range(0));
  double stretch = 0, at5s = 0, total = 0;
  {
    Scene scene(n);
    for (int s = 0; s < kSteps; ++s) {
      scene.Step();
      if (s >= kSteps - kLastSteps) stretch += scene.Stretch() / kLastSteps;
    }
    at5s = scene.Stretch();
  }
  for (auto _ : state) {
    Scene scene(n);
    const double t0 = ThreadSeconds();
    for (int s = 0; s < kSteps; ++s) scene.Step();
    const double took = ThreadSeconds() - t0;
    state.SetIterationTime(took);
    total += took;
  }
  state.counters["us_per_step"] = total / static_cast<double>(state.iterations()) / kSteps * 1e6;
  state.counters["stretch"] = stretch;
  state.counters["stretch_at_5s"] = at5s;
}

void OurRope(benchmark::State& state) { Run<OurScene>(state); }
void BulletRope(benchmark::State& state) { Run<BulletScene>(state); }

}  // namespace

BENCHMARK(OurRope)->Arg(100)->Arg(300)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BulletRope)->Arg(100)->Arg(300)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
