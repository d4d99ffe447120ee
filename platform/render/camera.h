#pragma once
#include <vector>

#include "platform/assets/registry.h"
#include "platform/core/math.h"
#include "platform/runtime/component.h"

namespace platform {

class Transform;

// A perspective (or orthographic) view of the world. Screen points are in pixels with the
// origin at the bottom-left corner; z of a screen point is the distance along the camera's
// forward axis. The view looks down the object's +Z with +Y up and +X to the right.
class Camera : public Component {
 public:
  static void Reflect(TypeBuilder<Camera>& b) {
    b.field("_fieldOfView", &Camera::_fieldOfView)
        .field("_near", &Camera::_near)
        .field("_far", &Camera::_far)
        .field("_background", &Camera::_background)
        .field("_orthographic", &Camera::_orthographic)
        .field("_orthographicSize", &Camera::_orthographicSize);
  }
  // The enabled camera tagged "MainCamera", else the first enabled camera; null when none.
  static Camera* main();
  static const std::vector<Camera*>& all();

  void OnEnable() override;
  void OnDisable() override;

  // Pixel size of the picture this camera draws; the screen's unless set.
  int pixelWidth() const;
  int pixelHeight() const;
  void SetPixelSize(int w, int h) {
    pixelW_ = w;
    pixelH_ = h;
  }
  float aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

  // World to GL view space (GL looks down -Z, so our +Z is flipped there).
  Mat4 viewMatrix() const;
  Mat4 projectionMatrix() const;

  Ray ScreenPointToRay(const Vec3& screenPoint) const;
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  Vec3 ScreenToWorldPoint(const Vec3& screenPoint) const;

  float fieldOfView() const { return _fieldOfView; }
  void setFieldOfView(float v) { _fieldOfView = v; }

  float _fieldOfView = 60;  // vertical, degrees
  float _near = 0.3f;
  float _far = 500;
  Color _background{0.55f, 0.78f, 0.95f, 1};
  bool _orthographic = false;
  float _orthographicSize = 5;  // half the view height in world units

 private:
  int pixelW_ = 0, pixelH_ = 0;
};

// The sun: one directional light along its object's forward axis, with a shadow map.
class Light : public Component {
 public:
  static void Reflect(TypeBuilder<Light>& b) {
    b.field("_color", &Light::_color)
        .field("_intensity", &Light::_intensity)
        .field("_ambient", &Light::_ambient)
        .field("_shadows", &Light::_shadows)
        .field("_shadowStrength", &Light::_shadowStrength)
        .field("_shadowDistance", &Light::_shadowDistance);
  }
  static Light* main();
  void OnEnable() override;
  void OnDisable() override;
  Vec3 direction() const;

  Color _color{1, 0.97f, 0.9f, 1};
  float _intensity = 1;
  Color _ambient{0.55f, 0.6f, 0.7f, 1};
  bool _shadows = true;
  float _shadowStrength = 0.55f;
  // Half the side of the square around the camera's focus that the shadow map covers.
  float _shadowDistance = 25;
};

// A camera rig: where the camera should be. It follows a target at an offset and looks
// at another, with damping; the camera brain moves the real camera to the live rig with
// the highest priority (ties go to the rig activated last). A rig counts while its object
// is active and the component enabled.
class VirtualCamera : public Component {
 public:
  static void Reflect(TypeBuilder<VirtualCamera>& b) {
    b.field("_follow", &VirtualCamera::_follow)
        .field("_lookAt", &VirtualCamera::_lookAt)
        .field("_offset", &VirtualCamera::_offset)
        .field("_damping", &VirtualCamera::_damping)
        .field("_priority", &VirtualCamera::_priority)
        .field("_fieldOfView", &VirtualCamera::_fieldOfView);
  }
  Transform* follow() const;
  void setFollow(Transform* t);
  Transform* lookAt() const;
  void setLookAt(Transform* t);
  int priority() const { return _priority; }
  void setPriority(int p) { _priority = p; }
  Vec3 offset() const { return _offset; }
  void setOffset(const Vec3& o) { _offset = o; }

  // The live rig the brain uses now, or null.
  static VirtualCamera* live();
  static const std::vector<VirtualCamera*>& all();
  uint64_t activation() const { return activation_; }

  void OnEnable() override;
  void OnDisable() override;

  // Where this rig wants the camera now (without damping).
  Vec3 DesiredPosition() const;
  Quat DesiredRotation(const Vec3& from) const;

  Ref<Transform> _follow;
  Ref<Transform> _lookAt;
  // From the follow target, in world axes.
  Vec3 _offset{0, 9, -8};
  // Seconds to close most of the gap; 0 snaps.
  float _damping = 0.25f;
  int _priority = 10;
  float _fieldOfView = 60;

 private:
  uint64_t activation_ = 0;
};

// On the camera's object: moves it to the live virtual camera after all frame updates.
class CameraBrain : public Component {
 public:
  static void Reflect(TypeBuilder<CameraBrain>&) {}
  void LateUpdate() override;
  VirtualCamera* activeRig() const { return current_.get(); }

 private:
  Ref<VirtualCamera> current_;
  Vec3 velocity_{0};
  bool placed_ = false;
};

}  // namespace platform
