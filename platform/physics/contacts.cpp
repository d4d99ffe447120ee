// Pair rules, contacts and triggers: which pairs meet, and the enter/stay/exit callbacks after a step.
#include "platform/physics/physics_impl.h"

#include <algorithm>

namespace platform {

PhysicsWorld::Impl::Side PhysicsWorld::Impl::SideOf(const btCollisionObject* o) {
  Side s;
  if (o->getUserIndex() == kKindBody) {
    s.body = static_cast<BodyRec*>(o->getUserPointer());
    s.layer = s.body->layer;
  } else if (o->getUserIndex() == kKindCollider) {
    s.col = static_cast<ColRec*>(o->getUserPointer());
    s.body = s.col->owner;
    s.layer = s.col->layer;
    s.trigger = s.col->c->isTrigger();
  }
  return s;
}

bool PhysicsWorld::Impl::PairIgnored(const Side& a, const Side& b) const {
  if (ignoredPairs.empty()) return false;
  auto list = [](const Side& s) {
    std::vector<int32_t> ids;
    if (s.col)
      ids.push_back(s.col->c->instanceId());
    else if (s.body)
      for (ColRec* c : s.body->children) ids.push_back(c->c->instanceId());
    return ids;
  };
  auto la = list(a), lb = list(b);
  if (la.empty() || lb.empty()) return false;
  for (int32_t x : la)
    for (int32_t y : lb)
      if (!ignoredPairs.count(std::minmax(x, y))) return false;
  return true;
}

bool PhysicsWorld::Impl::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
  auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
  if (!o0 || !o1) return false;
  if (o0->getUserIndex() == 0 || o1->getUserIndex() == 0) return true;  // query shapes
  Side a = SideOf(o0), b = SideOf(o1);
  if (a.body && a.body == b.body) return false;
  if (!(layerCollides[a.layer] >> b.layer & 1u)) return false;
  if (a.trigger || b.trigger) {
    if (!a.body && !b.body) return false;
  } else {
    // The simulated body's own flags say it without a trip to the component.
    auto dynamic = [](const BodyRec* r) {
      return r && (r->body ? !r->body->isStaticOrKinematicObject() : !r->rb->isKinematic());
    };
    const bool dynA = dynamic(a.body);
    const bool dynB = dynamic(b.body);
    if (!dynA && !dynB) return false;
  }
  return ignoredPairs.empty() || !PairIgnored(a, b);
}

void PhysicsWorld::Impl::Refilter(btCollisionObject* o) {
  if (o && o->getBroadphaseHandle()) dyn.refreshBroadphaseProxy(o);
}

void PhysicsWorld::Impl::RefilterAll() {
  for (auto& c : cols)
    if (c->object && c->valid) Refilter(c->object.get());
  for (auto& b : bodies)
    if (b->body && b->valid) Refilter(b->body.get());
}

// The collider behind a hit on object `o` (child `index` of a compound).
Collider* PhysicsWorld::Impl::ColliderOf(const btCollisionObject* o, int index) {
  if (!o) return nullptr;
  if (o->getUserIndex() == kKindCollider) return static_cast<ColRec*>(o->getUserPointer())->c;
  if (o->getUserIndex() == kKindBody) {
    auto* b = static_cast<BodyRec*>(o->getUserPointer());
    if (b->children.empty()) return nullptr;
    if (index < 0 || index >= static_cast<int>(b->children.size())) index = 0;
    return b->children[index]->c;
  }
  return nullptr;
}

ColRec* PhysicsWorld::Impl::ColRecOf(const btCollisionObject* o, int index) {
  if (!o) return nullptr;
  if (o->getUserIndex() == kKindCollider) return static_cast<ColRec*>(o->getUserPointer());
  if (o->getUserIndex() == kKindBody) {
    auto* b = static_cast<BodyRec*>(o->getUserPointer());
    if (b->children.empty()) return nullptr;
    if (index < 0 || index >= static_cast<int>(b->children.size())) index = 0;
    return b->children[index];
  }
  return nullptr;
}

