// The physics module: settings, layers, ignored pairs and the step.
#include "platform/physics/physics_impl.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/assets/asset_database.h"
#include "platform/core/exceptions.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace platform {

// Runs the simulation of one world: it sets the collision rules and gravity, advances the library
// by one fixed step at a time and shows the results on transforms. Layer and pair settings are
// stored as data that the overlap filter reads, so each change also refilters pairs already
// overlapping. A step syncs scene changes in, notes velocities, simulates, writes poses back and
// then raises contact callbacks. Between steps, the late update blends the last two poses of
// interpolated bodies.
PhysicsWorld::Impl::Impl() {
  for (auto& m : layerCollides) m = 0xffffffffu;
  dyn.getPairCache()->setOverlapFilterCallback(this);
  dyn.setGravity(btVector3(0, -9.81f, 0));
  // Boxes of inactive objects are not recomputed each step, so moving such an object needs an
  // explicit box update.
  dyn.setForceUpdateAllAabbs(false);
}

// The records are declared after `dyn` and so are destroyed before it; everything is taken out
// here first, constraints before the bodies they link, or the library would keep dangling
// pointers.
PhysicsWorld::Impl::~Impl() {
  for (auto& j : joints)
    if (j->constraint) dyn.removeConstraint(j->constraint.get());
  for (auto& c : cols)
    if (c->object) dyn.removeCollisionObject(c->object.get());
  for (auto& b : bodies)
    if (b->body && b->valid) dyn.removeRigidBody(b->body.get());
}

// ---- module ----

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) { gContactAddedCallback = &CombineContact; }
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Of(World& world) {
  if (auto* m = world.GetModule<PhysicsWorld>()) return *m;
  auto* m = world.AddModule<PhysicsWorld>();
  m->impl_->world = &world;
  auto& db = AssetDatabase::get();
  if (!db.root().empty() && db.Exists("settings/PhysicsSettings")) {
    // A failed load only logs a warning, and the world goes on with the module.
    try {
      m->ApplySettings(*db.Load<PhysicsSettings>("settings/PhysicsSettings"));
    } catch (const std::exception& e) {
      Log::Warning(std::string("Physics settings not applied: ") + e.what());
    }
  }
  return *m;
}

PhysicsRegistry* PhysicsRegistry::Of(const Component& c) {
  SceneObject* o = c.sceneObject();
  if (!o || o->isTemplate() || !o->world()) return nullptr;
  return &PhysicsWorld::Of(*o->world()).impl_->registry;
}
PhysicsRegistry* PhysicsRegistry::Existing(const Component& c) {
  SceneObject* o = c.sceneObject();
  if (!o || o->isTemplate() || !o->world()) return nullptr;
  PhysicsWorld* m = o->world()->GetModule<PhysicsWorld>();
  return m ? &m->impl_->registry : nullptr;
}

// Asking for the current module adds it when the world has none yet.
PhysicsWorld* PhysicsWorld::Current() {
  World* w = World::currentOrNull();
  return w ? &Of(*w) : nullptr;
}

// The matrix starts again from all ones, which also drops earlier IgnoreLayerCollision calls. Both
// rows are cleared to keep it symmetric: the pair [3, 5] clears bit 5 of row 3 and bit 3 of row 5.
void PhysicsWorld::ApplySettings(const PhysicsSettings& s) {
  setGravity(s.gravity);
  for (auto& m : impl_->layerCollides) m = 0xffffffffu;
  for (const LayerPair& p : s.ignoredLayerPairs) {
    if (p.a < 0 || p.a > 31 || p.b < 0 || p.b > 31) {
      Log::Warning(fmt::format("Physics settings: the layer pair [{}, {}] is outside 0 to 31 and is skipped.",
                               p.a, p.b));
      continue;
    }
    impl_->layerCollides[p.a] &= ~(1u << p.b);
    impl_->layerCollides[p.b] &= ~(1u << p.a);
  }
  impl_->RefilterAll();
}

Vec3 PhysicsWorld::gravity() const { return G(impl_->dyn.getGravity()); }
void PhysicsWorld::setGravity(const Vec3& g) {
  impl_->dyn.setGravity(B(g));
  // The library passes new world gravity only to bodies that are awake, so sleeping ones are set
  // and woken here.
  for (auto& b : impl_->bodies)
    if (b->body && b->rb->useGravity()) {
      b->body->setGravity(B(g));
      b->body->activate(true);
    }
}

