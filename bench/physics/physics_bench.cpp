#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <time.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"

using namespace platform;

namespace {

SceneObject* StaticBox(World& w, const Vec3& at, const Vec3& size) {
  SceneObject* o = w.CreateObject("Static");
  o->transform()->setPosition(at);
  o->AddComponent<BoxCollider>()->setSize(size);
  return o;
}

// Steps from the drop until the boxes have all come down; then they are lifted and dropped again.
constexpr int kCycle = 150;
// Early steps of a cycle (boxes in the air) cost a fraction of late ones (a pile): both scenes run
// the same whole number of cycles, so their means compare like with like whatever the machine's
// speed (a free count would stop each at a different point of a cycle).
constexpr int kStepsPerRun = 4 * kCycle;

// 500 dynamic boxes falling onto a floor, through the wrapper.
struct WrappedBoxes {
  ScopedLogCapture quiet;
  World w;
  PhysicsWorld* phys = nullptr;
  int steps = 0;
  WrappedBoxes() {
    StaticBox(w, {0, -0.5f, 0}, {60, 1, 60});
    for (int i = 0; i < 500; ++i) {
      SceneObject* o = w.CreateObject("Box");
      o->transform()->setPosition({(i % 10) * 1.5f - 7, 2 + (i / 100) * 1.5f, ((i / 10) % 10) * 1.5f - 7});
      o->AddComponent<RigidBody>();
      o->AddComponent<BoxCollider>();
    }
    phys = &PhysicsWorld::Of(w);
  }
  void Step() { phys->OnPhysicsStep(0.02f); }
  // Once they have all come down they are lifted again, so every step measured has boxes in motion.
  bool CycleEnded() { return ++steps == kCycle; }
  void Lift() {
    for (auto* rb : w.FindAll<RigidBody>()) {
      Transform* t = rb->transform();
      t->setPosition(t->position() + Vec3(0, 8, 0));
      rb->setVelocity({0, 0, 0});
    }
    steps = 0;
  }
};

// The same scene on Bullet itself, as the wrapper sets it up (box shapes, default friction 0.6,
// the wrapper's angular damping, one step of 0.02 s): what the wrapper adds is the difference.
struct RawBoxes {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape floorShape{btVector3(30, 0.5f, 30)};
  btCollisionObject floor;
  btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
  std::vector<std::unique_ptr<btDefaultMotionState>> motions;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  int steps = 0;
  RawBoxes() {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);
    floor.setCollisionShape(&floorShape);
    floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    floor.setFriction(0.6f);
    world.addCollisionObject(&floor);
    btVector3 inertia;
    boxShape.calculateLocalInertia(1, inertia);
    for (int i = 0; i < 500; ++i) {
      const btVector3 at((i % 10) * 1.5f - 7, 2 + (i / 100) * 1.5f, ((i / 10) % 10) * 1.5f - 7);
      motions.push_back(std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), at)));
      btRigidBody::btRigidBodyConstructionInfo info(1, motions.back().get(), &boxShape, inertia);
      bodies.push_back(std::make_unique<btRigidBody>(info));
      bodies.back()->setFriction(0.6f);
      bodies.back()->setDamping(0, 0.05f / 1.05f);
      world.addRigidBody(bodies.back().get());
    }
  }
  ~RawBoxes() {
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeCollisionObject(&floor);
  }
  void Step() { world.stepSimulation(0.02f, 0, 0.02f); }
  bool CycleEnded() { return ++steps == kCycle; }
  void Lift() {
    for (auto& b : bodies) {
      btTransform t = b->getWorldTransform();
      t.setOrigin(t.getOrigin() + btVector3(0, 8, 0));
      b->setWorldTransform(t);
      b->getMotionState()->setWorldTransform(t);
      b->setLinearVelocity(btVector3(0, 0, 0));
      b->activate(true);
    }
    steps = 0;
  }
};

template <class Scene>
void StepScene(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    scene.Step();
    if (scene.CycleEnded()) {
      state.PauseTiming();
      scene.Lift();
      state.ResumeTiming();
    }
  }
  state.SetLabel("per physics step");
}

void BM_FallingBoxes(benchmark::State& state) { StepScene<WrappedBoxes>(state); }
BENCHMARK(BM_FallingBoxes)->Unit(benchmark::kMillisecond)->Iterations(kStepsPerRun);

void BM_FallingBoxesRawBullet(benchmark::State& state) { StepScene<RawBoxes>(state); }
BENCHMARK(BM_FallingBoxesRawBullet)->Unit(benchmark::kMillisecond)->Iterations(kStepsPerRun);

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The two scenes stepped in turn, a step of each per iteration, so a busy machine weighs on both
// alike: the ratio of their sums is the wrapper's cost over Bullet's that holds from run to run.
void BM_FallingBoxesOverRawBullet(benchmark::State& state) {
  WrappedBoxes wrapped;
  RawBoxes raw;
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    wrapped.Step();
    const double t1 = ThreadSeconds();
    raw.Step();
    const double t2 = ThreadSeconds();
    state.SetIterationTime(t2 - t0);
    ours += t1 - t0;
    theirs += t2 - t1;
    // Both scenes are at the same step of a cycle: they are lifted together.
    const bool ended = wrapped.CycleEnded();
    if (raw.CycleEnded() || ended) {
      wrapped.Lift();
      raw.Lift();
    }
  }
  state.counters["wrapper_ms"] = ours / static_cast<double>(state.iterations()) * 1e3;
  state.counters["bullet_ms"] = theirs / static_cast<double>(state.iterations()) * 1e3;
  state.counters["wrapper_over_bullet"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(BM_FallingBoxesOverRawBullet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kStepsPerRun);

// A guard's vision fan of 31 rays against a level of 200 static boxes.
void BM_RayFan(benchmark::State& state) {
  ScopedLogCapture quiet;
  World w;
  StaticBox(w, {0, -0.5f, 0}, {60, 1, 60});
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (int i = 0; i < 200; ++i)
    StaticBox(w, {next() * 50 - 25, 1, next() * 50 - 25}, {1 + next() * 2, 2, 1 + next() * 2});
  auto& phys = PhysicsWorld::Of(w);
  phys.SyncNow();
  const Vec3 eye(0, 1, 0);
  int hits = 0;
  for (auto _ : state) {
    for (int r = 0; r < 31; ++r) {
      const float a = glm::radians(-45.f + 90.f * r / 30.f);
      RaycastHit hit;
      hits += phys.Raycast(eye, {std::sin(a), 0, std::cos(a)}, &hit, 15.f, Physics::AllLayers,
                           TriggerQuery::Ignore);
    }
  }
  benchmark::DoNotOptimize(hits);
  state.SetLabel("per fan of 31 rays");
}
BENCHMARK(BM_RayFan)->Unit(benchmark::kMicrosecond);

}  // namespace
