#include "platform/rope/solver.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/rope/attachment.h"
#include "platform/rope/proxies.h"
#include "platform/rope/rope.h"
#include "platform/runtime/scene_object.h"

namespace platform {

// ---------------------------------------------------------------- particles

void RopeSolver::Grow(int capacity) {
  const size_t n = static_cast<size_t>(capacity);
  positions_.resize(n, Vec4(0));
  prev_.resize(n, Vec4(0));
  velocities_.resize(n, Vec4(0));
  invMasses_.resize(n, 0.f);
  radii_.resize(n, Vec3(0.05f));
  colors_.resize(n, Color::white());
  filters_.resize(n, ropefilter::Default);
  active_.resize(n, 0);
  goodPositions_.resize(n, Vec4(0));
}

std::vector<int> RopeSolver::AllocateParticles(int count) {
  if (count < 0) throw ArgumentOutOfRangeException("A particle count cannot be negative.");
  std::vector<int> out;
  out.reserve(static_cast<size_t>(count));
  while (static_cast<int>(out.size()) < count && !free_.empty()) {
    out.push_back(free_.back());
    free_.pop_back();
  }
  const int missing = count - static_cast<int>(out.size());
  if (missing > 0) {
    const int first = particleCapacity();
    Grow(first + missing);
    for (int i = 0; i < missing; ++i) out.push_back(first + i);
  }
  for (int idx : out) {
    const size_t i = static_cast<size_t>(idx);
    positions_[i] = prev_[i] = velocities_[i] = Vec4(0);
    invMasses_[i] = 0;
    active_[i] = 0;
  }
  allocated_ += count;
  return out;
}

void RopeSolver::FreeParticles(const std::vector<int>& indices) {
  for (int idx : indices) {
    if (idx < 0 || idx >= particleCapacity()) continue;
    active_[static_cast<size_t>(idx)] = 0;
    free_.push_back(idx);
    --allocated_;
  }
}

void RopeSolver::SetActive(int index, bool active) {
  if (index < 0 || index >= particleCapacity())
    throw IndexOutOfRangeException("Solver index " + std::to_string(index) + " is outside the solver's " +
                                   std::to_string(particleCapacity()) + " particles.");
  active_[static_cast<size_t>(index)] = active ? 1 : 0;
}

void RopeSolver::KeepState(int index) {
  const size_t i = static_cast<size_t>(index);
  goodPositions_.at(i) = positions_.at(i);
}

void RopeSolver::AddRope(Rope* rope) {
  if (std::find(ropes_.begin(), ropes_.end(), rope) == ropes_.end()) ropes_.push_back(rope);
}
void RopeSolver::RemoveRope(Rope* rope) { ropes_.erase(std::remove(ropes_.begin(), ropes_.end(), rope), ropes_.end()); }

void RopeSolver::OnEnable() {
  if (World* w = world()) RopeWorld::Of(*w).AddSolver(this);
}
void RopeSolver::OnDisable() {
  if (World* w = world())
    if (auto* m = w->GetModule<RopeWorld>()) m->RemoveSolver(this);
}
void RopeSolver::OnDestroy() { ropes_.clear(); }

void RopeSolver::Reflect(TypeBuilder<RopeSolver>& b) {
  b.field("gravity", &RopeSolver::gravity)
      .field("substeps", &RopeSolver::substeps)
      .field("damping", &RopeSolver::damping)
      .field("maxVelocity", &RopeSolver::maxVelocity);
}

// ---------------------------------------------------------------- stepping

namespace {

// A rigid body during one rope step, in solver space.
struct Body {
  RopeRigidBody* proxy = nullptr;
  RopeBodyLink* link = nullptr;
  bool dynamic = false;
  float invMass = 0;
  glm::mat3 invInertia{0.f};
  Vec3 com{0}, v{0}, w{0}, v0{0}, w0{0};
  Quat rot{1, 0, 0, 0};
  // The pose the physics world already gave the body for the end of this step; the rope replays the
  // step from where the body was at its start.
  Vec3 comNow{0};
  Quat rotNow{1, 0, 0, 0};
  Vec3 ArmOf(const Vec3& p) const { return glm::inverse(rotNow) * (p - comNow); }

