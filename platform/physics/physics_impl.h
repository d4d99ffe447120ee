#pragma once
// The simulation's own records and the Impl behind PhysicsWorld, shared by the physics
// sources (bodies, contacts, queries, joints). Nothing outside platform/physics includes it.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/physics/physics_registry.h"
#include "platform/physics/physics_world.h"

namespace platform {

namespace physics_detail {

constexpr int kKindCollider = 1;
constexpr int kKindBody = 2;
// Contacts closer than this count as touching; the library keeps points a little apart too.
constexpr float kTouchDistance = 0.01f;

inline btVector3 B(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 G(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion B(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat G(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform B(const Vec3& p, const Quat& q) { return btTransform(B(q), B(p)); }

inline bool Finite(float f) { return std::isfinite(f); }

inline bool InMask(int32_t mask, int layer) { return (static_cast<uint32_t>(mask) >> layer) & 1u; }

// --- records of what the simulation holds ---

struct ColRec;
struct JointRec;

struct BodyRec {
  RigidBody* rb = nullptr;
  std::shared_ptr<detail::Life> life;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btDefaultMotionState> motion;
  std::unique_ptr<btRigidBody> body;
  std::vector<ColRec*> children;  // index = child index in the compound
  // A body of one collider takes that shape itself (the library sweeps only such bodies for
  // continuous detection); its frame is then the collider's, `offset` from the object's.
  bool direct = false;
  btTransform offset = btTransform::getIdentity();
  // Whether `offset` moves at all (a collider centred on its object's origin does not), and its inverse.
  bool shifted = false;
  btTransform offsetInverse = btTransform::getIdentity();
  std::vector<JointRec*> joints;
  bool valid = false;
  bool warned = false;
  uint64_t version = 0;
  int depth = 0;
  int layer = 0;
  Vec3 preStepVelocity{0};
  Vec3 prevPos{0}, curPos{0};
  Quat prevRot{1, 0, 0, 0}, curRot{1, 0, 0, 0};
  bool interpolating = false;
};

struct ColRec {
  Collider* c = nullptr;
  std::shared_ptr<detail::Life> life;
  BodyRec* owner = nullptr;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> mesh;
  // Static scenery and trigger volumes are objects of their own; solid colliders of a body
  // are children of its compound shape instead.
  std::unique_ptr<btCollisionObject> object;
  Quat localRot{1, 0, 0, 0};  // pose in the owner body's frame
  Vec3 localPos{0};
  bool valid = false;
  bool warned = false;
  uint64_t version = 0;
  int layer = 0;
  Vec3 scale{1, 1, 1};
  float friction = 0.6f, bounciness = 0;
  CombineMode frictionCombine = CombineMode::Average, bounceCombine = CombineMode::Average;
  uint64_t quietEpoch = 0;  // when `quiet` was taken
  bool quiet = false;
};

struct JointRec {
  ConeTwistJoint* j = nullptr;
  std::shared_ptr<detail::Life> life;
  std::unique_ptr<btConeTwistConstraint> constraint;
  BodyRec* a = nullptr;
  BodyRec* b = nullptr;
};

// One pair of touching colliders, keyed by their instance ids (lower first).
struct Touch {
  Ref<Collider> a, b;
  bool trigger = false;
  std::vector<ContactPoint> contacts;  // as seen from a
  Vec3 relativeVelocity{0};            // a's velocity minus b's, before the step
};
using PairKey = std::pair<int32_t, int32_t>;

// Surface values of a new contact (the library's contact-added hook).
bool CombineContact(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                    const btCollisionObjectWrapper* w1, int, int i1);

}  // namespace physics_detail

using namespace physics_detail;

struct PhysicsWorld::Impl : public btOverlapFilterCallback {
  World* world = nullptr;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dyn{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<BodyRec>> bodies;
  std::vector<std::unique_ptr<ColRec>> cols;
  std::vector<std::unique_ptr<JointRec>> joints;
  uint32_t layerCollides[32];
  std::set<PairKey> ignoredPairs;
  // Pairs touching after the last step, sorted by key; `gone` once a collider left the world or the
  // pair was ignored since (it then counts as apart).
  // The contact list of a pair is written out only when someone hears of it: until then its
  // points are those of the runs [runBegin, runEnd) of this step's `runOrder`.
  struct TouchEntry {
    PairKey key;
    Touch t;
    bool gone = false;
    bool contactsReady = false;
    uint32_t runBegin = 0, runEnd = 0;
  };
  std::vector<TouchEntry> touching;
  std::vector<TouchEntry> spareTouching;  // the step before's, reused
  // A contact point of this step as seen from the pair's lower-id collider, copied out of the
  // library's manifold (a callback removing a collider frees its manifolds).
  struct GatheredPoint {
    Vec3 point;
    Vec3 normal;
    float separation;
  };
  std::vector<GatheredPoint> gatheredPoints;
  // Consecutive points of one pair.
  struct GatheredRun {
    PairKey key;
    ColRec* a;
    ColRec* b;
    uint32_t begin, end;
    bool trigger;
  };
  std::vector<GatheredRun> gatheredRuns;
  // The runs in key order: the pair's key as one number (ordered as the pair), and the run.
  struct OrderedRun {
    uint64_t key;
    uint32_t run;
  };
  std::vector<OrderedRun> runOrder;
  std::vector<OrderedRun> runSpare;  // room for the sort
  // Whether a collider's side has no one to tell is taken once per epoch; the epoch moves on
  // with each step and after any callback ran (it may have added or woken a listener).
  uint64_t listenEpoch = 1;
  uint64_t listenStamp = ~uint64_t{0};  // the objects' structure stamp `listenEpoch` was taken at
  bool bodiesSorted = false;
  // While callbacks run, exits of colliders that leave are held until the event at hand has
  // reached both sides, so no side hears an exit before its enter.
  bool dispatching = false;
  std::vector<Touch> heldExits;
  uint64_t syncedStamp = ~0ull;  // transform change count at the last full sync

  Impl();

  ~Impl() override;

  // ---- pair rules ----
  // Decided once per pair of simulated objects when their boxes start to overlap:
  // - a body never meets its own colliders or trigger volumes;
  // - the layer matrix decides by the layer of each side (a body's is its object's layer);
  // - ignored collider pairs: the pair is skipped when every solid collider pair between them is ignored;
  // - a pair with a trigger needs a rigid body on at least one side (kinematic counts);
  // - a pair of solid shapes needs a dynamic body on at least one side.
  struct Side {
    BodyRec* body = nullptr;  // the body the object belongs to (a trigger follows it)
    ColRec* col = nullptr;    // standalone collider, or null for a body's compound
    int layer = 0;
    bool trigger = false;
  };
  static Side SideOf(const btCollisionObject* o);
  bool PairIgnored(const Side& a, const Side& b) const;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;

  void Refilter(btCollisionObject* o);
  void RefilterAll();

  // The collider behind a hit on object `o` (child `index` of a compound).
  static Collider* ColliderOf(const btCollisionObject* o, int index);
  static ColRec* ColRecOf(const btCollisionObject* o, int index);

  // ---- bad input ----
  void Refuse(bool& warned, const Component& c, const std::string& field, const std::string& what);
  bool CheckPose(bool& warned, const Component& c);
  bool CheckCollider(ColRec& r);
  bool CheckBody(BodyRec& r);

  // ---- shapes ----
  static Vec3 AbsScale(const Transform* t) { return glm::abs(t->lossyScale()); }

  void BuildShape(ColRec& r);

  // The collider's frame in the world (the mesh's centre is in its vertices).
  static btTransform ColliderWorld(const Collider& c);

  // The plain surface: no material, or one with the default values.
  static bool PlainSurface(const ColRec& r);
  void ApplySurface(btCollisionObject& o, const ColRec& r, bool plain);

  // ---- colliders ----
  void DropStandalone(ColRec& r);

  // Builds or rebuilds the collider's place in the simulation; the owner must be settled first.
  void PlaceCollider(ColRec& r);

  // A standalone object sits where its collider is; a trigger of a body follows the body's pose.
  btTransform StandaloneWorld(const ColRec& r);
  btTransform RelativeToBody(const ColRec& r);

  static btTransform ObjectFromBody(const BodyRec& b, const btTransform& bodyWorld) {
    return b.shifted ? bodyWorld * b.offsetInverse : bodyWorld;
  }
  static btTransform BodyFromObject(const BodyRec& b, const btTransform& objectWorld) {
    return b.shifted ? objectWorld * b.offset : objectWorld;
  }

  BodyRec* OwnerFor(const Collider& c);

  // ---- bodies ----
  void RemoveJointConstraint(JointRec& j);

  void BuildBody(BodyRec& r);

  void ApplyBodySettings(BodyRec& r);

  // ---- joints ----
  void TryBuildJoint(JointRec& j);

  // ---- keeping in step with the scene ----
  void Sync();

  void SortBodies();

  void WriteBack();

  void RecordVersions();
  // Queries only need the scan when some transform moved since the last one.
  void SyncForQuery();

  // ---- contacts ----
  void Gather(std::vector<TouchEntry>& out);
  void SortRuns();
  TouchEntry* FindTouch(const PairKey& key);

  enum class Phase { Enter, Stay, Exit };

  struct TargetList {
    SceneObject* items[2];
    int count = 0;
    void clear() { count = 0; }
    void push_back(SceneObject* o) { items[count++] = o; }
    SceneObject** begin() { return items; }
    SceneObject** end() { return items + count; }
  };
  static void Targets(Collider* c, TargetList& out);

  // Objects holding nothing but the transform and physics parts have no one to tell.
  static bool HasListeners(const SceneObject* o);

  void CallHooks(SceneObject* o, const std::function<void(Component&)>& fn, const char* name);

  // Tells the side `self` about `other`.
  void Raise(Phase ph, const Touch& t, bool fromA);

  // Contact callbacks after a step: enter on the first step of touching, stay on each later
  // step, exit on the first step apart. Both sides hear of it, and so does the object with
  // the body when the collider sits on a child of it.
  void RaiseContacts();
  bool Quiet(const Collider& c);
  // Writes out the entry's contact list from this step's gathered points, once.
  void ContactsOf(TouchEntry& e);
  struct Event {
    Phase ph;
    bool current;  // an entry of `touching`, else of the step before's
    size_t index;
  };
  std::vector<Event> events;

  void RaiseHeldExits();

  // A collider leaving the world while touching raises its exits at once, on both sides.
  void ExitsOf(const Collider& c);

  float FarEnough(const Vec3& origin);

  std::vector<RaycastHit> Ray(const Vec3& origin, const Vec3& direction, float maxDistance, int32_t mask,
                              TriggerQuery triggers, bool all);

  // The face of this module the components speak to.
  PhysicsRegistry registry{this};
};

}  // namespace platform
