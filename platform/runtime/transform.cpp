/*
 * Keeps each transform's local pose and works out world values from it and the parent chain.
 * Setters store local values and call MarkDirty, which invalidates the whole subtree;
 * localToWorldMatrix rebuilds the cached matrix when it is next read. World setters convert
 * through the parent's inverse first. Hierarchy edits keep a transform in its parent's child list
 * or in the scene's root list, and SetParent also carries over scene, world and activation.
 */
#include "platform/runtime/transform.h"

#include <algorithm>
#include <sstream>

#include "platform/runtime/world.h"

namespace platform {

// Goes down the whole subtree even where it is already dirty, so version_ moves on for descendants
// too. Any change to a local value or parent must end here, or cached matrices go stale.
void Transform::MarkDirty() {
  ++changeCount_;
  dirty_ = true;
  hasChanged_ = true;
  ++version_;
  for (Transform* c : children_) c->MarkDirty();
}

void Transform::setLocalPosition(const Vec3& p) {
  localPosition_ = p;
  MarkDirty();
}
void Transform::setLocalRotation(const Quat& q) {
  localRotation_ = glm::normalize(q);
  MarkDirty();
}
void Transform::setLocalScale(const Vec3& s) {
  localScale_ = s;
  MarkDirty();
}
// Sets both values with one walk of the subtree instead of two.
void Transform::SetLocalPositionAndRotation(const Vec3& p, const Quat& q) {
  localPosition_ = p;
  localRotation_ = glm::normalize(q);
  MarkDirty();
}

const Mat4& Transform::localToWorldMatrix() const {
  if (dirty_) {
    // Scale applies first, then rotation, then translation. Under an unrotated parent at (10,0,0)
    // with scale 2, a child at local (1,0,0) ends up at world (12,0,0).
    Mat4 local = glm::translate(Mat4(1.f), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1.f), localScale_);
    world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
    dirty_ = false;
  }
  return world_;
}

Vec3 Transform::position() const { return Vec3(localToWorldMatrix()[3]); }

void Transform::setPosition(const Vec3& p) {
  // Undoes the parent's matrix: with the parent above, world (12,0,0) is stored as local (1,0,0).
  // The parent matrix must be invertible, so no scale in it may be zero.
  localPosition_ = parent_ ? Vec3(glm::inverse(parent_->localToWorldMatrix()) * Vec4(p, 1.f)) : p;
  MarkDirty();
}

// Multiplies quaternions up the chain rather than reading the matrix, which keeps scale out of the
// result.
Quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

void Transform::setRotation(const Quat& q) {
  // Takes the parent's turn out: 120 degrees wanted under a parent turned 90 degrees about the
  // same axis is stored as 30.
  localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
  MarkDirty();
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  localPosition_ = parent_ ? Vec3(glm::inverse(parent_->localToWorldMatrix()) * Vec4(p, 1.f)) : p;
  localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
  MarkDirty();
}

// Multiplies scales per axis and ignores rotation, so it cannot express the shear of a rotated
// child under an unevenly scaled parent.
Vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

// A fourth component of 1 lets the translation take part; the vector versions use 0 to leave it
// out.
Vec3 Transform::TransformPoint(const Vec3& p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1.f)); }
Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
  return Vec3(glm::inverse(localToWorldMatrix()) * Vec4(p, 1.f));
}
Vec3 Transform::TransformVector(const Vec3& v) const { return Vec3(localToWorldMatrix() * Vec4(v, 0.f)); }
Vec3 Transform::InverseTransformVector(const Vec3& v) const {
  return Vec3(glm::inverse(localToWorldMatrix()) * Vec4(v, 0.f));
}

void Transform::Translate(const Vec3& d, bool worldSpace) {
  setPosition(position() + (worldSpace ? d : TransformDirection(d)));
}

void Transform::Rotate(const Vec3& e, bool worldSpace) {
  const Quat q = EulerToQuat(e);
  // Multiplying on the left turns about the world axes, on the right about the object's own.
  if (worldSpace)
    setRotation(q * rotation());
  else
    setLocalRotation(localRotation_ * q);
}

void Transform::RotateAround(const Vec3& point, const Vec3& ax, float degrees) {
  const Quat q = AngleAxis(degrees, ax);
  // Swings the offset from the pivot: a half turn about Z around the origin takes (1,0,0) to
  // (-1,0,0). The object's own rotation then turns by the same amount.
  setPosition(point + q * (position() - point));
  setRotation(q * rotation());
}

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
  const Vec3 d = target - position();
  // A target at the same place gives no direction, so the rotation is kept.
  if (glm::length(d) < 1e-6f) return;
  setRotation(LookRotation(d, worldUp));
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// A transform counts as a child of itself, which lets SetParent refuse itself as parent with the
// same test.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

