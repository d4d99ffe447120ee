#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/assets/registry.h"
#include "platform/core/math.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/runtime/component.h"
#include "platform/runtime/transform.h"

namespace game::guards {

// The guard's eyes and the cone drawn in front of it. A scan every 0.2 s lists the targets inside
// the cone with a clear line to their pivot; every frame, after all updates, a fan of horizontal
// rays clipped by obstacles is rebuilt into a flat mesh, so the drawn cone wraps round walls.
class FieldOfView : public platform::Component {
 public:
  static constexpr const char* colorParamName = "_BaseColor";
  static constexpr float kScanDelay = 0.2f;

  // One ray of the drawn fan.
  struct ViewCastInfo {
    bool hit = false;
    platform::Vec3 point{0, 0, 0};
    float dst = 0;
    float angle = 0;
    ViewCastInfo() = default;
    ViewCastInfo(bool _hit, platform::Vec3 _point, float _dst, float _angle)
        : hit(_hit), point(_point), dst(_dst), angle(_angle) {}
  };
  // The refined points either side of an edge; the zero vector means none was found.
  struct EdgeInfo {
    platform::Vec3 pointA{0, 0, 0};
    platform::Vec3 pointB{0, 0, 0};
    EdgeInfo() = default;
    EdgeInfo(platform::Vec3 _pointA, platform::Vec3 _pointB) : pointA(_pointA), pointB(_pointB) {}
  };

  static void Reflect(platform::TypeBuilder<FieldOfView>& b);

  FieldOfView() = default;
  FieldOfView(const FieldOfView& o);

  const std::vector<platform::Ref<platform::Transform>>& VisibleTargets() const { return _visibleTargets; }
  void Show();
  void Hide();
  platform::Vec3 DirFromAngle(float angleInDegrees, bool angleIsGlobal) const;

  void Start() override;
  void LateUpdate() override;
  // The opening angle stays within 0 to 360 degrees.
  void Validate() override;

  // Steps of the scan and of the drawing, public for tests and the benchmark.
  void FindVisibleTargets();
  void DrawFieldOfView();
  ViewCastInfo ViewCast(float globalAngle) const;
  EdgeInfo FindEdge(ViewCastInfo minViewCast, ViewCastInfo maxViewCast) const;
  // The outline of the last drawing, in world space (tests).
  const std::vector<platform::Vec3>& outline() const { return outline_; }
  platform::Mesh* viewMesh() const { return _viewMesh.get(); }
  const std::shared_ptr<platform::Mesh>& sharedViewMesh() const { return _viewMesh; }
  const platform::MaterialPropertyBlock& propertyBlock() const { return _propertyBlock; }

  platform::Ref<platform::MeshFilter> _viewMeshFilter;
  platform::Ref<platform::Renderer> _renderer;
  float _fadeTime = 0.25f;
  float ViewRadius = 4;
  float ViewAngle = 30;
  int32_t _targetMask = 0;
  int32_t _obstacleMask = 0;
  float _meshResolution = 1;
  int32_t _edgeResolveIterations = 4;
  float _edgeDstThreshold = 0.5f;
  bool IsHided = false;

 private:
  platform::Routine FindTargetsWithDelay(float delay);
  float OwnYaw() const;

  // Handles: a target destroyed between two scans reads as missing, never as freed memory.
  std::vector<platform::Ref<platform::Transform>> _visibleTargets;
  std::shared_ptr<platform::Mesh> _viewMesh;
  platform::Color _startColor;
  platform::MaterialPropertyBlock _propertyBlock;
  std::vector<platform::Vec3> outline_;
};

}  // namespace game::guards
