#pragma once
#include <vector>

#include "platform/core/math.h"
#include "platform/runtime/component.h"

namespace platform {

// Position, rotation and scale of a scene object, relative to its parent.
class Transform final : public Component {
 public:
  Transform() = default;
  Transform(const Transform& o)
      : Component(o), localPosition_(o.localPosition_), localRotation_(o.localRotation_), localScale_(o.localScale_) {}

  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(const Vec3& p);
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(const Quat& q);
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(const Vec3& s);
  Vec3 localEulerAngles() const { return QuatToEuler(localRotation_); }
  void setLocalEulerAngles(const Vec3& e) { setLocalRotation(EulerToQuat(e)); }

  Vec3 position() const;
  void setPosition(const Vec3& p);
  Quat rotation() const;
  void setRotation(const Quat& q);
  Vec3 eulerAngles() const { return QuatToEuler(rotation()); }
  void setEulerAngles(const Vec3& e) { setRotation(EulerToQuat(e)); }
  void SetPositionAndRotation(const Vec3& p, const Quat& q);
  void SetLocalPositionAndRotation(const Vec3& p, const Quat& q);
  // Scale as seen in the world (approximate under rotated, non-uniform parents).
  Vec3 lossyScale() const;

  Vec3 forward() const { return rotation() * axis::forward; }
  Vec3 up() const { return rotation() * axis::up; }
  Vec3 right() const { return rotation() * axis::right; }
  void setForward(const Vec3& f) { setRotation(LookRotation(f, axis::up)); }

  const Mat4& localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
  Vec3 TransformPoint(const Vec3& p) const;
  Vec3 InverseTransformPoint(const Vec3& p) const;
  Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
  Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
  Vec3 TransformVector(const Vec3& v) const;
  Vec3 InverseTransformVector(const Vec3& v) const;

  void Translate(const Vec3& d, bool worldSpace = false);
  // Rotates by euler degrees, in local space by default.
  void Rotate(const Vec3& eulerDegrees, bool worldSpace = false);
  void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
  void LookAt(const Vec3& target, const Vec3& worldUp = axis::up);
  void LookAt(const Transform& target, const Vec3& worldUp = axis::up) { LookAt(target.position(), worldUp); }

  Transform* parent() const { return parent_; }
  // keepWorldPose: the object stays where it is in the world; otherwise its local values stay.
  void SetParent(Transform* parent, bool keepWorldPose = true);
  Transform* root();
  size_t childCount() const { return children_.size(); }
  Transform* GetChild(size_t i) const { return children_.at(i); }
  const std::vector<Transform*>& children() const { return children_; }
  // Finds a descendant by a path of child names, "A/B/C".
  Transform* Find(const std::string& path) const;
  bool IsChildOf(const Transform* ancestor) const;
  int siblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();

  // Set whenever this transform or an ancestor moves; whoever watches clears it.
  bool hasChanged() const { return hasChanged_; }
  void setHasChanged(bool v) { hasChanged_ = v; }
  // Increases on every change of this transform or an ancestor.
  uint64_t version() const { return version_; }
  // Increases on every change of any transform (lets a watcher skip a scan when nothing moved).
  static uint64_t changeCount() { return changeCount_; }

 private:
  friend class SceneObject;
  friend class World;
  void MarkDirty();
  void DetachFromParent();

  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  mutable Mat4 world_{1.f};
  mutable bool dirty_ = true;
  bool hasChanged_ = true;
  uint64_t version_ = 0;
  static inline uint64_t changeCount_ = 0;
};

}  // namespace platform
