/*
 * Connects physics components to the registry that simulates them. Enabling a component adds it to
 * the registry and disabling removes it, while setters store the value on the component first and
 * then report the change. Rigid bodies read motion and pose back through the registry, falling
 * back to pending values or the transform when it has none to give. Colliders can also append
 * themselves as triangles to shared buffers. The static queries bypass components and go to the
 * current world, throwing if there is none.
 */
#include <cmath>

#include "platform/physics/physics.h"
#include "platform/physics/physics_registry.h"
#include "platform/physics/physics_world.h"

namespace platform {

namespace {
PhysicsRegistry* ModuleOf(const Component& c) { return PhysicsRegistry::Of(c); }
// Used everywhere except in OnEnable, which goes through Of. Callers treat null as "no physics
// here" and skip the call or return a fallback.
PhysicsRegistry* ExistingModuleOf(const Component& c) { return PhysicsRegistry::Existing(c); }
}  // namespace

// ---- colliders ----

Collider::~Collider() = default;

void Collider::OnEnable() {
  if (auto* m = ModuleOf(*this)) m->Add(*this);
}
void Collider::OnDisable() {
  if (auto* m = ExistingModuleOf(*this)) m->Remove(*this);
}
// Call this after writing the field, so a registry that reads the collider during the call sees
// the new value. With no registry the value just stays in the field.
void Collider::MarkShapeDirty() {
  if (auto* m = ExistingModuleOf(*this)) m->ShapeChanged(*this);
}
void Collider::setCenter(const Vec3& c) {
  _center = c;
  MarkShapeDirty();
}
void Collider::setIsTrigger(bool v) {
  if (_isTrigger == v) return;
  _isTrigger = v;
  MarkShapeDirty();
}
void Collider::setMaterial(PhysicsMaterial* m) {
  _material = Ref<PhysicsMaterial>(m);
  MarkShapeDirty();
}

// The walk starts at the collider's own object, so the nearest enabled body wins. A body that is
// not enabled is passed over and the search goes on upwards: with a disabled body on the parent
// and an enabled one on the grandparent, the grandparent's is returned.
RigidBody* Collider::attachedRigidBody() const {
  for (Transform* t = transform(); t; t = t->parent())
    if (RigidBody* rb = t->sceneObject()->GetComponent<RigidBody>(); rb && rb->lifecycle().enabledCalled)
      return rb;
  return nullptr;
}

bool Collider::inWorld() const {
  auto* m = ExistingModuleOf(*this);
  return m && m->Holds(*this);
}

void Collider::GetBounds(Vec3& mn, Vec3& mx) const {
  // Both corners are set first because the registry may be absent; the caller then gets an empty
  // box at the origin rather than unset values.
  mn = mx = Vec3(0);
  if (auto* m = ExistingModuleOf(*this)) m->GetBounds(*this, mn, mx);
}

void BoxCollider::setSize(const Vec3& s) {
  _size = s;
  MarkShapeDirty();
}
void SphereCollider::setRadius(float r) {
  _radius = r;
  MarkShapeDirty();
}
void CapsuleCollider::setRadius(float r) {
  _radius = r;
  MarkShapeDirty();
}
void CapsuleCollider::setHeight(float h) {
  _height = h;
  MarkShapeDirty();
}
void CapsuleCollider::setDirection(int axis) {
  _direction = axis;
  MarkShapeDirty();
}
void MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<int> triangles) {
  _vertices = std::move(vertices);
  _triangles = std::move(triangles);
  MarkShapeDirty();
}