// ---- contacts ----
// Orders `runOrder` by key, runs of one key as they came: a byte at a time from the lowest, each pass
// keeping the order of the one before; bytes every key shares (most, ids being near each other) take
// no pass.
void PhysicsWorld::Impl::SortRuns() {
  const size_t n = runOrder.size();
  if (n < 2) return;
  uint32_t counts[8][256] = {};
  for (const OrderedRun& r : runOrder)
    for (int b = 0; b < 8; ++b) ++counts[b][(r.key >> (8 * b)) & 0xff];
  runSpare.resize(n);
  for (int b = 0; b < 8; ++b) {
    uint32_t* c = counts[b];
    if (c[(runOrder[0].key >> (8 * b)) & 0xff] == n) continue;
    uint32_t at = 0;
    for (int v = 0; v < 256; ++v) {
      const uint32_t k = c[v];
      c[v] = at;
      at += k;
    }
    for (const OrderedRun& r : runOrder) runSpare[c[(r.key >> (8 * b)) & 0xff]++] = r;
    runOrder.swap(runSpare);
  }
}

// The touching pairs after a step, sorted by key, into `out` (whose entries and their contact lists
// are reused from step to step).
void PhysicsWorld::Impl::Gather(std::vector<TouchEntry>& out) {
  gatheredPoints.clear();
  gatheredRuns.clear();
  const int n = dispatcher.getNumManifolds();
  for (int m = 0; m < n; ++m) {
    btPersistentManifold* man = dispatcher.getManifoldByIndexInternal(m);
    const int pts = man->getNumContacts();
    if (pts == 0) continue;
    const btCollisionObject* o0 = man->getBody0();
    const btCollisionObject* o1 = man->getBody1();
    // Only a body of several colliders tells them apart by the point's child index; for any
    // other object the pair, its order and its kind are the same for every point.
    auto several = [](const btCollisionObject* o) {
      return o->getUserIndex() == kKindBody && static_cast<BodyRec*>(o->getUserPointer())->children.size() > 1;
    };
    const bool each0 = several(o0), each1 = several(o1);
    ColRec* r0 = each0 ? nullptr : ColRecOf(o0, 0);
    ColRec* r1 = each1 ? nullptr : ColRecOf(o1, 0);
    ColRec* seen0 = nullptr;
    ColRec* seen1 = nullptr;
    bool trigger = false, swap = false;
    for (int p = 0; p < pts; ++p) {
      const btManifoldPoint& cp = man->getContactPoint(p);
      if (each0) r0 = ColRecOf(o0, cp.m_index0);
      if (each1) r1 = ColRecOf(o1, cp.m_index1);
      if (!r0 || !r1 || r0 == r1) continue;
      if (r0 != seen0 || r1 != seen1) {
        seen0 = r0;
        seen1 = r1;
        trigger = r0->c->isTrigger() || r1->c->isTrigger();
        swap = r0->c->instanceId() > r1->c->instanceId();
      }
      if (cp.getDistance() > (trigger ? 0.f : kTouchDistance)) continue;
      ColRec* a = swap ? r1 : r0;
      ColRec* b = swap ? r0 : r1;
      const auto at = static_cast<uint32_t>(gatheredPoints.size());
      if (gatheredRuns.empty() || gatheredRuns.back().a != a || gatheredRuns.back().b != b)
        gatheredRuns.push_back({{a->c->instanceId(), b->c->instanceId()}, a, b, at, at, trigger});
      if (trigger) continue;  // a trigger pair has no contact points
      // The library's normal points from body 1 toward body 0.
      gatheredPoints.push_back({G(swap ? cp.getPositionWorldOnA() : cp.getPositionWorldOnB()),
                                G(cp.m_normalWorldOnB) * (swap ? -1.f : 1.f), cp.getDistance()});
      gatheredRuns.back().end = at + 1;
    }
  }
  // Runs sorted by key; the points of one pair keep the order the library gave them. The sort moves
  // small items with one number for the key.
  runOrder.clear();
  for (size_t r = 0; r < gatheredRuns.size(); ++r) {
    const PairKey& k = gatheredRuns[r].key;
    const uint64_t packed = uint64_t{static_cast<uint32_t>(k.first) ^ 0x80000000u} << 32 |
                            (static_cast<uint32_t>(k.second) ^ 0x80000000u);
    runOrder.push_back({packed, static_cast<uint32_t>(r)});
  }
  SortRuns();
  size_t count = 0, last = 0;
  for (size_t r = 0; r < runOrder.size(); ++r) {
    const GatheredRun& g = gatheredRuns[runOrder[r].run];
    if (r > 0 && runOrder[r].key == runOrder[r - 1].key) {
      out[count - 1].runEnd = static_cast<uint32_t>(r + 1);
      continue;
    }
    if (out.size() == count) out.emplace_back();
    TouchEntry& e = out[count++];
    Touch& t = e.t;
    // A pair touching last step hands its references over (ids are never given twice, so the same
    // key is the same two colliders): the entry left behind is one that raises nothing, as the pair
    // still touches. Only a new pair takes the colliders' liveness.
    while (last < touching.size() && touching[last].key < g.key) ++last;
    if (last < touching.size() && touching[last].key == g.key) {
      std::swap(t.a, touching[last].t.a);
      std::swap(t.b, touching[last].t.b);
    } else {
      t.a = Ref<Collider>(g.a->c);
      t.b = Ref<Collider>(g.b->c);
    }
    e.key = g.key;
    e.gone = false;
    e.contactsReady = false;
    e.runBegin = static_cast<uint32_t>(r);
    e.runEnd = static_cast<uint32_t>(r + 1);
    t.trigger = g.trigger;
    auto vel = [](const ColRec* c) { return c->owner ? c->owner->preStepVelocity : Vec3(0); };
    t.relativeVelocity = vel(g.a) - vel(g.b);
    t.contacts.clear();
  }
  out.resize(count);
}

