/*
 * Keeps the enabled cameras, lights and rigs in process-wide lists and turns them into the view of
 * a frame. Components enter their list in OnEnable and leave it in OnDisable; the lists hold plain
 * pointers, so a component must be disabled before it is destroyed. The static getters pick the
 * one in charge from these lists. In LateUpdate the brain takes the live rig, moves its own
 * transform towards the rig's desired pose and passes the field of view on. The camera's matrices
 * and screen conversions then read that transform, so they lag a frame if asked before it.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/time.h"
#include "platform/core/screen.h"
#include "platform/runtime/scene_object.h"

namespace platform {

namespace {
std::vector<Camera*> g_cameras;
std::vector<Light*> g_lights;
std::vector<VirtualCamera*> g_rigs;
// Grows with every rig activation, so a higher number means enabled later.
uint64_t g_activation = 0;

template <class T>
void Erase(std::vector<T*>& v, T* p) {
  // Keeps the order of the rest, which decides the fallback in the main() getters. A pointer that
  // is not listed changes nothing.
  v.erase(std::remove(v.begin(), v.end(), p), v.end());
}
}  // namespace

const std::vector<Camera*>& Camera::all() { return g_cameras; }

Camera* Camera::main() {
  // A separate first pass lets the tagged camera win even when it was enabled after others.
  for (Camera* c : g_cameras)
    if (c->isActiveAndEnabled() && c->CompareTag("MainCamera")) return c;
  for (Camera* c : g_cameras)
    if (c->isActiveAndEnabled()) return c;
  return nullptr;
}

void Camera::OnEnable() {
  if (std::find(g_cameras.begin(), g_cameras.end(), this) == g_cameras.end()) g_cameras.push_back(this);
}
void Camera::OnDisable() { Erase(g_cameras, this); }

// Width and height fall back to the screen separately, each when it is not positive.
int Camera::pixelWidth() const { return pixelW_ > 0 ? pixelW_ : Screen::width(); }
int Camera::pixelHeight() const { return pixelH_ > 0 ? pixelH_ : Screen::height(); }

Mat4 Camera::viewMatrix() const {
  const Transform* t = transform();
  // Scale is not part of a view.
  const Mat4 pose = glm::translate(Mat4(1), t->position()) * glm::mat4_cast(t->rotation());
  // The flip comes after the inverse pose: a point 10 units ahead has z 10 in the object's space
  // and -10 in view space.
  return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(pose);
}

Mat4 Camera::projectionMatrix() const {
  if (_orthographic) {
    // Half extents: size 5 at aspect 2 gives a view 20 wide and 10 high.
    const float h = _orthographicSize, w = h * aspect();
    return glm::ortho(-w, w, -h, h, _near, _far);
  }
  return glm::perspective(glm::radians(_fieldOfView), aspect(), _near, _far);
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& s) const {
  // Pixels to -1..1 across the picture: x 600 of 800 becomes 0.5.
  const float nx = 2.f * s.x / static_cast<float>(pixelWidth()) - 1.f;
  const float ny = 2.f * s.y / static_cast<float>(pixelHeight()) - 1.f;
  const Transform* t = transform();
  if (_orthographic) {
    const float h = _orthographicSize, w = h * aspect();
    return t->position() + t->right() * (nx * w) + t->up() * (ny * h) + t->forward() * s.z;
  }
  // Half the view's height one unit ahead. Scaled by s.z it gives the offset at that depth: at 90
  // degrees, ny 0.5 and depth 10 give 5 units up.
  const float tanY = std::tan(glm::radians(_fieldOfView) * 0.5f);
  const Vec3 local{nx * tanY * aspect() * s.z, ny * tanY * s.z, s.z};
  return t->position() + t->rotation() * local;
}

Ray Camera::ScreenPointToRay(const Vec3& s) const {
  const Vec3 nearP = ScreenToWorldPoint(Vec3(s.x, s.y, _near));
  if (_orthographic) return Ray(nearP, transform()->forward());
  // Perspective rays fan out from the eye, so the direction runs from the camera through the
  // near-plane point; orthographic ones all run along forward.
  return Ray(nearP, nearP - transform()->position());
}

Vec3 Camera::WorldToScreenPoint(const Vec3& w) const {
  const Vec4 view = viewMatrix() * Vec4(w, 1);
  const Vec4 clip = projectionMatrix() * view;
  // Positive in front of the camera, and the same depth that ScreenToWorldPoint takes as s.z.
  const float depth = -view.z;
  // Behind the camera the division flips the point; keep its side by dividing by |w|.
  const float cw = std::fabs(clip.w) > 1e-12f ? std::fabs(clip.w) : 1e-12f;
  const float nx = clip.x / cw, ny = clip.y / cw;
  return {(nx + 1) * 0.5f * static_cast<float>(pixelWidth()), (ny + 1) * 0.5f * static_cast<float>(pixelHeight()),
          depth};
}

Light* Light::main() {
  for (Light* l : g_lights)
    if (l->isActiveAndEnabled()) return l;
  return nullptr;
}
void Light::OnEnable() {
  if (std::find(g_lights.begin(), g_lights.end(), this) == g_lights.end()) g_lights.push_back(this);
}
void Light::OnDisable() { Erase(g_lights, this); }
Vec3 Light::direction() const { return transform()->forward(); }

Transform* VirtualCamera::follow() const { return _follow.get(); }
void VirtualCamera::setFollow(Transform* t) { _follow = Ref<Transform>(t); }
Transform* VirtualCamera::lookAt() const { return _lookAt.get(); }
void VirtualCamera::setLookAt(Transform* t) { _lookAt = Ref<Transform>(t); }
const std::vector<VirtualCamera*>& VirtualCamera::all() { return g_rigs; }

void VirtualCamera::OnEnable() {
  // Renumbered on each enable, so switching a rig off and on puts it ahead of others of equal
  // priority.
  activation_ = ++g_activation;
  if (std::find(g_rigs.begin(), g_rigs.end(), this) == g_rigs.end()) g_rigs.push_back(this);
}
void VirtualCamera::OnDisable() { Erase(g_rigs, this); }

VirtualCamera* VirtualCamera::live() {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* r : g_rigs) {
    if (!r->isActiveAndEnabled()) continue;
    if (!best || r->_priority > best->_priority ||
        (r->_priority == best->_priority && r->activation_ > best->activation_))
      best = r;
  }
  return best;
}

Vec3 VirtualCamera::DesiredPosition() const {
  if (Transform* f = follow()) return f->position() + _offset;
  return transform()->position();
}

Quat VirtualCamera::DesiredRotation(const Vec3& from) const {
  if (Transform* l = lookAt()) {
    const Vec3 d = l->position() - from;
    // A target practically at the viewpoint gives no direction to look along; the rig's own
    // rotation is used then.
    if (glm::length(d) > 1e-5f) return LookRotation(d, axis::up);
  }
  return transform()->rotation();
}

void CameraBrain::LateUpdate() {
  VirtualCamera* rig = VirtualCamera::live();
  if (!rig) return;
  Transform* t = transform();
  const Vec3 target = rig->DesiredPosition();
  const float dt = Time::deltaTime();
  // The first placement jumps, so the camera does not glide in from wherever it stood. Zero
  // damping must snap too, as the slerp below divides by it.
  const bool snap = !placed_ || rig->_damping <= 0;
  current_ = Ref<VirtualCamera>(rig);
  Vec3 pos = snap ? target : SmoothDamp(t->position(), target, velocity_, rig->_damping, dt);
  // Speed left from earlier smoothing would otherwise carry on after the jump.
  if (snap) velocity_ = Vec3(0);
  // Aimed from the smoothed position, so the target stays in line while the camera still trails
  // behind.
  Quat rot = rig->DesiredRotation(pos);
  // The exponential makes the turn independent of frame rate: with damping 0.25, one step of 0.25
  // s covers about 63% of the angle, and so do two steps of 0.125 s.
  if (!snap && dt > 0) rot = glm::slerp(t->rotation(), rot, 1.f - std::exp(-dt / rig->_damping));
  t->SetPositionAndRotation(pos, rot);
  // The rig's own object shows where it points, for rigs that others read.
  if (rig->follow()) rig->transform()->SetPositionAndRotation(target, rig->DesiredRotation(target));
  if (auto* cam = GetComponent<Camera>()) cam->setFieldOfView(rig->_fieldOfView);
  placed_ = true;
}

}  // namespace platform
