#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/rope/blueprint.h"
#include "platform/rope/proxies.h"
#include "platform/runtime/component.h"

namespace platform {

class RopeSolver;
class RopeMeshRenderer;
class ParticleAttachment;

// Two consecutive particles of a rope (solver indices) and the distance the rope keeps between them.
struct RopeElement {
  int particle1 = -1;
  int particle2 = -1;
  float restLength = 0;
};

// Holds one particle (solver index) at a point fixed to a rope collider.
struct RopePin {
  int particle = -1;
  Ref<RopeCollider> collider;
  Vec3 offset{0, 0, 0};  // in the collider's local frame
  Quat restRotation{1, 0, 0, 0};  // kept for oriented particles; rope particles have no orientation
  float linearCompliance = 0;
  float rotationalCompliance = 0;
  float breakThreshold = std::numeric_limits<float>::infinity();  // newtons
  bool broken = false;
};

class RopePinBatch {
 public:
  void AddConstraint(int solverIndex, RopeCollider* collider, const Vec3& offset, const Quat& restRotation,
                     float linearCompliance, float rotationalCompliance, float breakThreshold);
  std::vector<RopePin>& pins() { return pins_; }
  const std::vector<RopePin>& pins() const { return pins_; }
  int constraintCount() const { return static_cast<int>(pins_.size()); }

 private:
  std::vector<RopePin> pins_;
};

// The pin batches of a rope. Edits take effect once the rope is told they changed.
class RopePinConstraints {
 public:
  void Clear() { batches_.clear(); }
  void AddBatch(RopePinBatch batch) { batches_.push_back(std::move(batch)); }
  std::vector<RopePinBatch>& batches() { return batches_; }
  const std::vector<RopePinBatch>& batches() const { return batches_; }

 private:
  std::vector<RopePinBatch> batches_;
};

// A chain of particles in a solver (a RopeSolver on this object or above), made from a blueprint.
class Rope : public Component {
 public:
  // Compliance of the structural elements, metres per newton (0 = inextensible).
  float stretchCompliance = 0;
  // How far, as a fraction of its rest length, an element may shorten without pushing back (0 = not at
  // all). A slack rope that may bunch up reads shorter than its rest length, so it can be reeled in.
  float maxCompression = 0;

  RopeSolver* solver() const { return solver_.get(); }
  // Loads the blueprint's particles into the solver; throws InvalidOperationException without a solver
  // and ArgumentException for a blueprint that has not been generated.
  void setRopeBlueprint(std::shared_ptr<RopeBlueprint> blueprint);
  const std::shared_ptr<RopeBlueprint>& ropeBlueprint() const { return blueprint_; }
  bool isLoaded() const { return loaded_; }

  // Solver index of each of the rope's particles: active ones first, then the spare pool.
  const std::vector<int>& solverIndices() const { return solverIndices_; }
  int activeParticleCount() const { return activeCount_; }
  int pooledParticleCount() const { return static_cast<int>(solverIndices_.size()) - activeCount_; }
  // Solver indices along the rope, start to end.
  std::vector<int> ParticlesInOrder() const;

  const std::vector<RopeElement>& elements() const { return elements_; }
  float restLength() const;
  // Sum of the distances between consecutive particles.
  float CalculateLength() const;

  // Solver indices of a group, empty when there is no such group.
  const std::vector<int>& GroupParticles(const std::string& name) const;
  std::vector<std::string> GroupNames() const;

  RopePinConstraints& pinConstraints() { return pins_; }
  void SetPinConstraintsDirty() { pinsDirty_ = true; }
  // Pins in effect (the last marked set), for the solver.
  std::vector<RopePin>& appliedPins() { return appliedPins_; }

  RopeMeshRenderer* meshRenderer() const;

  // Raised at the start of every simulation step with the step length.
  Event<float> OnBeginStep;

  // --- used by the cursor ---
  // Puts a spare particle into element `e`: the far part keeps the rest length, the near part starts at
  // zero. False when the pool is empty.
  bool SplitElement(int e);
  // Removes the second particle of element `e`, which takes over the next element's far particle.
  bool MergeElement(int e);
  void SetRestLength(int e, float restLength) { elements_[static_cast<size_t>(e)].restLength = restLength; }
  float particleSpacing() const { return blueprint_ ? blueprint_->resolution : 0.1f; }

  // --- used by the solver ---
  void ApplyPinChanges();
  std::vector<ParticleAttachment*>& attachments() { return attachments_; }
  // True when every active particle is finite.
  bool AllFinite() const;
  // Whether the non-finite warning has been given since the rope last stepped well.
  bool warnedNonFinite = false;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void Reflect(TypeBuilder<Rope>& b);

 private:
  void Unload();
  void FindSolver();

  Ref<RopeSolver> solver_;
  std::shared_ptr<RopeBlueprint> blueprint_;
  bool loaded_ = false;
  std::vector<int> solverIndices_;
  int activeCount_ = 0;
  std::vector<RopeElement> elements_;
  std::vector<RopeParticleGroup> groups_;  // solver indices
  RopePinConstraints pins_;
  std::vector<RopePin> appliedPins_;
  bool pinsDirty_ = false;
  std::vector<ParticleAttachment*> attachments_;
};

}  // namespace platform