  Vec3 PointAt(const Vec3& armLocal) const { return com + rot * armLocal; }
  float EffectiveInvMass(const Vec3& arm, const Vec3& n) const {
    if (!dynamic) return 0;
    const Vec3 rn = glm::cross(arm, n);
    return invMass + glm::dot(rn, invInertia * rn);
  }
  // A positional correction `dp` applied at `arm` from the centre, within a substep of h seconds.
  void Apply(const Vec3& arm, const Vec3& dp, float h) {
    if (!dynamic) return;
    com += dp * invMass;
    v += dp * (invMass / h);
    const Vec3 dw = invInertia * glm::cross(arm, dp);
    w += dw / h;
    rot = glm::normalize(rot + 0.5f * Quat(0, dw.x, dw.y, dw.z) * rot);
  }
  void Predict(float h) {
    com += v * h;
    const float wl = glm::length(w);
    if (wl > 1e-9f) rot = glm::normalize(glm::angleAxis(wl * h, w / wl) * rot);
  }
};

struct ColliderState {
  RopeCollider* source = nullptr;
  RopeShapePose pose;  // solver space
  Vec3 boundsCenter{0};
  float boundsRadius = 0;
  int32_t filter = 0;
  float friction = 0;
  int body = -1;
  Vec3 arm{0};  // shape position relative to the body, body-local
  Quat localRot{1, 0, 0, 0};  // shape rotation relative to the body
};

struct PointConstraint {
  int particle = -1;
  int body = -1;        // -1: a fixed point for this step
  Vec3 point{0};        // fixed target, or body-local arm
  float compliance = 0;
  float breakThreshold = 0;
  RopePin* pin = nullptr;
  ParticleAttachment* attachment = nullptr;
};

float BoundingRadius(const RopeShapePose& s) {
  const Vec3 sc = glm::abs(s.scale);
  const float m = std::max({sc.x, sc.y, sc.z});
  switch (s.shape.kind) {
    case RopeShape::Kind::Sphere: return s.shape.radius * m;
    case RopeShape::Kind::Box: return 0.5f * glm::length(glm::abs(s.shape.size) * sc);
    case RopeShape::Kind::Capsule: return std::max(s.shape.radius, 0.5f * s.shape.height) * m;
    default: return 0;
  }
}

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

struct RopeSolver::Impl {
  RopeSolver& s;
  std::vector<Body> bodies;
  std::vector<ColliderState> colliders;
  std::vector<PointConstraint> points;
  std::vector<float> w;  // inverse masses in effect this step
  std::vector<int> active;
  Mat4 worldToSolver{1.f};
  Quat solverRotInv{1, 0, 0, 0};
  Quat solverRot{1, 0, 0, 0};
  float dt = 0;

  Impl(RopeSolver& solver, float step) : s(solver), dt(step) {
    const Mat4 l2w = s.transform()->localToWorldMatrix();
    worldToSolver = glm::inverse(l2w);
    solverRot = s.transform()->rotation();
    solverRotInv = glm::inverse(solverRot);
  }

  Vec3 ToSolver(const Vec3& p) const { return Vec3(worldToSolver * Vec4(p, 1)); }

  int BodyOf(RopeRigidBody* proxy) {
    if (!proxy || !proxy->takesImpulses()) return -1;
    for (size_t i = 0; i < bodies.size(); ++i)
      if (bodies[i].proxy == proxy) return static_cast<int>(i);
    RopeBodyLink* link = proxy->body();
    Body b;
    b.proxy = proxy;
    b.link = link;
    b.dynamic = true;
    b.invMass = 1.f / link->mass();
    const glm::mat3 r = glm::mat3_cast(solverRotInv);
    b.invInertia = r * link->inverseInertiaWorld() * glm::transpose(r);
    b.comNow = ToSolver(link->centerOfMass());
    b.rotNow = solverRotInv * link->rotation();
    b.v = b.v0 = solverRotInv * link->velocity();
    b.w = b.w0 = solverRotInv * link->angularVelocity();
    b.com = b.comNow - b.v * dt;
    const float wl = glm::length(b.w);
    b.rot = wl > 1e-9f ? glm::normalize(glm::angleAxis(-wl * dt, b.w / wl) * b.rotNow) : b.rotNow;
    bodies.push_back(b);
    return static_cast<int>(bodies.size()) - 1;
  }

