#include "platform/rope/solver.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>

#include "platform/core/log.h"
#include "platform/rope/attachment.h"
#include "platform/rope/proxies.h"
#include "platform/rope/rope.h"
#include "platform/rope/solver_kernels.h"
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
void RopeSolver::RemoveRope(Rope* rope) {
  ropes_.erase(std::remove(ropes_.begin(), ropes_.end(), rope), ropes_.end());
}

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
  Vec3 arm{0};                // shape position relative to the body, body-local
  Quat localRot{1, 0, 0, 0};  // shape rotation relative to the body
};

struct PointConstraint {
  int particle = -1;
  int body = -1;  // -1: a fixed point for this step
  Vec3 point{0};  // fixed target, or body-local arm
  float compliance = 0;
  float breakThreshold = 0;
  RopePin* pin = nullptr;
  ParticleAttachment* attachment = nullptr;
};

float BoundingRadius(const RopeShapePose& s) {
  const Vec3 sc = glm::abs(s.scale);
  const float m = std::max({sc.x, sc.y, sc.z});
  switch (s.shape.kind) {
    case RopeShape::Kind::Sphere:
      return s.shape.radius * m;
    case RopeShape::Kind::Box:
      return 0.5f * glm::length(glm::abs(s.shape.size) * sc);
    case RopeShape::Kind::Capsule:
      return std::max(s.shape.radius, 0.5f * s.shape.height) * m;
    default:
      return 0;
  }
}

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A particle's position wherever it lives this step.
struct ParticleRef {
  float* x = nullptr;
  float* y = nullptr;
  float* z = nullptr;
  float w = 0;
  Vec3 get() const { return {*x, *y, *z}; }
  void set(const Vec3& p) const { *x = p.x, *y = p.y, *z = p.z; }
};

}  // namespace

// The particles of one rope in chain order, kept apart by parity: slot k of the chain is entry k / 2 of
// lane k % 2. Element 2j joins even[j] to odd[j] and element 2j + 1 joins odd[j] to even[j + 1], so the
// elements of one parity share no particle and each parity is solved in one unit-stride loop the
// compiler turns into vector code. A sweep along the chain, one element after the other, waits on each
// step before it; the two colours do not.
struct RopeSolver::Scratch {
  static size_t Padded(size_t n) { return (n + 7) / 8 * 8; }
  struct Lane {
    std::vector<float> x, y, z, px, py, pz, w;
    void resize(size_t n) {
      for (auto* v : {&x, &y, &z, &px, &py, &pz, &w}) v->resize(n);
    }
  };
  // An element's fixed terms for this step: the share of the correction each end takes
  // (w / (wa + wb + alpha)), and the lengths it keeps.
  struct Links {
    std::vector<float> kA, kB, rest, invRest;
    // The inverse masses and compliance the shares were worked out from: the same ones next step
    // give the same shares, without the divisions.
    std::vector<float> wA, wB;
    float alpha = 0;
    float keep = 1;
    size_t count = 0;
    ropekernels::LinkTerms terms() const {
      return {kA.data(), kB.data(), rest.data(), invRest.data(), keep, count, Padded(count)};
    }
    // Up to a whole number of vector widths, the tail doing nothing (no share of any correction;
    // no masses and no length give exactly that).
    void resize(size_t n) {
      count = n;
      for (auto* v : {&kA, &kB, &rest, &invRest, &wA, &wB}) {
        v->resize(Padded(n));
        std::fill(v->begin() + static_cast<std::ptrdiff_t>(n), v->end(), 0.f);
      }
    }
  };
  struct Chain {
    std::vector<int> idx;  // solver index by slot
    // One lane for the particles: even slots first, then odd ones from `odd` on.
    Lane p;
    size_t odd = 0;
    size_t At(size_t k) const { return (k & 1) ? odd + (k >> 1) : (k >> 1); }
    Links links[2];  // even elements, odd elements
    bool hasElements = false;
    bool onBody = false;         // a pin or attachment of it is on a dynamic body
    std::vector<int> colliders;  // those that may be reached this step
  };
  std::vector<Chain> chains;
  size_t used = 0;
  std::vector<int> chainOf, slotOf;  // by solver index, -1 outside every chain
  std::vector<float> w;              // inverse masses in effect this step, by solver index
  // The step's bodies, colliders, pins and attachments, and which ropes stayed finite.
  std::vector<Body> bodies;
  std::vector<ColliderState> colliders;
  std::vector<PointConstraint> points;
  std::vector<ParticleRef> pointRefs;
  std::vector<uint8_t> finite;
  // What the chains were last made from: the same ropes with the same elements, element terms,
  // inverse masses and active particles make the same chains, which are then kept.
  struct Made {
    bool valid = false;
    std::vector<const Rope*> ropes;
    std::vector<std::vector<RopeElement>> elements;
    std::vector<float> alpha, keep, w;
    std::vector<uint8_t> active;
  } made;
};

