/*
 * Intersects a camera ray with an infinite plane by arithmetic alone, without physics. The
 * constructor fixes the plane as a normal and a distance. Each ThrowRaycast first clears the
 * reached flag and sets it again only for a hit in front of the camera, so the flag tells whether
 * the stored point belongs to the latest probe.
 */
#include "game/physic/cross_ray.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "game/physic/raycast_hits.h"
#include "platform/render/debug_draw.h"

namespace engine::physic {

namespace {
const platform::Vec3 kUp{0, 1, 0};
const platform::Vec3 kForward{0, 0, 1};
}  // namespace

CrossRay::CrossRay(const platform::Camera* camera, NormalAxis normalAxis, float offset) {
  if (!camera) throw platform::ArgumentNullException();
  _camera = camera;
  normalAxis_ = normalAxis;
  offset_ = offset;
  auto through = [this](const platform::Vec3& normal, const platform::Vec3& point) {
    _plane.normal = normal;
    // Solves dot(normal, p) + distance = 0 for the given point: a horizontal plane at offset 2
    // gets distance -2.
    _plane.distance = -glm::dot(normal, point);
    hasPlane_ = true;
  };
  switch (normalAxis) {
    case NormalAxis::Horizontal: through(kUp, kUp * offset); break;
    case NormalAxis::Vertical: through(kForward, -kForward * offset); break;
    default: break;
  }
}

void CrossRay::ThrowRaycast() { ThrowRaycast(RaycastHits::PointerPosition()); }

void CrossRay::ThrowRaycast(const platform::Vec3& castPosition) {
  isReached_ = false;
  const platform::Ray ray = _camera->ScreenPointToRay(castPosition);
  if (!hasPlane_) return;
  const float along = glm::dot(_plane.normal, ray.direction);
  // Parallel: the ray never meets the plane.
  if (std::abs(along) < 1e-6f) return;
  // For the plane y = 2, an origin at height 10 and a direction whose y is -0.5, this gives -(10 -
  // 2) / -0.5 = 16, and the hit lands at 10 - 8 = 2.
  const float enter = -(glm::dot(_plane.normal, ray.origin) + _plane.distance) / along;
  // Only in front of the camera.
  if (enter <= 0) return;
  isReached_ = true;
  point_ = ray.GetPoint(enter);
}

void CrossRay::OnDrawGizmosSelected() const {
  platform::Vec3 corners[4];
  if (normalAxis_ == NormalAxis::Horizontal) {
    corners[0] = {-20, offset_, -20};
    corners[1] = {20, offset_, -20};
    corners[2] = {20, offset_, 20};
    corners[3] = {-20, offset_, 20};
  } else if (normalAxis_ == NormalAxis::Vertical) {
    corners[0] = {-20, -20, -offset_};
    corners[1] = {20, -20, -offset_};
    corners[2] = {20, 20, -offset_};
    corners[3] = {-20, 20, -offset_};
  } else {
    return;
  }
  const glm::vec4 yellow{1.f, 0.92f, 0.016f, 1.f};
  // The modulo joins the last corner back to the first, closing the square.
  for (int i = 0; i < 4; ++i) platform::DebugDraw::Line(corners[i], corners[(i + 1) % 4], yellow);
}

}  // namespace engine::physic