  // A world point as a step target: fixed, or carried by a dynamic body.
  void Target(PointConstraint& c, RopeRigidBody* proxy, const Vec3& worldPoint) {
    const Vec3 p = ToSolver(worldPoint);
    c.body = BodyOf(proxy);
    if (c.body >= 0) {
      c.point = bodies[static_cast<size_t>(c.body)].ArmOf(p);
    } else {
      c.point = p;
    }
  }

  void Gather(RopeWorld* rw) {
    const size_t n = s.positions_.size();
    w = s.invMasses_;
    active.clear();
    for (size_t i = 0; i < n; ++i)
      if (s.active_[i]) active.push_back(static_cast<int>(i));
    for (Rope* rope : s.ropes_) {
      rope->ApplyPinChanges();
      for (RopePin& pin : rope->appliedPins()) {
        RopeCollider* col = pin.collider.get();
        if (pin.broken || !col || pin.particle < 0 || static_cast<size_t>(pin.particle) >= n) continue;
        PointConstraint c;
        c.particle = pin.particle;
        c.compliance = pin.linearCompliance;
        c.breakThreshold = pin.breakThreshold;
        c.pin = &pin;
        Target(c, col->isActiveAndEnabled() ? col->body() : nullptr, col->transform()->TransformPoint(pin.offset));
        points.push_back(c);
      }
      for (ParticleAttachment* a : rope->attachments()) {
        if (!a->isActiveAndEnabled() || a->isBroken() || !a->target) continue;
        if (!a->isBound()) a->Bind();
        Transform* t = a->target.get();
        const bool isStatic = a->attachmentType == ParticleAttachment::AttachmentType::Static;
        RopeRigidBody* proxy = isStatic ? nullptr : a->targetBody();
        for (auto& bp : a->boundParticles()) {
          if (bp.particle < 0 || static_cast<size_t>(bp.particle) >= n) continue;
          PointConstraint c;
          c.particle = bp.particle;
          c.compliance = std::max(0.f, a->compliance);
          c.breakThreshold = a->breakThreshold;
          c.attachment = a;
          Target(c, proxy, t->TransformPoint(bp.offset));
          // A rigid static attachment carries its particles: they weigh nothing to the rope.
          if (isStatic && c.compliance == 0) w[static_cast<size_t>(c.particle)] = 0;
          points.push_back(c);
        }
      }
    }
    if (!rw) return;
    for (RopeCollider* col : rw->colliders()) {
      if (!col->isActiveAndEnabled() || col->world() != s.world()) continue;
      ColliderState cs;
      RopeShapePose pose;
      if (!col->ReadShape(pose)) continue;
      cs.source = col;
      cs.pose = pose;
      cs.pose.position = ToSolver(pose.position);
      cs.pose.rotation = solverRotInv * pose.rotation;
      cs.boundsRadius = BoundingRadius(pose);
      cs.boundsCenter = cs.pose.position + cs.pose.rotation * (pose.shape.center * pose.scale);
      cs.filter = col->filter;
      cs.friction = std::max(0.f, col->friction);
      cs.body = BodyOf(col->body());
      if (cs.body >= 0) {
        const Body& b = bodies[static_cast<size_t>(cs.body)];
        cs.arm = b.ArmOf(cs.pose.position);
        cs.localRot = glm::inverse(b.rotNow) * cs.pose.rotation;
      }
      colliders.push_back(cs);
    }
  }