// Matches direct children level by level. Empty parts are skipped, so an empty path gives this
// transform. The first child of a name is taken without going back: a second sibling of the same
// name is not tried if the rest of the path fails.
Transform* Transform::Find(const std::string& path) const {
  const Transform* at = this;
  std::stringstream ss(path);
  std::string part;
  while (std::getline(ss, part, '/')) {
    if (part.empty()) continue;
    const Transform* next = nullptr;
    for (Transform* c : at->children_)
      if (c->sceneObject()->name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    at = next;
  }
  return const_cast<Transform*>(at);
}

// Null for objects outside a scene, which have no root list.
static std::vector<SceneObject*>* RootList(const Transform* t) {
  SceneObject* o = t->sceneObject();
  Scene* s = o ? o->scene() : nullptr;
  return s ? const_cast<std::vector<SceneObject*>*>(&s->roots()) : nullptr;
}

int Transform::siblingIndex() const {
  if (parent_) {
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
  }
  if (auto* roots = RootList(this)) {
    auto it = std::find(roots->begin(), roots->end(), sceneObject());
    return static_cast<int>(it - roots->begin());
  }
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  if (parent_) {
    auto& v = parent_->children_;
    v.erase(std::find(v.begin(), v.end(), this));
    // Clamped after the removal, so index is the final place: moving A in A, B, C to 2 gives B, C,
    // A.
    index = std::clamp(index, 0, static_cast<int>(v.size()));
    v.insert(v.begin() + index, this);
  } else if (auto* roots = RootList(this)) {
    roots->erase(std::find(roots->begin(), roots->end(), sceneObject()));
    index = std::clamp(index, 0, static_cast<int>(roots->size()));
    roots->insert(roots->begin() + index, sceneObject());
  }
}

// The huge index is clamped to the end of the list.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// Leaves the transform in neither list, so the caller must place it again.
void Transform::DetachFromParent() {
  if (parent_) {
    auto& v = parent_->children_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    parent_ = nullptr;
  } else if (auto* roots = RootList(this)) {
    roots->erase(std::remove(roots->begin(), roots->end(), sceneObject()), roots->end());
  }
}

static void SetSceneOfSubtree(Transform* t, World* w, Scene* s) {
  t->sceneObject()->BindToWorld(w, s);
  for (Transform* c : t->children()) SetSceneOfSubtree(c, w, s);
}

void Transform::SetParent(Transform* newParent, bool keepWorldPose) {
  if (newParent == parent_) return;
  // A cycle would make the walks up to the root endless.
  if (newParent && newParent->IsChildOf(this))
    throw ArgumentException("Cannot make an object a child of its own descendant.");
  SceneObject* self = sceneObject();
  SceneObject::StructureChanged();
  // Activation and world pose are read before detaching, while the old parent still counts.
  const bool wasActive = self->activeInHierarchy();
  const Vec3 wp = position();
  const Quat wr = rotation();
  const Vec3 ws = lossyScale();

  DetachFromParent();
  parent_ = newParent;
  if (newParent) {
    newParent->children_.push_back(this);
    SceneObject* po = newParent->sceneObject();
    // Moving between scenes, or from a template into a scene, rebinds the whole subtree.
    if (po->scene() != self->scene() || po->world() != self->world())
      SetSceneOfSubtree(this, po->world(), po->scene());
  } else if (auto* roots = RootList(this)) {
    roots->push_back(self);
  }
  // Without keepWorldPose the local values stay as they are, so the object moves along with its
  // new parent.
  if (keepWorldPose) {
    if (newParent) {
      localPosition_ = Vec3(glm::inverse(newParent->localToWorldMatrix()) * Vec4(wp, 1.f));
      localRotation_ = glm::normalize(glm::inverse(newParent->rotation()) * wr);
      const Vec3 ps = newParent->lossyScale();
      // World scale 6 under a parent scale of 2 is stored as 3; a zero parent scale gives 0
      // instead of dividing by it.
      localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0);
    } else {
      localPosition_ = wp;
      localRotation_ = wr;
      localScale_ = ws;
    }
  }
  // Needed even when no local value changed, since the world matrix depends on the parent. It
  // comes before the activation callbacks so that they read the new pose.
  MarkDirty();
  const bool nowActive = self->activeInHierarchy();
  if (wasActive != nowActive && !self->isTemplate() && self->world()) {
    World::BusyScope busy(*self->world());
    self->PropagateActivation(nowActive);
  }
}

}  // namespace platform
