#pragma once
#include <cstdint>

#include "platform/core/math.h"
#include "platform/render/camera.h"

namespace engine::physic {

// Which way the probe plane faces: Vertical faces the world's forward axis, Horizontal its up.
enum class NormalAxis : int32_t { Vertical = 0, Horizontal = 1 };

// Where the pointer meets an infinite plane: the ground at a height, or a wall at a depth.
// Needs no colliders, so a dragged object can follow the pointer over empty space.
class CrossRay {
 public:
  // Throws ArgumentNullException without a camera. The plane is built here once:
  // Horizontal is y = offset, Vertical is z = -offset; any other axis gives no plane.
  explicit CrossRay(const platform::Camera* camera, NormalAxis normalAxis = NormalAxis::Horizontal,
                    float offset = 0);

  bool isReached() const { return isReached_; }
  void setIsReached(bool v) { isReached_ = v; }
  // The last hit; kept when a probe misses.
  const platform::Vec3& point() const { return point_; }
  void setPoint(const platform::Vec3& p) { point_ = p; }
  // Changing these later does not move the plane.
  float offset() const { return offset_; }
  void setOffset(float v) { offset_ = v; }
  NormalAxis normalAxis() const { return normalAxis_; }
  void setNormalAxis(NormalAxis v) { normalAxis_ = v; }

  // Probes at the pointer / at a screen point (pixels, origin bottom-left).
  void ThrowRaycast();
  void ThrowRaycast(const platform::Vec3& castPosition);

  // The outline of a 40 x 40 square of the plane in yellow, as world-space debug lines.
  void OnDrawGizmosSelected() const;

 private:
  struct Plane {
    platform::Vec3 normal{0, 1, 0};
    float distance = 0;  // the plane holds every p with dot(normal, p) + distance = 0
  };

  bool isReached_ = false;
  platform::Vec3 point_{0, 0, 0};
  float offset_ = 0;
  NormalAxis normalAxis_ = NormalAxis::Horizontal;
  platform::Ref<const platform::Camera> _camera;
  bool hasPlane_ = false;
  Plane _plane;
};

}  // namespace engine::physic

PLATFORM_ENUM_NAMES(engine::physic::NormalAxis, {"Vertical", engine::physic::NormalAxis::Vertical},
                    {"Horizontal", engine::physic::NormalAxis::Horizontal})