void PhysicsWorld::Impl::ContactsOf(TouchEntry& e) {
  if (e.contactsReady) return;
  e.contactsReady = true;
  Touch& t = e.t;
  t.contacts.clear();
  if (t.trigger) return;
  for (uint32_t r = e.runBegin; r < e.runEnd; ++r)
    for (uint32_t i = gatheredRuns[runOrder[r].run].begin; i < gatheredRuns[runOrder[r].run].end; ++i) {
      const GatheredPoint& g = gatheredPoints[i];
      ContactPoint c;
      c.normal = g.normal;
      c.point = g.point;
      c.separation = g.separation;
      c.thisCollider = t.a.get();
      c.otherCollider = t.b.get();
      t.contacts.push_back(c);
    }
}

PhysicsWorld::Impl::TouchEntry* PhysicsWorld::Impl::FindTouch(const PairKey& key) {
  auto it = std::lower_bound(touching.begin(), touching.end(), key,
                             [](const TouchEntry& e, const PairKey& k) { return e.key < k; });
  return it != touching.end() && it->key == key && !it->gone ? &*it : nullptr;
}

void PhysicsWorld::Impl::Targets(Collider* c, TargetList& out) {
  out.clear();
  SceneObject* o = c->sceneObject();
  out.push_back(o);
  if (RigidBody* rb = c->attachedRigidBody(); rb && rb->sceneObject() != o) out.push_back(rb->sceneObject());
}

// Objects holding nothing but the transform and physics parts have no one to tell.
bool PhysicsWorld::Impl::HasListeners(const SceneObject* o) {
  if (!IsAlive(o) || !o->activeInHierarchy()) return false;
  static const ComponentTypeInfo* quiet[] = {&TypeInfoOf<BoxCollider>(),     &TypeInfoOf<SphereCollider>(),
                                             &TypeInfoOf<CapsuleCollider>(), &TypeInfoOf<MeshCollider>(),
                                             &TypeInfoOf<RigidBody>(),       &TypeInfoOf<ConeTwistJoint>()};
  const auto& list = o->components();
  for (size_t i = 1; i < list.size(); ++i)  // the transform comes first
    if (std::find(std::begin(quiet), std::end(quiet), list[i]->typeInfo()) == std::end(quiet)) return true;
  return false;
}

