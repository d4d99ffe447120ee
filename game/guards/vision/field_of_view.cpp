/*
 * Decides what a guard can see and draws the area it watches. Two independent paths share the
 * radius, the opening angle and the obstacle mask: a routine begun in Start tests target
 * colliders, and LateUpdate casts a fan of rays and turns their end points into a mesh. Neither
 * reads the other's result. Show and Hide fade the drawn colour and leave both paths running.
 */
#include "game/guards/vision/field_of_view.h"

#include <algorithm>
#include <cmath>

#include "game/flow/coroutine_template.h"
#include "platform/physics/physics.h"

namespace game::guards {

using platform::Color;
using platform::Physics;
using platform::RaycastHit;
using platform::Vec3;

namespace {
constexpr float kDegToRad = 0.017453292f;
// Obstacles are solid scenery; trigger volumes (areas, sensors) neither block sight nor clip the cone.
constexpr auto kObstacleQuery = platform::TriggerQuery::Ignore;
}  // namespace

// Lists the settings and references; the target list, the mesh, the property block and IsHided are
// runtime state and stay out.
void FieldOfView::Reflect(platform::TypeBuilder<FieldOfView>& b) {
  b.field("_viewMeshFilter", &FieldOfView::_viewMeshFilter)
      .field("_renderer", &FieldOfView::_renderer)
      .field("_fadeTime", &FieldOfView::_fadeTime)
      .field("ViewRadius", &FieldOfView::ViewRadius)
      .field("ViewAngle", &FieldOfView::ViewAngle)
      .field("_targetMask", &FieldOfView::_targetMask)
      .field("_obstacleMask", &FieldOfView::_obstacleMask)
      .field("_meshResolution", &FieldOfView::_meshResolution)
      .field("_edgeResolveIterations", &FieldOfView::_edgeResolveIterations)
      .field("_edgeDstThreshold", &FieldOfView::_edgeDstThreshold);
}

// A copy starts with an empty list and makes its own mesh at start.
FieldOfView::FieldOfView(const FieldOfView& o)
    : Component(o),
      _viewMeshFilter(o._viewMeshFilter),
      _renderer(o._renderer),
      _fadeTime(o._fadeTime),
      ViewRadius(o.ViewRadius),
      ViewAngle(o.ViewAngle),
      _targetMask(o._targetMask),
      _obstacleMask(o._obstacleMask),
      _meshResolution(o._meshResolution),
      _edgeResolveIterations(o._edgeResolveIterations),
      _edgeDstThreshold(o._edgeDstThreshold) {}

void FieldOfView::Start() {
  _viewMesh = std::make_shared<platform::Mesh>("View Mesh");
  if (_viewMeshFilter) _viewMeshFilter->setMesh(_viewMesh);
  if (_renderer) {
    _renderer->GetPropertyBlock(_propertyBlock);
    // Kept as the colour that Show fades back to.
    _startColor = _renderer->sharedMaterial()->GetColor(colorParamName);
  }
  StartRoutine(FindTargetsWithDelay(kScanDelay));
}

void FieldOfView::LateUpdate() { DrawFieldOfView(); }

void FieldOfView::Validate() { ViewAngle = std::clamp(ViewAngle, 0.f, 360.f); }

platform::Routine FieldOfView::FindTargetsWithDelay(float delay) {
  for (;;) {
    // The wait comes before the scan, so the list stays empty for the first delay after Start.
    co_await platform::Seconds(delay);
    FindVisibleTargets();
  }
}

float FieldOfView::OwnYaw() const { return transform()->eulerAngles().y; }

// Angles run from +z toward +x: 0 gives (0, 0, 1) and 90 gives (1, 0, 0), hence the sine on x.
// With y at 0 the fan stays level even if the guard tilts.
Vec3 FieldOfView::DirFromAngle(float angleInDegrees, bool angleIsGlobal) const {
  if (!angleIsGlobal) angleInDegrees += OwnYaw();
  const float a = angleInDegrees * kDegToRad;
  return {std::sin(a), 0, std::cos(a)};
}

void FieldOfView::FindVisibleTargets() {
  _visibleTargets.clear();
  const Vec3 origin = transform()->position();
  const Vec3 forward = transform()->forward();
  // The sphere is tested against colliders but the rest works on pivots, so a large target can be
  // listed with its pivot beyond ViewRadius. Each returned collider adds its own entry, so a
  // transform with two of them can appear twice.
  for (platform::Collider* c : Physics::OverlapSphere(origin, ViewRadius, _targetMask)) {
    platform::Transform* target = c->transform();
    const Vec3 toTarget = target->position() - origin;
    const float dstToTarget = glm::length(toTarget);
    // A target exactly at the pivot has no direction; it cannot be in front.
    if (dstToTarget <= 0) continue;
    const Vec3 dirToTarget = toTarget / dstToTarget;
    // ViewAngle is the full opening: 30 accepts less than 15 degrees to either side. The angle is
    // measured in three dimensions, so a height difference counts too.
    if (platform::Angle(forward, dirToTarget) < ViewAngle * 0.5f) {
      // The ray ends at the target's pivot, so a wall behind the target does not hide it.
      if (!Physics::Raycast(origin, dirToTarget, dstToTarget, _obstacleMask, kObstacleQuery))
        _visibleTargets.emplace_back(target);
    }
  }
}

FieldOfView::ViewCastInfo FieldOfView::ViewCast(float globalAngle) const {
  const Vec3 dir = DirFromAngle(globalAngle, true);
  const Vec3 origin = transform()->position();
  RaycastHit hit;
  if (Physics::Raycast(origin, dir, hit, ViewRadius, _obstacleMask, kObstacleQuery))
    return {true, hit.point, hit.distance, globalAngle};
  // A miss still yields a point, at full radius, so each ray adds to the outline and distances
  // stay comparable.
  return {false, origin + dir * ViewRadius, ViewRadius, globalAngle};
}

// Bisects the gap between two rays that disagree. A middle ray that matches the min ray moves the
// min side, any other moves the max side; four passes shrink a 1 degree gap to 1/16 degree. A side
// that never moved returns the zero vector, and the caller skips it because the original ray
// already supplies that point.
FieldOfView::EdgeInfo FieldOfView::FindEdge(ViewCastInfo minViewCast, ViewCastInfo maxViewCast) const {
  float minAngle = minViewCast.angle;
  float maxAngle = maxViewCast.angle;
  Vec3 minPoint(0), maxPoint(0);
  for (int i = 0; i < _edgeResolveIterations; ++i) {
    const float angle = (minAngle + maxAngle) * 0.5f;
    const ViewCastInfo newViewCast = ViewCast(angle);
    const bool edgeDstThresholdExceeded = std::abs(minViewCast.dst - newViewCast.dst) > _edgeDstThreshold;
    if (newViewCast.hit == minViewCast.hit && !edgeDstThresholdExceeded) {
      minAngle = angle;
      minPoint = newViewCast.point;
    } else {
      maxAngle = angle;
      maxPoint = newViewCast.point;
    }
  }
  return {minPoint, maxPoint};
}

void FieldOfView::DrawFieldOfView() {
  // Halves round to the even neighbour.
  const int stepCount = static_cast<int>(std::nearbyint(ViewAngle * _meshResolution));
  // A product that rounds to zero would spread one ray over a non-finite angle; it stays at the edge.
  const float stepAngleSize = stepCount != 0 ? ViewAngle / static_cast<float>(stepCount) : 0.f;
  outline_.clear();
  ViewCastInfo oldViewCast;
  // Both ends are included: 30 degrees at resolution 1 gives 30 steps and 31 rays, from yaw - 15
  // to yaw + 15.
  for (int i = 0; i <= stepCount; ++i) {
    const float angle = OwnYaw() - ViewAngle * 0.5f + stepAngleSize * static_cast<float>(i);
    const ViewCastInfo newViewCast = ViewCast(angle);
    if (i > 0) {
      const bool edgeDstThresholdExceeded = std::abs(oldViewCast.dst - newViewCast.dst) > _edgeDstThreshold;
      // An edge lies between a hit and a miss, or between two hits on surfaces at different
      // depths: 1.0 and 2.5 differ by more than a threshold of 0.5. Its points go in before the
      // new ray's point, which keeps the outline in angle order for the triangles below.
      if (oldViewCast.hit != newViewCast.hit || (oldViewCast.hit && newViewCast.hit && edgeDstThresholdExceeded)) {
        const EdgeInfo edge = FindEdge(oldViewCast, newViewCast);
        if (edge.pointA != Vec3(0)) outline_.push_back(edge.pointA);
        if (edge.pointB != Vec3(0)) outline_.push_back(edge.pointB);
      }
    }
    outline_.push_back(newViewCast.point);
    oldViewCast = newViewCast;
  }

  const size_t n = outline_.size();
  std::vector<Vec3> vertices(n + 1);
  // Triangles fan out from vertex 0, the guard's pivot: 4 outline points give 5 vertices and 3
  // triangles, starting with 0, 1, 2. The test keeps the unsigned n - 1 from wrapping when the
  // outline is empty.
  std::vector<uint32_t> triangles(n > 1 ? 3 * (n - 1) : 0);
  vertices[0] = Vec3(0);
  const platform::Transform* t = transform();
  for (size_t k = 0; k < n; ++k) {
    vertices[k + 1] = t->InverseTransformPoint(outline_[k]);
    if (k + 1 < n) {
      triangles[k * 3] = 0;
      triangles[k * 3 + 1] = static_cast<uint32_t>(k + 1);
      triangles[k * 3 + 2] = static_cast<uint32_t>(k + 2);
    }
  }
  // The mesh exists from Start on; a drawing before that fills just the outline.
  if (!_viewMesh) return;
  // The vertex count varies as edge points come and go, so old triangles are dropped before they
  // could index past a shorter list.
  _viewMesh->Clear();
  _viewMesh->setVertices(std::move(vertices));
  _viewMesh->setTriangles(std::move(triangles));
  _viewMesh->RecalculateNormals();
}

void FieldOfView::Hide() {
  IsHided = true;
  if (!_renderer) return;
  const Color from = _renderer->sharedMaterial()->GetColor(colorParamName);
  // Fades alpha alone. The colours go through the property block, which leaves the shared material
  // unchanged.
  const Color to(from.r, from.g, from.b, 0);
  CoroutineTemplate::LerpCoroutine(this, _fadeTime, from, to, [this](Color c) {
    _propertyBlock.SetColor(colorParamName, c);
    // Checked again because the fade outlasts this call and the renderer may be gone by then.
    if (_renderer) _renderer->SetPropertyBlock(_propertyBlock);
  });
}

void FieldOfView::Show() {
  IsHided = false;
  if (!_renderer) return;
  // Starts from the colour in the block, where Hide's fade writes its values, not from the
  // material's.
  const Color from = _propertyBlock.GetColor(colorParamName);
  CoroutineTemplate::LerpCoroutine(this, _fadeTime, from, _startColor, [this](Color c) {
    _propertyBlock.SetColor(colorParamName, c);
    if (_renderer) _renderer->SetPropertyBlock(_propertyBlock);
  });
}

}  // namespace game::guards