namespace {
// The 12 triangles of a box given in the object's frame.
void AppendBox(const Transform& t, const Vec3& center, const Vec3& half, std::vector<Vec3>& v,
               std::vector<int>& idx) {
  // Indices are offset by the vertices already present, so several shapes can share one buffer. If
  // v holds 8 points, face {0, 2, 1} is stored as 8, 10, 9.
  const int base = static_cast<int>(v.size());
  for (int i = 0; i < 8; ++i) {
    // Each bit of i picks the sign on one axis: bit 0 for x, bit 1 for y, bit 2 for z. So i = 5
    // gives (+x, -y, +z). The faces table depends on this numbering.
    const Vec3 corner(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
    v.push_back(t.TransformPoint(center + corner));
  }
  // Two triangles per side, in the order -z, +z, -y, +y, -x, +x. Each is wound counter-clockwise
  // seen from outside in the object's frame, so keep the index order when editing.
  static const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                   {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  for (auto& f : faces)
    for (int k : f) idx.push_back(base + k);
}
}  // namespace

// The absolute value keeps a negative size from swapping corners and turning the winding inside
// out. Size (2, -4, 6) gives half extents (1, 2, 3).
void BoxCollider::AppendTriangles(std::vector<Vec3>& v, std::vector<int>& i) const {
  AppendBox(*transform(), _center, glm::abs(_size) * 0.5f, v, i);
}
// The sphere is represented by its enclosing cube, not a round mesh: radius 0.5 gives a cube of
// side 1 before the transform.
void SphereCollider::AppendTriangles(std::vector<Vec3>& v, std::vector<int>& i) const {
  AppendBox(*transform(), _center, Vec3(std::abs(_radius)), v, i);
}
void CapsuleCollider::AppendTriangles(std::vector<Vec3>& v, std::vector<int>& i) const {
  Vec3 half(std::abs(_radius));
  // Height is the full length, caps included, and never counts for less than the diameter. Radius
  // 0.5, height 2 and direction 1 give half extents (0.5, 1, 0.5). A direction outside 0 to 2
  // leaves a cube sized by the radius, which also keeps the subscript in range.
  if (_direction >= 0 && _direction <= 2)
    half[_direction] = std::max(std::abs(_height) * 0.5f, std::abs(_radius));
  AppendBox(*transform(), _center, half, v, i);
}
void MeshCollider::AppendTriangles(std::vector<Vec3>& v, std::vector<int>& idx) const {
  const int base = static_cast<int>(v.size());
  const int n = static_cast<int>(_vertices.size());
  for (const Vec3& p : _vertices) v.push_back(transform()->TransformPoint(p + _center));
  // Writing the test as t + 2 < size avoids unsigned underflow on an empty list and drops leftover
  // indices: 7 indices yield two triangles.
  for (size_t t = 0; t + 2 < _triangles.size(); t += 3) {
    const int a = _triangles[t], b = _triangles[t + 1], c = _triangles[t + 2];
    // SetMesh stores indices unchecked, so a triangle pointing outside the vertex list is skipped
    // here. Its valid neighbours are still emitted.
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
    idx.insert(idx.end(), {base + a, base + b, base + c});
  }
}

// ---- bodies ----

RigidBody::RigidBody(const RigidBody& o)
    : Component(o),
      _mass(o._mass),
      _drag(o._drag),
      _angularDrag(o._angularDrag),
      _useGravity(o._useGravity),
      _isKinematic(o._isKinematic),
      _interpolation(o._interpolation),
      _collisionDetection(o._collisionDetection),
      _constraints(o._constraints) {}
RigidBody::~RigidBody() = default;

void RigidBody::OnEnable() {
  if (auto* m = ModuleOf(*this)) m->Add(*this);
}
void RigidBody::OnDisable() {
  if (auto* m = ExistingModuleOf(*this)) m->Remove(*this);
}
void RigidBody::MarkDirty() {
  if (auto* m = ExistingModuleOf(*this)) m->BodyChanged(*this);
}
void RigidBody::setMass(float m) {
  _mass = m;
  MarkDirty();
}
void RigidBody::setDrag(float d) {
  _drag = d;
  MarkDirty();
}
void RigidBody::setAngularDrag(float d) {
  _angularDrag = d;
  MarkDirty();
}
void RigidBody::setUseGravity(bool v) {
  // Setting the same value again returns early, so the registry is not told about a change that
  // did not happen.
  if (_useGravity == v) return;
  _useGravity = v;
  MarkDirty();
}
void RigidBody::setIsKinematic(bool v) {
  if (_isKinematic == v) return;
  _isKinematic = v;
  MarkDirty();
}
void RigidBody::setCollisionDetectionMode(CollisionDetectionMode m) {
  if (_collisionDetection == m) return;
  _collisionDetection = m;
  MarkDirty();
}
void RigidBody::setConstraints(int32_t c) {
  if (_constraints == c) return;
  _constraints = c;
  MarkDirty();
}

Vec3 RigidBody::velocity() const {
  auto* m = ExistingModuleOf(*this);
  return m ? m->Velocity(*this) : pendingVelocity_;
}
// With a registry the velocity goes straight there and the pending value is left alone; otherwise
// it is kept for velocity() to return. The copy constructor does not carry pending velocities
// over.
void RigidBody::setVelocity(const Vec3& v) {
  if (auto* m = ExistingModuleOf(*this))
    m->SetVelocity(*this, v);
  else
    pendingVelocity_ = v;
}
// Callers work in degrees, while the registry and the pending value use radians, so one conversion
// covers both sources. Setting 180 stores about 3.1416.
Vec3 RigidBody::angularVelocity() const {
  auto* m = ExistingModuleOf(*this);
  return glm::degrees(m ? m->AngularVelocity(*this) : pendingAngular_);
}
void RigidBody::setAngularVelocity(const Vec3& d) {
  if (auto* m = ExistingModuleOf(*this))
    m->SetAngularVelocity(*this, glm::radians(d));
  else
    pendingAngular_ = glm::radians(d);
}
Vec3 RigidBody::position() const {
  Vec3 p;
  Quat q;
  auto* m = ExistingModuleOf(*this);
  // The registry's pose is preferred; if there is no registry or BodyPose reports failure, the
  // transform answers instead.
  if (m && m->BodyPose(*this, p, q)) return p;
  return transform()->position();
}
Quat RigidBody::rotation() const {
  Vec3 p;
  Quat q;
  auto* m = ExistingModuleOf(*this);
  if (m && m->BodyPose(*this, p, q)) return q;
  return transform()->rotation();
}
// Unlike velocity, forces and torques are not kept for later: without a registry the call has no
// effect.
void RigidBody::AddForce(const Vec3& f, ForceMode mode) {
  if (auto* m = ExistingModuleOf(*this)) m->AddForce(*this, f, mode);
}
void RigidBody::AddTorque(const Vec3& t, ForceMode mode) {
  if (auto* m = ExistingModuleOf(*this)) m->AddTorque(*this, t, mode);
}
void RigidBody::AddForceAtPosition(const Vec3& f, const Vec3& at, ForceMode mode) {
  if (auto* m = ExistingModuleOf(*this)) m->AddForceAtPosition(*this, f, at, mode);
}
// The null pointer marks the rotation as not supplied; MoveRotation does the reverse.
void RigidBody::MovePosition(const Vec3& p) {
  if (auto* m = ExistingModuleOf(*this)) m->MoveKinematic(*this, &p, nullptr);
}
void RigidBody::MoveRotation(const Quat& q) {
  if (auto* m = ExistingModuleOf(*this)) m->MoveKinematic(*this, nullptr, &q);
}
// False can also mean there is no registry, so it does not prove that the body is being simulated.
bool RigidBody::IsSleeping() const {
  auto* m = ExistingModuleOf(*this);
  return m && m->IsSleeping(*this);
}
void RigidBody::WakeUp() {
  if (auto* m = ExistingModuleOf(*this)) m->SetSleeping(*this, false);
}
void RigidBody::Sleep() {
  if (auto* m = ExistingModuleOf(*this)) m->SetSleeping(*this, true);
}
bool RigidBody::inWorld() const {
  auto* m = ExistingModuleOf(*this);
  return m && m->Holds(*this);
}

// ---- joints ----

ConeTwistJoint::~ConeTwistJoint() = default;
void ConeTwistJoint::OnEnable() {
  if (auto* m = ModuleOf(*this)) m->Add(*this);
}
void ConeTwistJoint::OnDisable() {
  if (auto* m = ExistingModuleOf(*this)) m->Remove(*this);
}
void ConeTwistJoint::setConnectedBody(RigidBody* b) {
  _connectedBody = Ref<RigidBody>(b);
  if (auto* m = ExistingModuleOf(*this)) m->JointChanged(*this);
}
void ConeTwistJoint::setAnchor(const Vec3& a) {
  _anchor = a;
  if (auto* m = ExistingModuleOf(*this)) m->JointChanged(*this);
}
void ConeTwistJoint::setAxis(const Vec3& a) {
  _axis = a;
  if (auto* m = ExistingModuleOf(*this)) m->JointChanged(*this);
}
// All three limits are stored before the single notification, so the registry never sees a mix of
// old and new values.
void ConeTwistJoint::SetLimits(float s1, float s2, float twist) {
  _swingSpan1 = s1;
  _swingSpan2 = s2;
  _twistSpan = twist;
  if (auto* m = ExistingModuleOf(*this)) m->JointChanged(*this);
}
bool ConeTwistJoint::inWorld() const {
  auto* m = ExistingModuleOf(*this);
  return m && m->Holds(*this);
}

// ---- queries over the current world ----

namespace {
// Component calls quietly do nothing without a registry, but these queries throw, since an empty
// answer would look like a real miss. Returning a reference spares the wrappers below a null
// check.
PhysicsWorld& Current() {
  PhysicsWorld* m = PhysicsWorld::Current();
  if (!m) throw InvalidOperationException("No world is running: physics queries need one.");
  return *m;
}
}  // namespace

bool Physics::Raycast(const Vec3& o, const Vec3& d, RaycastHit& hit, float maxDistance, int32_t mask,
                      TriggerQuery q) {
  return Current().Raycast(o, d, &hit, maxDistance, mask, q);
}
// Passes null for the hit, for callers who need just the yes or no.
bool Physics::Raycast(const Vec3& o, const Vec3& d, float maxDistance, int32_t mask, TriggerQuery q) {
  return Current().Raycast(o, d, nullptr, maxDistance, mask, q);
}
std::vector<RaycastHit> Physics::RaycastAll(const Vec3& o, const Vec3& d, float maxDistance, int32_t mask,
                                            TriggerQuery q) {
  return Current().RaycastAll(o, d, maxDistance, mask, q);
}
std::vector<Collider*> Physics::OverlapSphere(const Vec3& c, float r, int32_t mask, TriggerQuery q) {
  return Current().OverlapSphere(c, r, mask, q);
}
void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  Current().IgnoreCollision(a, b, ignore);
}
bool Physics::GetIgnoreCollision(const Collider& a, const Collider& b) {
  return Current().GetIgnoreCollision(a, b);
}
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  Current().IgnoreLayerCollision(a, b, ignore);
}
bool Physics::GetIgnoreLayerCollision(int a, int b) { return Current().GetIgnoreLayerCollision(a, b); }
Vec3 Physics::gravity() { return Current().gravity(); }
void Physics::setGravity(const Vec3& g) { Current().setGravity(g); }

// Lists the concrete types; the Collider base is not registered here. A new collider type needs
// its own line to be registered along with these.
void RegisterPhysicsTypes() {
  auto& r = TypeRegistry::get();
  r.Asset<PhysicsMaterial>("PhysicsMaterial");
  r.Struct<LayerPair>("LayerPair");
  r.Asset<PhysicsSettings>("PhysicsSettings");
  r.Component<BoxCollider>("BoxCollider");
  r.Component<SphereCollider>("SphereCollider");
  r.Component<CapsuleCollider>("CapsuleCollider");
  r.Component<MeshCollider>("MeshCollider");
  r.Component<RigidBody>("RigidBody");
  r.Component<ConeTwistJoint>("ConeTwistJoint");
}

}  // namespace platform