RopeSolver::ScratchHolder::ScratchHolder() = default;
RopeSolver::ScratchHolder::ScratchHolder(const ScratchHolder&) {}
RopeSolver::ScratchHolder& RopeSolver::ScratchHolder::operator=(const ScratchHolder&) { return *this; }
RopeSolver::ScratchHolder::~ScratchHolder() = default;

namespace {}  // namespace

struct RopeSolver::Impl {
  RopeSolver& s;
  Scratch& sc;
  std::vector<Body>& bodies;
  std::vector<ColliderState>& colliders;
  std::vector<PointConstraint>& points;
  std::vector<ParticleRef>& pointRefs;
  std::vector<float>& w;         // inverse masses in effect this step
  std::vector<uint8_t>& finite;  // by rope: every active particle stayed finite
  Mat4 worldToSolver{1.f};
  Quat solverRotInv{1, 0, 0, 0};
  Quat solverRot{1, 0, 0, 0};
  float dt = 0;

  Impl(RopeSolver& solver, Scratch& scratch, float step)
      : s(solver),
        sc(scratch),
        bodies(scratch.bodies),
        colliders(scratch.colliders),
        points(scratch.points),
        pointRefs(scratch.pointRefs),
        w(scratch.w),
        finite(scratch.finite),
        dt(step) {
    bodies.clear();
    colliders.clear();
    points.clear();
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
        Target(c, col->isActiveAndEnabled() ? col->body() : nullptr,
               col->transform()->TransformPoint(pin.offset));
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

  Scratch::Chain& NextChain() {
    if (sc.used == sc.chains.size()) sc.chains.emplace_back();
    return sc.chains[sc.used++];
  }

  // Copies each rope's particles into its chain, with the element terms of this step, and the active
  // particles of no rope into one chain without elements. The chains are made again only when what
  // they are made from changed (a rope paid out or taken in, a particle woken or a mass changed).
  void Load(float h) {
    if (!ChainsHold(h)) {
      MakeChains(h);
      RememberChains(h);
    }
    CopyIn();
  }

  static float Alpha(const Rope& rope, float h) { return std::max(0.f, rope.stretchCompliance) / (h * h); }
  static float Keep(const Rope& rope) { return 1.f - std::clamp(rope.maxCompression, 0.f, 1.f); }
  // The same bits: a value worked out again the same way compares equal, NaN and -0 included.
  static bool Same(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
  // Elements are compared as bytes: a field that brought padding would compare its garbage.
  static_assert(sizeof(RopeElement) == 2 * sizeof(int) + sizeof(float));
  template <typename T>
  static bool Same(const std::vector<T>& a, const std::vector<T>& b) {
    static_assert(std::is_trivially_copyable_v<T>);
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
  }

  bool ChainsHold(float h) const {
    const Scratch::Made& m = sc.made;
    if (!m.valid || m.ropes.size() != s.ropes_.size() || !Same(m.w, w) || !Same(m.active, s.active_)) return false;
    for (size_t r = 0; r < s.ropes_.size(); ++r) {
      const Rope& rope = *s.ropes_[r];
      const float alpha = Alpha(rope, h), keep = Keep(rope);
      if (m.ropes[r] != &rope || !Same(m.alpha[r], alpha) || !Same(m.keep[r], keep) ||
          !Same(m.elements[r], rope.elements()))
        return false;
    }
    return true;
  }

  void RememberChains(float h) {
    Scratch::Made& m = sc.made;
    const size_t n = s.ropes_.size();
    m.ropes.resize(n);
    m.elements.resize(n);
    m.alpha.resize(n);
    m.keep.resize(n);
    for (size_t r = 0; r < n; ++r) {
      const Rope& rope = *s.ropes_[r];
      m.ropes[r] = &rope;
      m.elements[r].assign(rope.elements().begin(), rope.elements().end());
      m.alpha[r] = Alpha(rope, h);
      m.keep[r] = Keep(rope);
    }
    m.w = w;
    m.active = s.active_;
    m.valid = true;
  }

  void MakeChains(float h) {
    const size_t n = s.positions_.size();
    sc.used = 0;
    sc.chainOf.assign(n, -1);
    sc.slotOf.assign(n, -1);
    std::vector<int> order;
    for (size_t r = 0; r < s.ropes_.size(); ++r) {
      const Rope& rope = *s.ropes_[r];
      Scratch::Chain& c = NextChain();
      c.idx.clear();
      const auto& els = rope.elements();
      if (!els.empty()) {
        c.idx.push_back(els.front().particle1);
        for (const RopeElement& e : els) c.idx.push_back(e.particle2);
      }
      c.hasElements = true;
      const float alpha = Alpha(rope, h);
      const float keep = Keep(rope);
      const size_t m = c.idx.size();
      c.links[0].resize(m / 2);
      c.links[1].resize(m > 0 ? (m - 1) / 2 : 0);
      c.links[0].keep = c.links[1].keep = keep;
      const bool sameAlpha[2] = {Same(c.links[0].alpha, alpha), Same(c.links[1].alpha, alpha)};
      c.links[0].alpha = c.links[1].alpha = alpha;
      for (size_t e = 0; e < els.size(); ++e) {
        Scratch::Links& l = c.links[e & 1];
        const size_t j = e >> 1;
        const float wa = w[static_cast<size_t>(els[e].particle1)],
                    wb = w[static_cast<size_t>(els[e].particle2)];
        const float rest = els[e].restLength;
        if (!sameAlpha[e & 1] || !Same(l.wA[j], wa) || !Same(l.wB[j], wb)) {
          const float wsum = wa + wb;
          const bool on = wsum > 0;
          l.kA[j] = on ? wa / (wsum + alpha) : 0.f;
          l.kB[j] = on ? wb / (wsum + alpha) : 0.f;
          l.wA[j] = wa;
          l.wB[j] = wb;
        }
        if (!Same(l.rest[j], rest)) {
          l.rest[j] = rest;
          l.invRest[j] = rest > 0 ? 1.f / rest : 0.f;
        }
      }
    }
    // Mark the rope particles, then gather the loose active ones.
    for (size_t ci = 0; ci < sc.used; ++ci) {
      Scratch::Chain& c = sc.chains[ci];
      for (size_t k = 0; k < c.idx.size(); ++k) {
        const size_t i = static_cast<size_t>(c.idx[k]);
        sc.chainOf[i] = static_cast<int>(ci);
        sc.slotOf[i] = static_cast<int>(k);
      }
    }
    {
      Scratch::Chain& loose = NextChain();
      loose.idx.clear();
      loose.hasElements = false;
      loose.links[0].resize(0);
      loose.links[1].resize(0);
      for (size_t i = 0; i < n; ++i)
        if (s.active_[i] && sc.chainOf[i] < 0) {
          sc.chainOf[i] = static_cast<int>(sc.used - 1);
          sc.slotOf[i] = static_cast<int>(loose.idx.size());
          loose.idx.push_back(static_cast<int>(i));
        }
    }
    for (size_t ci = 0; ci < sc.used; ++ci) {
      Scratch::Chain& c = sc.chains[ci];
      const size_t m = c.idx.size();
      // Each part has room for the colour loops' padded tails, which read there and add nothing.
      // The odd part starts a whole padded width past the even part's tail: the odd colour's ends
      // are the even slots from 1 on, over a padded run, and the loops take each colour's two ends
      // for arrays that do not overlap (sixteen lanes at once, the last lane of that run would be
      // the first odd slot, and its correction lost).
      const size_t evens = (m + 1) / 2, odds = m / 2;
      c.odd = Scratch::Padded(evens) + Scratch::Padded(1);
      c.p.resize(c.odd + Scratch::Padded(odds));
    }
  }

  // This step's particles into the chains, and where the pins and attachments reach them.
  void CopyIn() {
    for (size_t ci = 0; ci < sc.used; ++ci) {
      Scratch::Chain& c = sc.chains[ci];
      const size_t m = c.idx.size();
      // The tails are cleared every step: a particle gone non-finite leaves its mark there.
      const size_t evens = (m + 1) / 2, odds = m / 2;
      for (auto* v : {&c.p.x, &c.p.y, &c.p.z, &c.p.px, &c.p.py, &c.p.pz, &c.p.w}) {
        std::fill(v->begin() + static_cast<std::ptrdiff_t>(evens),
                  v->begin() + static_cast<std::ptrdiff_t>(c.odd), 0.f);
        std::fill(v->begin() + static_cast<std::ptrdiff_t>(c.odd + odds), v->end(), 0.f);
      }
      for (size_t k = 0; k < m; ++k) {
        const size_t i = static_cast<size_t>(c.idx[k]);
        Scratch::Lane& l = c.p;
        const size_t j = c.At(k);
        const Vec4& p = s.positions_[i];
        const Vec4& v = s.velocities_[i];
        l.x[j] = p.x, l.y[j] = p.y, l.z[j] = p.z;
        l.px[j] = v.x, l.py[j] = v.y, l.pz[j] = v.z;  // the first predict reads velocities here
        // Inactive particles in a rope's chain are held where they are.
        l.w[j] = s.active_[i] ? w[i] : 0.f;
      }
    }
    // Where the pins and attachments reach their particles.
    pointRefs.clear();
    for (size_t ci = 0; ci < sc.used; ++ci) sc.chains[ci].onBody = false;
    for (const PointConstraint& c : points) {
      const size_t i = static_cast<size_t>(c.particle);
      ParticleRef ref;
      ref.w = w[i];
      if (sc.chainOf[i] >= 0) {
        Scratch::Chain& ch = sc.chains[static_cast<size_t>(sc.chainOf[i])];
        if (c.body >= 0) ch.onBody = true;
        const size_t k = static_cast<size_t>(sc.slotOf[i]);
        const size_t j = ch.At(k);
        ref.x = &ch.p.x[j], ref.y = &ch.p.y[j], ref.z = &ch.p.z[j];
      } else {
        Vec4& p = s.positions_[i];
        ref.x = &p.x, ref.y = &p.y, ref.z = &p.z;
      }
      pointRefs.push_back(ref);
    }
  }

  // Keeps, for each chain, the colliders its particles may reach within this step: the chain's box,
  // grown by how far a particle can travel, against each collider's bounding sphere.
  void Cull() {
    for (size_t ci = 0; ci < sc.used; ++ci) {
      Scratch::Chain& c = sc.chains[ci];
      c.colliders.clear();
      if (colliders.empty() || c.idx.empty()) continue;
      Vec3 mn(std::numeric_limits<float>::max()), mx(-std::numeric_limits<float>::max());
      float speed2 = 0, radius = 0;
      for (size_t k = 0; k < c.idx.size(); ++k) {
        const Scratch::Lane& l = c.p;
        const size_t j = c.At(k);
        const Vec3 p(l.x[j], l.y[j], l.z[j]);
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
        speed2 = std::max(speed2, l.px[j] * l.px[j] + l.py[j] * l.py[j] + l.pz[j] * l.pz[j]);
        radius = std::max(radius, s.radii_[static_cast<size_t>(c.idx[k])].x);
      }
      // Pins and attachments may pull their particles to their targets in this step.
      for (size_t q = 0; q < points.size(); ++q) {
        const size_t i = static_cast<size_t>(points[q].particle);
        if (sc.chainOf[i] != static_cast<int>(ci)) continue;
        const PointConstraint& pc = points[q];
        const Body* b = pc.body >= 0 ? &bodies[static_cast<size_t>(pc.body)] : nullptr;
        for (const Vec3& t :
             {b ? b->PointAt(pc.point) : pc.point, b ? b->comNow + b->rotNow * pc.point : pc.point}) {
          mn = glm::min(mn, t);
          mx = glm::max(mx, t);
        }
      }
      const float travel = std::sqrt(speed2) * dt + glm::length(s.gravity) * dt * dt;
      const float margin = 2.f * travel + radius + 0.05f;
      mn -= Vec3(margin);
      mx += Vec3(margin);
      for (size_t k = 0; k < colliders.size(); ++k) {
        const ColliderState& cs = colliders[k];
        float reach = cs.boundsRadius;
        if (cs.body >= 0) {
          const Body& b = bodies[static_cast<size_t>(cs.body)];
          reach += 2.f * (glm::length(b.v) + glm::length(b.w) * (glm::length(cs.arm) + cs.boundsRadius)) * dt;
        }
        const Vec3 nearest = glm::clamp(cs.boundsCenter, mn, mx);
        const Vec3 d = cs.boundsCenter - nearest;
        if (glm::dot(d, d) <= reach * reach) c.colliders.push_back(static_cast<int>(k));
      }
    }
  }

  void Predict(float h, const Vec3& g, bool first) {
    const float damp = std::max(0.f, 1.f - s.damping * h);
    for (size_t ci = 0; ci < sc.used; ++ci) {
      Scratch::Lane& l = sc.chains[ci].p;
      ropekernels::Predict(l.x.data(), l.y.data(), l.z.data(), l.px.data(), l.py.data(), l.pz.data(),
                           l.w.data(), l.x.size(), h, g.x * h, g.y * h, g.z * h, damp, s.maxVelocity, first);
    }
    for (Body& b : bodies) b.Predict(h);
  }

  // Even elements, then odd ones. The order stays the same every substep: flipped, one colour would be
  // solved twice running across the substep boundary, and corrections would travel half as far.
  void SolveElements(bool outwards) {
    for (size_t ci = 0; ci < sc.used; ++ci) {
      Scratch::Chain& c = sc.chains[ci];
      if (!c.hasElements) continue;
      if (c.onBody) {
        Sweep(c, outwards);
        continue;
      }
      float* x = c.p.x.data();
      float* y = c.p.y.data();
      float* z = c.p.z.data();
      const size_t o = c.odd;
      ropekernels::SolveLinks(x, y, z, x + o, y + o, z + o, c.links[0].terms());
      if (c.links[1].count > 0)
        ropekernels::SolveLinks(x + o, y + o, z + o, x + 1, y + 1, z + 1, c.links[1].terms());
    }
  }

  // One element of a chain solved on its own (slot e to slot e + 1), with the colour loops' rules.
  static void SolveLink(Scratch::Chain& c, size_t e) {
    const Scratch::Links& l = c.links[e & 1];
    const size_t j = e >> 1;
    Scratch::Lane& la = c.p;
    Scratch::Lane& lb = c.p;
    const size_t ja = c.At(e), jb = c.At(e + 1);
    const Vec3 a(la.x[ja], la.y[ja], la.z[ja]), b(lb.x[jb], lb.y[jb], lb.z[jb]);
    const Vec3 d = b - a;
    const float len2 = glm::dot(d, d);
    const float r = l.rest[j], fl = r * l.keep;
    const bool shorter = len2 < r * r;
    if (shorter && len2 >= fl * fl) return;
    const float t = shorter ? fl : r;
    Vec3 corr;
    if (len2 >= 1e-14f) {
      corr = d * (1.f - t / std::sqrt(len2));
    } else {
      if (r <= 0) return;
      corr = Vec3(0, std::sqrt(len2) - t, 0);
    }
    const Vec3 na = a + corr * l.kA[j], nb = b - corr * l.kB[j];
    la.x[ja] = na.x, la.y[ja] = na.y, la.z[ja] = na.z;
    lb.x[jb] = nb.x, lb.y[jb] = nb.y, lb.z[jb] = nb.z;
  }

  // A rope held by a dynamic body is swept along the whole chain instead, one element after the other,
  // from both ends to the middle, then back out on the next substep. With the colours a correction
  // travels one element per substep, and a light body at the end is tugged by the few particles
  // next to it rather than held by the whole rope (ten times the drift off its attachment).
  static void Sweep(Scratch::Chain& c, bool outwards) {
    {
      if (c.idx.size() < 2) return;
      const size_t count = c.idx.size() - 1, half = count / 2;
      for (size_t k = 0; k < count - half; ++k) {
        if (outwards) {
          if (k < half) SolveLink(c, half - 1 - k);
          SolveLink(c, half + k);
        } else {
          if (k < half) SolveLink(c, k);
          SolveLink(c, count - 1 - k);
        }
      }
    }
  }

  void SolvePoints(float h) {
    for (size_t q = 0; q < points.size(); ++q) {
      PointConstraint& c = points[q];
      const ParticleRef& ref = pointRefs[q];
      if ((c.pin && c.pin->broken) || (c.attachment && c.attachment->isBroken())) continue;
      Body* b = c.body >= 0 ? &bodies[static_cast<size_t>(c.body)] : nullptr;
      const Vec3 target = b ? b->PointAt(c.point) : c.point;
      const Vec3 x = ref.get();
      const Vec3 d = x - target;
      const float len = glm::length(d);
      if (len < 1e-9f) continue;
      const Vec3 n = d / len;
      const Vec3 arm = b ? target - b->com : Vec3(0);
      const float wp = ref.w;
      const float wb = b ? b->EffectiveInvMass(arm, n) : 0.f;
      const float alpha = c.compliance / (h * h);
      if (wp + wb + alpha <= 0) {
        // Weightless and rigid: carried to the target.
        ref.set(target);
        continue;
      }
      const float dl = -len / (wp + wb + alpha);
      if (std::isfinite(c.breakThreshold) && std::abs(dl) / (h * h) > c.breakThreshold) {
        if (c.pin) c.pin->broken = true;
        if (c.attachment) c.attachment->MarkBroken();
        continue;
      }
      if (wp > 0)
        ref.set(x + n * (wp * dl));
      else if (wb == 0 && alpha == 0)
        ref.set(target);
      if (b) b->Apply(arm, -n * dl, h);
    }
  }

  void SolveCollisions(float h) {
    for (size_t ci = 0; ci < sc.used; ++ci) {
      Scratch::Chain& ch = sc.chains[ci];
      if (ch.colliders.empty()) continue;
      for (size_t k = 0; k < ch.idx.size(); ++k) {
        const size_t i = static_cast<size_t>(ch.idx[k]);
        if (!s.active_[i]) continue;
        Scratch::Lane& l = ch.p;
        const size_t j = ch.At(k);
        const float wp = l.w[j];
        if (wp <= 0) continue;
        const float r = s.radii_[i].x;
        const int32_t filter = s.filters_[i];
        for (int ck : ch.colliders) {
          ColliderState& c = colliders[static_cast<size_t>(ck)];
          if (!ropefilter::Collide(filter, c.filter)) continue;
          Vec3 x(l.x[j], l.y[j], l.z[j]);
          const Vec3 off = x - c.boundsCenter;
          const float reach = c.boundsRadius + r;
          if (glm::dot(off, off) > reach * reach) continue;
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
          Vec3 slide = x - Vec3(l.px[j], l.py[j], l.pz[j]);
          slide -= n * glm::dot(slide, n);
          const float sl = glm::length(slide);
          if (sl > 1e-9f) x -= slide * std::min(1.f, c.friction * pen / sl);
          l.x[j] = x.x, l.y[j] = x.y, l.z[j] = x.z;
          if (b) b->Apply(arm, -n * dl, h);
        }
      }
    }
  }

  // Back into the solver's arrays: positions, the previous substep's positions and the velocities.
  void Store(float h) {
    const float invH = 1.f / h;
    finite.assign(sc.used, 1);
    for (size_t ci = 0; ci < sc.used; ++ci) {
      const Scratch::Chain& c = sc.chains[ci];
      const Scratch::Lane& l = c.p;
      float sum = 0;  // NaN or infinite as soon as one value is
      for (size_t k = 0; k < c.idx.size(); ++k) {
        const size_t i = static_cast<size_t>(c.idx[k]);
        const size_t j = c.At(k);
        if (!s.active_[i]) continue;
        const Vec3 x(l.x[j], l.y[j], l.z[j]), p(l.px[j], l.py[j], l.pz[j]);
        const Vec3 v = (x - p) * invH;
        s.positions_[i] = Vec4(x, 0);
        s.prev_[i] = Vec4(p, 0);
        s.velocities_[i] = Vec4(v, 0);
        sum += (x.x + x.y + x.z) * 0.f + (v.x + v.y + v.z) * 0.f;
      }
      finite[ci] = sum == 0.f;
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
    // On a snapshot (a handler may take ropes out), taken only when some rope has handlers.
    bool heard = false;
    for (Rope* r : ropes_) heard = heard || !r->OnBeginStep.empty();
    if (heard)
      for (Rope* r : std::vector<Rope*>(ropes_)) r->OnBeginStep.Invoke(dt);
  } catch (const std::exception& e) {
    Log::Error(std::string("RopeSolver.OnBeginStep: ") + e.what());
  }
  ++steps_;
  if (ropes_.empty()) return;

  if (!scratch_.p) scratch_.p = std::make_unique<Scratch>();
  Impl impl(*this, *scratch_.p, dt);
  RopeWorld* rw = world() ? world()->GetModule<RopeWorld>() : nullptr;
  impl.Gather(rw);
  const int n = std::max(1, static_cast<int>(substeps));
  const float h = dt / static_cast<float>(n);
  const Vec3 g = impl.solverRotInv * gravity;
  impl.Load(h);
  impl.Cull();
  for (int k = 0; k < n; ++k) {
    impl.Predict(h, g, k == 0);
    impl.SolveElements((k & 1) != 0);
    impl.SolvePoints(h);
    impl.SolveCollisions(h);
  }
  impl.Store(h);

  // A rope that blew up goes back to where it last was sound, at rest.
  bool anyBad = false;
  for (size_t ri = 0; ri < ropes_.size(); ++ri) {
    Rope* r = ropes_[ri];
    if (impl.finite[ri]) {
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
    if (std::find(solvers_.begin(), solvers_.end(), s) != solvers_.end() && s->isActiveAndEnabled())
      s->Step(dt);
}

void RopeWorld::AddSolver(RopeSolver* s) {
  if (std::find(solvers_.begin(), solvers_.end(), s) == solvers_.end()) solvers_.push_back(s);
}
void RopeWorld::RemoveSolver(RopeSolver* s) {
  solvers_.erase(std::remove(solvers_.begin(), solvers_.end(), s), solvers_.end());
}
void RopeWorld::AddCollider(RopeCollider* c) {
  if (std::find(colliders_.begin(), colliders_.end(), c) == colliders_.end()) colliders_.push_back(c);
}
void RopeWorld::RemoveCollider(RopeCollider* c) {
  colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
}
void RopeWorld::AddRope(Rope* r) {
  if (std::find(ropes_.begin(), ropes_.end(), r) == ropes_.end()) ropes_.push_back(r);
}
void RopeWorld::RemoveRope(Rope* r) { ropes_.erase(std::remove(ropes_.begin(), ropes_.end(), r), ropes_.end()); }

}  // namespace platform
