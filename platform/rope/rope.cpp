/*
 * Ties one rope to the solver that stores its particles' state. setRopeBlueprint allocates solver
 * slots and copies the blueprint into them; solverIndices_ lists those slots, with the first
 * activeCount_ in use and the rest spare. elements_ holds the chain from one end to the other, and
 * SplitElement and MergeElement lengthen or shorten it by moving particles between the used and
 * spare parts. Enabling and disabling only adds or removes the rope and its particles in the
 * solver, while Unload gives the slots back.
 */
#include "platform/rope/rope.h"

#include <cmath>

#include "platform/core/exceptions.h"
#include "platform/core/log.h"
#include "platform/rope/attachment.h"
#include "platform/rope/mesh_renderer.h"
#include "platform/rope/solver.h"
#include "platform/runtime/scene_object.h"

namespace platform {

void RopePinBatch::AddConstraint(int solverIndex, RopeCollider* collider, const Vec3& offset, const Quat& restRotation,
                                 float linearCompliance, float rotationalCompliance, float breakThreshold) {
  if (solverIndex < 0) throw ArgumentOutOfRangeException("A pin needs a particle index of 0 or more.");
  RopePin p;
  p.particle = solverIndex;
  p.collider = Ref<RopeCollider>(collider);
  p.offset = offset;
  p.restRotation = restRotation;
  p.linearCompliance = linearCompliance;
  p.rotationalCompliance = rotationalCompliance;
  p.breakThreshold = breakThreshold;
  pins_.push_back(std::move(p));
}

void Rope::Awake() {
  if (World* w = world()) RopeWorld::Of(*w).AddRope(this);
  FindSolver();
}

void Rope::FindSolver() {
  // A solver once found is kept, so later calls search again only while the reference is empty.
  if (!solver_) solver_ = Ref<RopeSolver>(GetComponentInParent<RopeSolver>(true));
}

void Rope::OnEnable() {
  FindSolver();
  // Before a blueprint is loaded there are no slots to activate; setRopeBlueprint does the same
  // registration itself if the rope is enabled by then.
  if (loaded_ && solver_) {
    solver_->AddRope(this);
    for (int i = 0; i < activeCount_; ++i) solver_->SetActive(solverIndices_[static_cast<size_t>(i)], true);
  }
}

void Rope::OnDisable() {
  if (loaded_ && solver_) {
    solver_->RemoveRope(this);
    for (int idx : solverIndices_) solver_->SetActive(idx, false);
  }
}

void Rope::OnDestroy() {
  if (World* w = world())
    if (auto* m = w->GetModule<RopeWorld>()) m->RemoveRope(this);
  Unload();
}

// Also runs on a rope that was never loaded, where it just resets the lists. The slots must be
// freed before solverIndices_ is cleared, as that list is the record of which ones belong to this
// rope.
void Rope::Unload() {
  if (loaded_ && solver_) {
    solver_->RemoveRope(this);
    solver_->FreeParticles(solverIndices_);
  }
  loaded_ = false;
  solverIndices_.clear();
  elements_.clear();
  groups_.clear();
  appliedPins_.clear();
  activeCount_ = 0;
  for (auto* a : attachments_) a->Unbind();
}

void Rope::setRopeBlueprint(std::shared_ptr<RopeBlueprint> blueprint) {
  FindSolver();
  if (!solver_) throw InvalidOperationException("The rope on " + sceneObject()->name() + " has no rope solver above it.");
  if (!blueprint) throw ArgumentNullException("blueprint");
  if (!blueprint->isGenerated())
    throw ArgumentException("The rope blueprint given to " + sceneObject()->name() + " has not been generated.");
  // All checks come before this point, so a rejected blueprint leaves the current rope loaded.
  Unload();
  blueprint_ = std::move(blueprint);
  RopeSolver& s = *solver_;
  const RopeBlueprint& bp = *blueprint_;
  solverIndices_ = s.AllocateParticles(bp.particleCount());
  activeCount_ = bp.activeParticleCount();
  for (int i = 0; i < bp.particleCount(); ++i) {
    const size_t k = static_cast<size_t>(i);
    const int idx = solverIndices_[k];
    const size_t si = static_cast<size_t>(idx);
    s.positions()[si] = Vec4(bp.positions[k], 0);
    // Position and previous position start out equal and the velocity at zero, so the rope begins
    // at rest.
    s.prevPositions()[si] = Vec4(bp.positions[k], 0);
    s.velocities()[si] = Vec4(0);
    s.invMasses()[si] = bp.invMasses[k];
    s.principalRadii()[si] = Vec3(bp.radii[k]);
    s.colors()[si] = bp.colors[k];
    s.filters()[si] = bp.filters[k];
    s.KeepState(idx);
  }
  elements_.clear();
  // Element e joins blueprint particles e and e + 1, so the blueprint must list its particles in
  // chain order, with at least one more particle than rest lengths.
  for (size_t e = 0; e < bp.restLengths().size(); ++e)
    elements_.push_back({solverIndices_[e], solverIndices_[e + 1], bp.restLengths()[e]});
  groups_.clear();
  for (auto& g : bp.groups()) {
    RopeParticleGroup mine{g.name, {}};
    // Blueprint groups use rope-local indices; they become solver indices here, the same numbering
    // that elements and pins use.
    for (int p : g.particleIndices) mine.particleIndices.push_back(solverIndices_[static_cast<size_t>(p)]);
    groups_.push_back(std::move(mine));
  }
  loaded_ = true;
  warnedNonFinite = false;
  for (auto* a : attachments_) a->Unbind();
  if (isActiveAndEnabled()) {
    s.AddRope(this);
    for (int i = 0; i < activeCount_; ++i) s.SetActive(solverIndices_[static_cast<size_t>(i)], true);
  }
}

// Follows the elements because solverIndices_ stops matching the chain once particles are split or
// merged. Elements 4-7 and 7-5 give 4, 7, 5, which relies on each element starting where the one
// before it ends.
std::vector<int> Rope::ParticlesInOrder() const {
  std::vector<int> out;
  if (elements_.empty()) return out;
  out.reserve(elements_.size() + 1);
  out.push_back(elements_.front().particle1);
  for (auto& e : elements_) out.push_back(e.particle2);
  return out;
}

float Rope::restLength() const {
  float sum = 0;
  for (auto& e : elements_) sum += e.restLength;
  return sum;
}

float Rope::CalculateLength() const {
  if (!solver_) return 0;
  const auto& p = solver_->positions();
  float sum = 0;
  for (auto& e : elements_)
    sum += glm::length(Vec3(p[static_cast<size_t>(e.particle2)]) - Vec3(p[static_cast<size_t>(e.particle1)]));
  return sum;
}

const std::vector<int>& Rope::GroupParticles(const std::string& name) const {
  // A static empty list lets an unknown name return a valid reference.
  static const std::vector<int> none;
  for (auto& g : groups_)
    if (g.name == name) return g.particleIndices;
  return none;
}

std::vector<std::string> Rope::GroupNames() const {
  std::vector<std::string> out;
  for (auto& g : groups_) out.push_back(g.name);
  return out;
}

RopeMeshRenderer* Rope::meshRenderer() const { return GetComponent<RopeMeshRenderer>(); }

// Flattens the batches into appliedPins_ only when they were marked dirty. Between calls the two
// are separate copies, which is why MergeElement has to update both.
void Rope::ApplyPinChanges() {
  if (!pinsDirty_) return;
  pinsDirty_ = false;
  appliedPins_.clear();
  for (auto& b : pins_.batches())
    for (auto& p : b.pins()) appliedPins_.push_back(p);
}

bool Rope::AllFinite() const {
  if (!solver_) return true;
  auto& s = const_cast<RopeSolver&>(*solver_);
  // Spare slots are left out, so stale values there cannot condemn the rope.
  for (int i = 0; i < activeCount_; ++i) {
    const size_t idx = static_cast<size_t>(solverIndices_[static_cast<size_t>(i)]);
    const Vec4& p = s.positions()[idx];
    const Vec4& v = s.velocities()[idx];
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(v.x) ||
        !std::isfinite(v.y) || !std::isfinite(v.z))
      return false;
  }
  return true;
}

