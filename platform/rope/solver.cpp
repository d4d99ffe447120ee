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

  void Predict(float h, const Vec3& g) {
    const float damp = std::max(0.f, 1.f - s.damping * h);
    const float vmax = s.maxVelocity;
    for (int idx : active) {
      const size_t i = static_cast<size_t>(idx);
      Vec4& x = s.positions_[i];
      s.prev_[i] = x;
      if (w[i] <= 0) continue;
      Vec3 v = Vec3(s.velocities_[i]) + g * h;
      v *= damp;
      const float sp2 = glm::dot(v, v);
      if (vmax > 0 && sp2 > vmax * vmax) v *= vmax / std::sqrt(sp2);
      s.velocities_[i] = Vec4(v, 0);
      x += Vec4(v * h, 0);
    }
    for (Body& b : bodies) b.Predict(h);
  }

  // In order along the rope, alternating the direction each substep: a sweep carries a correction
  // along the whole chain, which is what keeps a long rope from stretching.
  void SolveElements(Rope& rope, float h, bool backwards) {
    const float alpha = std::max(0.f, rope.stretchCompliance) / (h * h);
    const float keep = 1.f - std::clamp(rope.maxCompression, 0.f, 1.f);
    const auto& els = rope.elements();
    const int count = static_cast<int>(els.size());
    Vec4* pos = s.positions_.data();
    const float* inv = w.data();
    for (int k = 0; k < count; ++k) {
      const RopeElement& e = els[static_cast<size_t>(backwards ? count - 1 - k : k)];
      Vec4& pa = pos[e.particle1];
      Vec4& pb = pos[e.particle2];
      const float wa = inv[e.particle1], wb = inv[e.particle2];
      const float wsum = wa + wb;
      if (wsum <= 0) continue;
      const Vec3 d = Vec3(pb) - Vec3(pa);
      const float len = glm::length(d);
      if (len < 1e-7f && e.restLength <= 0) continue;
      // Within the allowed compression an element gives way.
      const float floor = e.restLength * keep;
      if (len < e.restLength && len >= floor) continue;
      const float target = len < e.restLength ? floor : e.restLength;
      // Two particles on one spot: part them along some fixed axis rather than never.
      const Vec3 n = len >= 1e-7f ? d * (1.f / len) : Vec3(0, 1, 0);
      const float dl = -(len - target) / (wsum + alpha);
      pa -= Vec4(n * (wa * dl), 0);
      pb += Vec4(n * (wb * dl), 0);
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
  for (int k = 0; k < n; ++k) {
    impl.Predict(h, g);
    for (Rope* r : ropes_) impl.SolveElements(*r, h, (k & 1) != 0);
    impl.SolvePoints(h);
    impl.SolveCollisions(h);
    impl.UpdateVelocities(h);
  }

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