void PhysicsWorld::Impl::CallHooks(SceneObject* o, const std::function<void(Component&)>& fn,
                                   const char* name) {
  if (!HasListeners(o)) return;
  // A snapshot with liveness: a callback may add or destroy components, even the object. On the
  // stack for a usual number of components: contacts are told every step.
  constexpr size_t kInline = 16;
  const size_t n = o->components().size() > 1 ? o->components().size() - 1 : 0;
  Component* listInline[kInline];
  std::shared_ptr<detail::Life> livesInline[kInline];
  std::vector<Component*> listHeap;
  std::vector<std::shared_ptr<detail::Life>> livesHeap;
  if (n > kInline) {
    listHeap.resize(n);
    livesHeap.resize(n);
  }
  Component** list = n > kInline ? listHeap.data() : listInline;
  std::shared_ptr<detail::Life>* lives = n > kInline ? livesHeap.data() : livesInline;
  for (size_t i = 0; i < n; ++i) {
    list[i] = o->components()[i + 1].get();
    lives[i] = list[i]->life();
  }
  for (size_t i = 0; i < n; ++i) {
    if (!lives[i]->alive || !list[i]->isActiveAndEnabled() || list[i]->lifecycle().destroyed) continue;
    try {
      fn(*list[i]);
    } catch (const std::exception& e) {
      if (world) world->ReportException(list[i]->typeName() + "." + name, &e);
    } catch (...) {
      if (world) world->ReportException(list[i]->typeName() + "." + name, nullptr);
    }
    ++listenEpoch;  // whatever it did may have added or woken a listener
  }
}