// Inserts a spare particle into element e and keeps the total rest length. It returns false when
// no spare is left, so the blueprint's particle count limits how far a rope can grow.
bool Rope::SplitElement(int e) {
  if (!loaded_ || e < 0 || e >= static_cast<int>(elements_.size())) return false;
  if (activeCount_ >= static_cast<int>(solverIndices_.size())) return false;
  RopeSolver& s = *solver_;
  const int fresh = solverIndices_[static_cast<size_t>(activeCount_)];
  ++activeCount_;
  RopeElement& el = elements_[static_cast<size_t>(e)];
  const size_t a = static_cast<size_t>(el.particle1), b = static_cast<size_t>(el.particle2);
  const size_t f = static_cast<size_t>(fresh);
  // The new particle is born halfway along the element, moving with its neighbours; it takes the far
  // part of the element's rest length, the cursor's part starts again from zero.
  s.positions()[f] = 0.5f * (s.positions()[a] + s.positions()[b]);
  s.prevPositions()[f] = 0.5f * (s.prevPositions()[a] + s.prevPositions()[b]);
  s.velocities()[f] = 0.5f * (s.velocities()[a] + s.velocities()[b]);
  // The far neighbour's inverse mass is used unless it is zero; then the near one's is taken, so a
  // fixed far end does not by itself make the new particle immovable.
  s.invMasses()[f] = s.invMasses()[b] > 0 ? s.invMasses()[b] : s.invMasses()[a];
  s.principalRadii()[f] = s.principalRadii()[b];
  s.colors()[f] = s.colors()[b];
  s.filters()[f] = s.filters()[b];
  s.KeepState(fresh);
  s.SetActive(fresh, isActiveAndEnabled());
  // Copied before el changes, since it needs the old far particle and rest length. An element 3-5
  // of length 0.3 split with particle 8 becomes 3-8 of length 0 and 8-5 of length 0.3. The insert
  // below may move the storage, so el must not be used after it.
  const RopeElement second{fresh, el.particle2, el.restLength};
  el.particle2 = fresh;
  el.restLength = 0;
  elements_.insert(elements_.begin() + e + 1, second);
  return true;
}