  // Takes the velocities the last substep left (unless this is the first) in the same pass that
  // predicts the next positions, so the particles are walked once per substep.
  void Predict(float h, const Vec3& g, bool first) {
    const float damp = std::max(0.f, 1.f - s.damping * h);
    const float vmax = s.maxVelocity;
    const float vmax2 = vmax * vmax;
    const float invH = 1.f / h;
    const Vec3 gh = g * h;
    Vec4* pos = s.positions_.data();
    Vec4* prev = s.prev_.data();
    Vec4* vel = s.velocities_.data();
    const float* inv = w.data();
    for (int idx : active) {
      const size_t i = static_cast<size_t>(idx);
      const Vec3 x(pos[i]);
      Vec3 v = first ? Vec3(vel[i]) : (x - Vec3(prev[i])) * invH;
      prev[i] = Vec4(x, 0);
      if (inv[i] <= 0) {
        vel[i] = Vec4(v, 0);
        pos[i].w = 0;
        continue;
      }
      v = (v + gh) * damp;
      const float sp2 = glm::dot(v, v);
      if (vmax > 0 && sp2 > vmax2) v *= vmax / std::sqrt(sp2);
      vel[i] = Vec4(v, 0);
      pos[i] = Vec4(x + v * h, 0);
    }
    for (Body& b : bodies) b.Predict(h);
  }

  // An element's fixed terms for this step, packed so the sweep reads one contiguous array.
  struct ElementTerms {
    int a, b;
    float kA, kB;  // share of the correction each end takes: w / (wa + wb + alpha)
    float rest, floor, rest2, floor2, invRest2, invFloor2;
  };
  std::vector<std::vector<ElementTerms>> terms;  // by rope, as in s.ropes_

  // Masses and compliance do not change within a step, so the divisions are done once here.
  void PrepareElements(float h) {
    terms.resize(s.ropes_.size());
    const float* inv = w.data();
    for (size_t r = 0; r < s.ropes_.size(); ++r) {
      const Rope& rope = *s.ropes_[r];
      const float alpha = std::max(0.f, rope.stretchCompliance) / (h * h);
      const float keep = 1.f - std::clamp(rope.maxCompression, 0.f, 1.f);
      auto& out = terms[r];
      out.clear();
      for (const RopeElement& e : rope.elements()) {
        const float wa = inv[e.particle1], wb = inv[e.particle2];
        const float wsum = wa + wb;
        if (wsum <= 0) continue;
        const float fl = e.restLength * keep;
        out.push_back({e.particle1, e.particle2, wa / (wsum + alpha), wb / (wsum + alpha), e.restLength, fl,
                       e.restLength * e.restLength, fl * fl,
                       e.restLength > 0 ? 1.f / (e.restLength * e.restLength) : 0.f, fl > 0 ? 1.f / (fl * fl) : 0.f});
      }
    }
  }

  // A sweep carries a correction along the whole chain, which is what keeps a long rope from
  // stretching; it is done as two sweeps over the rope's halves, interleaved so the processor works on
  // two independent chains at once. Each substep flips the direction: from both ends towards the
  // middle, then from the middle out. The particle a sweep shared with its previous element stays in
  // registers, so the chain does not wait on a store and reload.
  struct Sweep {
    int carried = -1;
    Vec3 carry{0};
  };

  static void SolveElement(Vec4* pos, const ElementTerms& e, bool backwards, Sweep& self, Sweep& other) {
    Vec3 pa = e.a == self.carried ? self.carry : Vec3(pos[e.a]);
    Vec3 pb = e.b == self.carried ? self.carry : Vec3(pos[e.b]);
    const Vec3 d = pb - pa;
    const float len2 = glm::dot(d, d);
    // Within the allowed compression an element gives way.
    if (len2 < e.rest2 && len2 >= e.floor2) return;
    const bool shorter = len2 < e.rest2;
    const float invT2 = shorter ? e.invFloor2 : e.invRest2;
    const float u = len2 * invT2 - 1.f;
    Vec3 corr;
    if (invT2 > 0 && std::abs(u) < 0.25f) {
      // Near its length 1 - t/len is a short series in len^2: no root and no division on the
      // chain every later element waits for (error under 1 % of the correction).
      corr = d * (u * (0.5f - 0.375f * u + 0.3125f * u * u));
    } else if (len2 >= 1e-14f) {
      corr = d * (1.f - (shorter ? e.floor : e.rest) / std::sqrt(len2));
    } else {
      if (e.rest <= 0) return;
      // Two particles on one spot: part them along some fixed axis rather than never.
      corr = Vec3(0, std::sqrt(len2) - (shorter ? e.floor : e.rest), 0);
    }
    pa += corr * e.kA;
    pb -= corr * e.kB;
    pos[e.a] = Vec4(pa, 0);
    pos[e.b] = Vec4(pb, 0);
    self.carried = backwards ? e.a : e.b;
    self.carry = backwards ? pa : pb;
    if (other.carried == e.a || other.carried == e.b) other.carried = -1;
  }