static void CheckLayer(int l) {
  if (l < 0 || l > 31) throw ArgumentOutOfRangeException("A layer is a number from 0 to 31.");
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  CheckLayer(a);
  CheckLayer(b);
  auto& m = impl_->layerCollides;
  if (ignore) {
    m[a] &= ~(1u << b);
    m[b] &= ~(1u << a);
  } else {
    m[a] |= 1u << b;
    m[b] |= 1u << a;
  }
  impl_->RefilterAll();
}
bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  CheckLayer(a);
  CheckLayer(b);
  return !(impl_->layerCollides[a] >> b & 1u);
}

void PhysicsWorld::IgnoreCollision(const Collider& a, const Collider& b, bool ignore) {
  // The type must be spelled out: minmax returns references to its temporary arguments, which
  // `auto` would leave dangling. Ids 9 and 4 give (4, 9) in either order.
  const PairKey k = std::minmax(a.instanceId(), b.instanceId());
  if (ignore)
    impl_->ignoredPairs.insert(k);
  else
    impl_->ignoredPairs.erase(k);
  for (const Collider* c : {&a, &b}) {
    if (c->physicsSlot < 0) continue;
    ColRec& r = *impl_->cols[c->physicsSlot];
    if (r.object) impl_->Refilter(r.object.get());
    if (r.owner && r.owner->body && r.owner->valid) impl_->Refilter(r.owner->body.get());
  }
  // Already touching: the pair ends now, as a real separation would.
  if (Impl::TouchEntry* e = ignore ? impl_->FindTouch(k) : nullptr) {
    // Copied and marked gone before any callback runs, since a callback may change the touching
    // list.
    Touch t = e->t;
    e->gone = true;
    impl_->Raise(Impl::Phase::Exit, t, true);
    impl_->Raise(Impl::Phase::Exit, t, false);
  }
}
bool PhysicsWorld::GetIgnoreCollision(const Collider& a, const Collider& b) const {
  return impl_->ignoredPairs.count(std::minmax(a.instanceId(), b.instanceId())) != 0;
}

void PhysicsWorld::SyncNow() { impl_->Sync(); }

void PhysicsWorld::OnPhysicsStep(float dt) {
  if (dt <= 0) return;
  impl_->Sync();
  for (auto& b : impl_->bodies)
    b->preStepVelocity = b->body && b->valid ? G(b->body->getLinearVelocity()) : Vec3(0);
  // Zero substeps makes the library advance once by exactly `dt`, without its own accumulator.
  impl_->dyn.stepSimulation(dt, 0, dt);
  impl_->WriteBack();
  impl_->RaiseContacts();
}

void PhysicsWorld::OnLateUpdate() {
  // Interpolated bodies show a pose between the last two steps, by how far the next one is.
  const float fixed = Time::fixedDeltaTime();
  if (fixed <= 0) return;
  // With 0.005 s accumulated of a 0.02 s step, alpha is 0.25, a quarter of the way from prevPos to
  // curPos.
  const float alpha = std::clamp(static_cast<float>(Time::s.fixedAccumulator / fixed), 0.f, 1.f);
  bool any = false;
  bool synced = false;
  for (auto& up : impl_->bodies) {
    BodyRec& r = *up;
    if (!r.valid || !r.body || r.rb->isKinematic() || r.rb->interpolation() != BodyInterpolation::Interpolate)
      continue;
    Transform* t = r.rb->transform();
    if (t->version() != r.version) continue;  // moved by code: that pose wins
    if (r.prevPos == r.curPos && r.prevRot == r.curRot) continue;
    if (!synced) {
      // Moves made by code this frame reach the simulation before the versions are taken.
      impl_->Sync();
      synced = true;
      // The sync may have taken in a move of this body, so both tests are repeated.
      if (t->version() != r.version || (r.prevPos == r.curPos && r.prevRot == r.curRot)) continue;
    }
    t->SetPositionAndRotation(glm::mix(r.prevPos, r.curPos, alpha), glm::slerp(r.prevRot, r.curRot, alpha));
    r.interpolating = true;
    any = true;
  }
  // Without this, the blended poses written above would pass for moves made by code at the next
  // version check.
  if (any) impl_->RecordVersions();
}

// Counts only records marked valid, so it can be less than the number held.
size_t PhysicsWorld::bodyCount() const {
  size_t n = 0;
  for (auto& b : impl_->bodies) n += b->valid;
  return n;
}
size_t PhysicsWorld::colliderCount() const {
  size_t n = 0;
  for (auto& c : impl_->cols) n += c->valid;
  return n;
}

}  // namespace platform