// Tells the side `self` about `other`.
void PhysicsWorld::Impl::Raise(Phase ph, const Touch& t, bool fromA) {
  Collider* self = fromA ? t.a.get() : t.b.get();
  Collider* other = fromA ? t.b.get() : t.a.get();
  if (!self || !other) return;
  TargetList targets;
  Targets(self, targets);
  if (std::none_of(targets.begin(), targets.end(), HasListeners)) return;
  static const char* trig[] = {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"};
  static const char* coll[] = {"OnCollisionEnter", "OnCollisionStay", "OnCollisionExit"};
  const int k = static_cast<int>(ph);
  if (t.trigger) {
    for (SceneObject* o : targets)
      CallHooks(
          o,
          [&](Component& c) {
            if (ph == Phase::Enter)
              c.OnTriggerEnter(*other);
            else if (ph == Phase::Stay)
              c.OnTriggerStay(*other);
            else
              c.OnTriggerExit(*other);
          },
          trig[k]);
    return;
  }
  Collision col;
  col.collider = other;
  col.rigidBody = other->attachedRigidBody();
  col.sceneObject = other->sceneObject();
  col.transform = other->transform();
  col.relativeVelocity = fromA ? t.relativeVelocity : -t.relativeVelocity;
  if (ph != Phase::Exit) {
    col.contacts = t.contacts;
    if (!fromA)
      for (auto& p : col.contacts) {
        p.normal = -p.normal;
        std::swap(p.thisCollider, p.otherCollider);
      }
  }
  for (SceneObject* o : targets)
    CallHooks(
        o,
        [&](Component& c) {
          if (ph == Phase::Enter)
            c.OnCollisionEnter(col);
          else if (ph == Phase::Stay)
            c.OnCollisionStay(col);
          else
            c.OnCollisionExit(col);
        },
        coll[k]);
}

// Contact callbacks after a step: enter on the first step of touching, stay on each later
// step, exit on the first step apart. Both sides hear of it, and so does the object with
// the body when the collider sits on a child of it.
void PhysicsWorld::Impl::RaiseContacts() {
  // The last step's pairs become `previous`; the new ones take their place, in key order.
  std::vector<TouchEntry>& previous = spareTouching;
  // Whether a collider has anyone to tell holds until some object's components or activity change.
  if (SceneObject::structureStamp() != listenStamp) {
    listenStamp = SceneObject::structureStamp();
    ++listenEpoch;
  }
  Gather(previous);
  std::swap(touching, previous);
  events.clear();
  size_t p = 0;
  for (size_t i = 0; i < touching.size(); ++i) {
    while (p < previous.size() && previous[p].key < touching[i].key) ++p;
    const bool before = p < previous.size() && previous[p].key == touching[i].key && !previous[p].gone;
    events.push_back({before ? Phase::Stay : Phase::Enter, true, i});
  }
  size_t q = 0;
  for (size_t i = 0; i < previous.size(); ++i) {
    if (previous[i].gone) continue;
    while (q < touching.size() && touching[q].key < previous[i].key) ++q;
    if (q < touching.size() && touching[q].key == previous[i].key) continue;
    events.push_back({Phase::Exit, false, i});
  }
  dispatching = true;
  for (size_t k = 0; k < events.size(); ++k) {
    const Event e = events[k];
    TouchEntry& entry = e.current ? touching[e.index] : previous[e.index];
    // A callback may have taken a collider out meanwhile: its exit is held or already raised.
    if (e.ph != Phase::Exit && entry.gone) continue;
    if (!entry.t.a || !entry.t.b) continue;
    if (Quiet(*entry.t.a) && Quiet(*entry.t.b)) continue;
    if (e.ph != Phase::Exit) ContactsOf(entry);
    Raise(e.ph, entry.t, true);
    if (entry.t.a && entry.t.b) Raise(e.ph, entry.t, false);
    RaiseHeldExits();
  }
  dispatching = false;
}

// No one on the collider's object or its body's object to tell (as Raise would find, without
// looking the body up through the scene).
bool PhysicsWorld::Impl::Quiet(const Collider& c) {
  if (c.physicsSlot < 0) return false;  // out of the world: let Raise look
  ColRec& r = *cols[static_cast<size_t>(c.physicsSlot)];
  if (r.quietEpoch == listenEpoch) return r.quiet;
  const BodyRec* owner = r.owner;
  r.quiet = !HasListeners(c.sceneObject()) &&
            (!owner || owner->rb->sceneObject() == c.sceneObject() || !HasListeners(owner->rb->sceneObject()));
  r.quietEpoch = listenEpoch;
  return r.quiet;
}

void PhysicsWorld::Impl::RaiseHeldExits() {
  while (!heldExits.empty()) {
    Touch t = std::move(heldExits.front());
    heldExits.erase(heldExits.begin());
    Raise(Phase::Exit, t, true);
    Raise(Phase::Exit, t, false);
  }
}

// A collider leaving the world while touching raises its exits at once, on both sides.
void PhysicsWorld::Impl::ExitsOf(const Collider& c) {
  const int32_t id = c.instanceId();
  std::vector<Touch> gone;
  for (TouchEntry& e : touching)
    if (!e.gone && (e.key.first == id || e.key.second == id)) {
      gone.push_back(e.t);
      e.gone = true;
    }
  if (dispatching) {
    heldExits.insert(heldExits.end(), gone.begin(), gone.end());
    return;
  }
  for (auto& t : gone) {
    Raise(Phase::Exit, t, true);
    Raise(Phase::Exit, t, false);
  }
}

// Surface values of a new contact: friction and bounciness combined by the two materials' rules.
bool physics_detail::CombineContact(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                                    const btCollisionObjectWrapper* w1, int, int i1) {
  ColRec* a = PhysicsWorld::Impl::ColRecOf(w0->getCollisionObject(), i0);
  ColRec* b = PhysicsWorld::Impl::ColRecOf(w1->getCollisionObject(), i1);
  if (!a || !b) return false;
  cp.m_combinedFriction = CombineSurface(a->friction, a->frictionCombine, b->friction, b->frictionCombine);
  cp.m_combinedRestitution = CombineSurface(a->bounciness, a->bounceCombine, b->bounciness, b->bounceCombine);
  return true;
}

float CombineSurface(float a, CombineMode ma, float b, CombineMode mb) {
  switch (std::max(ma, mb)) {
    case CombineMode::Average:
      return (a + b) * 0.5f;
    case CombineMode::Minimum:
      return std::min(a, b);
    case CombineMode::Multiply:
      return a * b;
    case CombineMode::Maximum:
      return std::max(a, b);
  }
  return (a + b) * 0.5f;
}

}  // namespace platform