// Joins element e with the next one by removing the particle they share; the last element has no
// next one and returns false. Elements 3-8 of length 0.1 and 8-5 of length 0.2 become 3-5 of
// length 0.3, and whatever referred to 8 now refers to 5.
bool Rope::MergeElement(int e) {
  if (!loaded_ || e < 0 || e + 1 >= static_cast<int>(elements_.size())) return false;
  RopeElement& el = elements_[static_cast<size_t>(e)];
  const RopeElement next = elements_[static_cast<size_t>(e + 1)];
  const int gone = el.particle2;
  const int heir = next.particle2;
  el.particle2 = heir;
  el.restLength += next.restLength;
  elements_.erase(elements_.begin() + e + 1);
  // Whatever held on to the removed particle now holds its neighbour, so groups and pins survive.
  for (auto& g : groups_)
    for (int& p : g.particleIndices)
      if (p == gone) p = heir;
  for (auto& b : pins_.batches())
    for (auto& p : b.pins())
      if (p.particle == gone) p.particle = heir;
  for (auto& p : appliedPins_)
    if (p.particle == gone) p.particle = heir;
  for (auto* a : attachments_) a->ReplaceParticle(gone, heir);
  // Back to the pool: swap it behind the active ones.
  for (int i = 0; i < activeCount_; ++i) {
    if (solverIndices_[static_cast<size_t>(i)] == gone) {
      // Keeps the used slots at the front of the list. With three active in [3, 8, 5, 9], removing
      // 8 gives [3, 5, 8, 9] and two active, so 8 is the spare that the next SplitElement takes.
      std::swap(solverIndices_[static_cast<size_t>(i)], solverIndices_[static_cast<size_t>(activeCount_ - 1)]);
      break;
    }
  }
  --activeCount_;
  solver_->SetActive(gone, false);
  return true;
}

void Rope::Reflect(TypeBuilder<Rope>& b) {
  b.field("stretchCompliance", &Rope::stretchCompliance).field("maxCompression", &Rope::maxCompression);
}

}  // namespace platform
