#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/assets/registry.h"
#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/runtime/component.h"
#include "platform/runtime/world.h"

namespace platform {

class Rope;
class RopeCollider;

// Holds the particles of its ropes and steps them inside the physics step: small substeps of one
// XPBD iteration each. Positions are in this object's frame (a rope lives on this object or on a child
// at identity); the object is taken to be unscaled.
class RopeSolver : public Component {
 public:
  Vec3 gravity{0, -9.81f, 0};  // world space
  int32_t substeps = 16;
  float damping = 0.1f;       // fraction of velocity lost per second
  float maxVelocity = 100.f;  // clamps particle speeds, so one bad contact cannot fling the rope away

  // Per-particle data by solver index. Positions, previous positions and velocities have w = 0.
  std::vector<Vec4>& positions() { return positions_; }
  std::vector<Vec4>& prevPositions() { return prev_; }
  std::vector<Vec4>& velocities() { return velocities_; }
  std::vector<float>& invMasses() { return invMasses_; }
  std::vector<Vec3>& principalRadii() { return radii_; }
  std::vector<Color>& colors() { return colors_; }
  std::vector<int32_t>& filters() { return filters_; }
  const std::vector<Vec4>& positions() const { return positions_; }
  const std::vector<float>& invMasses() const { return invMasses_; }
  const std::vector<Vec3>& principalRadii() const { return radii_; }
  const std::vector<Color>& colors() const { return colors_; }
  int particleCapacity() const { return static_cast<int>(positions_.size()); }

  // Takes `count` free solver indices (reusing freed ones first).
  std::vector<int> AllocateParticles(int count);
  void FreeParticles(const std::vector<int>& indices);
  int allocatedParticleCount() const { return allocated_; }
  // Only active particles move and collide.
  void SetActive(int index, bool active);
  bool isActive(int index) const { return active_[static_cast<size_t>(index)] != 0; }
  // Takes a particle's current position as its last good one (new particles).
  void KeepState(int index);

  // Raised at the start of every simulation step with the step length.
  Event<float> OnBeginStep;

  // One simulation step of dt seconds; the rope world calls it every physics step.
  void Step(float dt);
  int64_t stepCount() const { return steps_; }

  void AddRope(Rope* rope);
  void RemoveRope(Rope* rope);
  const std::vector<Rope*>& ropes() const { return ropes_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void Reflect(TypeBuilder<RopeSolver>& b);

  struct Scratch;

 private:
  struct Impl;
  // Working arrays of the step, kept so a step allocates nothing; a copy of the solver starts without.
  struct ScratchHolder {
    ScratchHolder();
    ScratchHolder(const ScratchHolder&);
    ScratchHolder& operator=(const ScratchHolder&);
    ~ScratchHolder();
    std::unique_ptr<Scratch> p;
  };
  void Grow(int capacity);

  std::vector<Vec4> positions_, prev_, velocities_;
  std::vector<float> invMasses_;
  std::vector<Vec3> radii_;
  std::vector<Color> colors_;
  std::vector<int32_t> filters_;
  std::vector<uint8_t> active_;
  // Positions after the last good step, restored (at rest) for a rope that reaches non-finite values.
  std::vector<Vec4> goodPositions_;
  std::vector<int> free_;
  int allocated_ = 0;
  std::vector<Rope*> ropes_;
  int64_t steps_ = 0;
  ScratchHolder scratch_;
};

// Steps every rope solver after the physics world, and knows the rope colliders.
class RopeWorld : public WorldModule {
 public:
  static constexpr int kOrder = 100;
  int order() const override { return kOrder; }
  void OnPhysicsStep(float dt) override;

  // The world's rope module, added when missing.
  static RopeWorld& Of(World& world);

  void AddSolver(RopeSolver* s);
  void RemoveSolver(RopeSolver* s);
  void AddCollider(RopeCollider* c);
  void RemoveCollider(RopeCollider* c);
  const std::vector<RopeCollider*>& colliders() const { return colliders_; }
  // Every rope of the world from its Awake to its OnDestroy, active or not, in the order they woke:
  // who needs them each frame need not walk the scene.
  void AddRope(Rope* r);
  void RemoveRope(Rope* r);
  const std::vector<Rope*>& ropes() const { return ropes_; }

 private:
  std::vector<RopeSolver*> solvers_;
  std::vector<RopeCollider*> colliders_;
  std::vector<Rope*> ropes_;
};

}  // namespace platform