  void SolveElements(size_t rope, bool outwards) {
    const auto& els = terms[rope];
    const int count = static_cast<int>(els.size());
    const int half = count / 2;  // the first sweep's share; the second has the rest
    Vec4* pos = s.positions_.data();
    Sweep first, second;
    const ElementTerms* e = els.data();
    for (int k = 0; k < count - half; ++k) {
      if (outwards) {
        if (k < half) SolveElement(pos, e[half - 1 - k], true, first, second);
        SolveElement(pos, e[half + k], false, second, first);
      } else {
        if (k < half) SolveElement(pos, e[k], false, first, second);
        SolveElement(pos, e[count - 1 - k], true, second, first);
      }
    }
  }

  void SolvePoints(float h) {
    for (PointConstraint& c : points) {
      if ((c.pin && c.pin->broken) || (c.attachment && c.attachment->isBroken())) continue;
      const size_t i = static_cast<size_t>(c.particle);
      Body* b = c.body >= 0 ? &bodies[static_cast<size_t>(c.body)] : nullptr;
      const Vec3 target = b ? b->PointAt(c.point) : c.point;
      const Vec3 x(s.positions_[i]);
      const Vec3 d = x - target;
      const float len = glm::length(d);
      if (len < 1e-9f) continue;
      const Vec3 n = d / len;
      const Vec3 arm = b ? target - b->com : Vec3(0);
      const float wp = w[i];
      const float wb = b ? b->EffectiveInvMass(arm, n) : 0.f;
      const float alpha = c.compliance / (h * h);
      if (wp + wb + alpha <= 0) {
        // Weightless and rigid: carried to the target.
        s.positions_[i] = Vec4(target, 0);
        continue;
      }
      const float dl = -len / (wp + wb + alpha);
      if (std::isfinite(c.breakThreshold) && std::abs(dl) / (h * h) > c.breakThreshold) {
        if (c.pin) c.pin->broken = true;
        if (c.attachment) c.attachment->MarkBroken();
        continue;
      }
      if (wp > 0)
        s.positions_[i] += Vec4(n * (wp * dl), 0);
      else if (wb == 0 && alpha == 0)
        s.positions_[i] = Vec4(target, 0);
      if (b) b->Apply(arm, -n * dl, h);
    }
  }

  void SolveCollisions(float h) {
    if (colliders.empty()) return;
    for (int idx : active) {
      const size_t i = static_cast<size_t>(idx);
      const float wp = w[i];
      if (wp <= 0) continue;
      const float r = s.radii_[i].x;
      for (ColliderState& c : colliders) {
        if (!ropefilter::Collide(s.filters_[i], c.filter)) continue;
        Vec3 x(s.positions_[i]);
        if (glm::length(x - c.boundsCenter) > c.boundsRadius + r) continue;
        Body* b = c.body >= 0 ? &bodies[static_cast<size_t>(c.body)] : nullptr;
        RopeShapePose pose = c.pose;
        if (b) {
          pose.position = b->PointAt(c.arm);
          pose.rotation = b->rot * c.localRot;
        }
        float dist;
        Vec3 n;
        if (!ShapeDistance(pose, x, dist, n)) continue;
        const float pen = r - dist;
        if (pen <= 0) continue;
        const Vec3 contact = x - n * dist;
        const Vec3 arm = b ? contact - b->com : Vec3(0);
        const float wb = b ? b->EffectiveInvMass(arm, n) : 0.f;
        const float dl = pen / (wp + wb);
        x += n * (wp * dl);
        // Friction: hold back the sliding of this substep, up to the friction cone.
        Vec3 slide = x - Vec3(s.prev_[i]);
        slide -= n * glm::dot(slide, n);
        const float sl = glm::length(slide);
        if (sl > 1e-9f) x -= slide * std::min(1.f, c.friction * pen / sl);
        s.positions_[i] = Vec4(x, 0);
        if (b) b->Apply(arm, -n * dl, h);
      }
    }
  }

