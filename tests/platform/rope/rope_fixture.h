#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "platform/rope/rope_types.h"
#include "tests/testkit/test_world.h"

namespace ropetest {

using namespace platform;

// Hose-like filter: collides with every category, belongs to category 0.
inline constexpr int32_t kHoseFilter = -65535;

// A blueprint of the hose's four control points on a straight line.
inline std::shared_ptr<RopeBlueprint> StraightBlueprint(const Vec3& start, const Vec3& end, float resolution = 0.1f,
                                                        int pool = 100, float mass = 2) {
  auto bp = std::make_shared<RopeBlueprint>(0.1f, resolution, pool);
  const Vec3 dir = glm::normalize(end - start);
  const float d = glm::length(end - start);
  struct P {
    const char* name;
    Vec3 pos;
  } pts[] = {{"start", start}, {"start2", start + dir * d * 0.1f}, {"end2", start + dir * d * 0.9f}, {"end", end}};
  for (auto& p : pts)
    bp->path().AddControlPoint(p.pos, Vec3(0), Vec3(0), Vec3(0, 1, 0), mass, 0.1f, 1, kHoseFilter, Color::white(),
                               p.name);
  bp->path().FlushEvents();
  return bp;
}

// A world with a rope solver and a rope (with cursor, smoother and mesh renderer) on one object.
class RopeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRopeTypes();
    Time::Reset();
    tw = std::make_unique<testkit::TestWorld>(0.02f);
    ropeObject = tw->Create("Hose");
    solver = ropeObject->AddComponent<RopeSolver>();
    rope = ropeObject->AddComponent<Rope>();
    cursor = ropeObject->AddComponent<RopeCursor>();
    smoother = ropeObject->AddComponent<RopePathSmoother>();
    renderer = ropeObject->AddComponent<RopeMeshRenderer>();
  }
  void TearDown() override {
    tw.reset();
    Time::Reset();
  }

  // Lays a straight rope from start to end and loads it (generation done at once).
  void Lay(const Vec3& start, const Vec3& end, float resolution = 0.1f, int pool = 100) {
    blueprint = StraightBlueprint(start, end, resolution, pool);
    blueprint->GenerateImmediate();
    rope->setRopeBlueprint(blueprint);
  }

  // A rope collider at `position` with an optional authored shape.
  RopeCollider* MakeCollider(const std::string& name, const Vec3& position, RopeShape shape = {}) {
    SceneObject* o = tw->Create(name);
    o->transform()->setPosition(position);
    auto* c = o->AddComponent<RopeCollider>();
    c->shape = shape;
    return c;
  }

  // Pins the rope's two ends to colliders, as the hose does.
  void PinEnds(RopeCollider* startCollider, RopeCollider* endCollider) {
    rope->pinConstraints().Clear();
    RopePinBatch batch;
    const float inf = std::numeric_limits<float>::infinity();
    batch.AddConstraint(rope->elements().front().particle1, startCollider, Vec3(0), Quat(1, 0, 0, 0), 0, 0, inf);
    batch.AddConstraint(rope->elements().back().particle2, endCollider, Vec3(0), Quat(1, 0, 0, 0), 0, 0, inf);
    rope->pinConstraints().AddBatch(batch);
    rope->SetPinConstraintsDirty();
  }

  Vec3 Pos(int solverIndex) const { return Vec3(solver->positions()[static_cast<size_t>(solverIndex)]); }
  int First() const { return rope->elements().front().particle1; }
  int Last() const { return rope->elements().back().particle2; }

  std::unique_ptr<testkit::TestWorld> tw;
  SceneObject* ropeObject = nullptr;
  RopeSolver* solver = nullptr;
  Rope* rope = nullptr;
  RopeCursor* cursor = nullptr;
  RopePathSmoother* smoother = nullptr;
  RopeMeshRenderer* renderer = nullptr;
  std::shared_ptr<RopeBlueprint> blueprint;
};

}  // namespace ropetest