  void UpdateVelocities(float h) {
    const float invH = 1.f / h;
    for (int idx : active) {
      const size_t i = static_cast<size_t>(idx);
      s.velocities_[i] = (s.positions_[i] - s.prev_[i]) * invH;
      s.velocities_[i].w = 0;
      s.positions_[i].w = 0;
    }
  }

  void WriteBodies() {
    for (Body& b : bodies) {
      if (!b.dynamic || !b.link) continue;
      const Vec3 dv = solverRot * (b.v - b.v0), dw = solverRot * (b.w - b.w0);
      if (Finite(dv) && Finite(dw)) b.link->AddVelocityChange(dv, dw);
    }
  }
};

void RopeSolver::Step(float dt) {
  if (!(dt > 0)) return;
  try {
    OnBeginStep.Invoke(dt);
    for (Rope* r : std::vector<Rope*>(ropes_)) r->OnBeginStep.Invoke(dt);
  } catch (const std::exception& e) {
    Log::Error(std::string("RopeSolver.OnBeginStep: ") + e.what());
  }
  ++steps_;
  if (ropes_.empty()) return;

  Impl impl(*this, dt);
  RopeWorld* rw = world() ? world()->GetModule<RopeWorld>() : nullptr;
  impl.Gather(rw);
  const int n = std::max(1, static_cast<int>(substeps));
  const float h = dt / static_cast<float>(n);
  const Vec3 g = impl.solverRotInv * gravity;
  impl.PrepareElements(h);
  for (int k = 0; k < n; ++k) {
    impl.Predict(h, g, k == 0);
    for (size_t r = 0; r < ropes_.size(); ++r) impl.SolveElements(r, (k & 1) != 0);
    impl.SolvePoints(h);
    impl.SolveCollisions(h);
  }
  impl.UpdateVelocities(h);

  // A rope that blew up goes back to where it last was sound, at rest.
  bool anyBad = false;
  for (Rope* r : ropes_) {
    if (r->AllFinite()) {
      r->warnedNonFinite = false;
      continue;
    }
    anyBad = true;
    for (int idx : r->solverIndices()) {
      const size_t i = static_cast<size_t>(idx);
      positions_[i] = prev_[i] = goodPositions_[i];
      velocities_[i] = Vec4(0);
    }
    if (!r->warnedNonFinite) {
      Log::Warning("Rope on " + r->sceneObject()->name() +
                   ": particles reached non-finite values; the rope was reset to its last good state.");
      r->warnedNonFinite = true;
    }
  }
  if (!anyBad) impl.WriteBodies();
  goodPositions_ = positions_;
}

// ---------------------------------------------------------------- module

RopeWorld& RopeWorld::Of(World& world) {
  if (auto* m = world.GetModule<RopeWorld>()) return *m;
  return *world.AddModule<RopeWorld>();
}

void RopeWorld::OnPhysicsStep(float dt) {
  for (RopeSolver* s : std::vector<RopeSolver*>(solvers_))
    if (std::find(solvers_.begin(), solvers_.end(), s) != solvers_.end() && s->isActiveAndEnabled()) s->Step(dt);
}

void RopeWorld::AddSolver(RopeSolver* s) {
  if (std::find(solvers_.begin(), solvers_.end(), s) == solvers_.end()) solvers_.push_back(s);
}
void RopeWorld::RemoveSolver(RopeSolver* s) { solvers_.erase(std::remove(solvers_.begin(), solvers_.end(), s), solvers_.end()); }
void RopeWorld::AddCollider(RopeCollider* c) {
  if (std::find(colliders_.begin(), colliders_.end(), c) == colliders_.end()) colliders_.push_back(c);
}
void RopeWorld::RemoveCollider(RopeCollider* c) {
  colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
}

}  // namespace platform
