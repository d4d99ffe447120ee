/*
 * Turns a rope's particles into a capped tube mesh, plus a flat strip used for its shadow.
 * BuildMesh reads points, radii and colours from the Rope on the same object, smooths them into
 * sections_ and sweeps a ring around each section. LateUpdate merely marks the tube stale, so the
 * work waits until mesh(), Publish or ShadowRibbon asks for it. stale_ and published_ together
 * decide whether a request rebuilds, hands over or does neither.
 */
#include "platform/rope/mesh_renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/rope/rope.h"
#include "platform/runtime/scene_object.h"

namespace platform {

namespace detail {
void RopePoints(const Rope& rope, std::vector<Vec3>& points, std::vector<float>& radii, std::vector<Color>& colors);
}

void BuildTubeMesh(const std::vector<RopeSection>& sections, int sides, float thicknessScale, TubeMesh& out) {
  out.Clear();
  // Clearing comes first, so a reused buffer ends up empty rather than holding the previous tube
  // when there are too few sections to span.
  if (sections.size() < 2) return;
  sides = std::max(3, sides);
  const uint32_t ring = static_cast<uint32_t>(sides);
  const float step = 2.f * std::numbers::pi_v<float> / static_cast<float>(sides);
  for (const RopeSection& s : sections) {
    const float r = s.thickness * thicknessScale;
    for (int k = 0; k < sides; ++k) {
      const float a = step * static_cast<float>(k);
      const Vec3 dir = s.normal * std::cos(a) + s.binormal * std::sin(a);
      out.vertices.push_back(s.position + dir * r);
      out.normals.push_back(dir);
      out.colors.push_back(s.color);
    }
  }
  const uint32_t rings = static_cast<uint32_t>(sections.size());
  for (uint32_t i = 0; i + 1 < rings; ++i) {
    for (uint32_t k = 0; k < ring; ++k) {
      // Vertex k of ring i sits at i * ring + k, and the modulo joins the last side back to the
      // first. With 4 sides, i = 1 and k = 3 give a = 7, b = 4, c = 11, d = 8.
      const uint32_t a = i * ring + k, b = i * ring + (k + 1) % ring;
      const uint32_t c = a + ring, d = b + ring;
      // Outward-facing: the ring turns from normal to binormal, the tube runs along the tangent.
      out.indices.insert(out.indices.end(), {a, b, c, b, d, c});
    }
  }
  // Caps: a centre vertex facing along the tube at each end.
  auto cap = [&](const RopeSection& s, uint32_t first, bool start) {
    const uint32_t centre = static_cast<uint32_t>(out.vertices.size());
    const Vec3 n = start ? -s.tangent : s.tangent;
    out.vertices.push_back(s.position);
    out.normals.push_back(n);
    out.colors.push_back(s.color);
    // The fan reuses the ring's vertices, which keep their radial normals. The two ends wind in
    // opposite orders because they face opposite ways.
    for (uint32_t k = 0; k < ring; ++k) {
      const uint32_t a = first + k, b = first + (k + 1) % ring;
      if (start)
        out.indices.insert(out.indices.end(), {centre, b, a});
      else
        out.indices.insert(out.indices.end(), {centre, a, b});
    }
  };
  cap(sections.front(), 0, true);
  cap(sections.back(), (rings - 1) * ring, false);
}

void BuildShadowRibbon(const std::vector<RopeSection>& sections, const Vec3& towardsLight, float thicknessScale,
                       TubeMesh& out) {
  out.Clear();
  const float l = glm::length(towardsLight);
  // Written as !(l > 0) so that a NaN length is turned away along with zero before the division.
  if (sections.size() < 2 || !(l > 0)) return;
  const Vec3 up = towardsLight / l;
  for (const RopeSection& s : sections) {
    // The tube's outline seen along the light: where its surface turns from towards the light to away.
    Vec3 across = glm::cross(s.tangent, up);
    const float a = glm::length(across);
    // With unit vectors, a is the sine of the angle between tube and light. Near zero its
    // direction would be mostly rounding noise, so the binormal takes over.
    across = a > 1e-4f ? across / a : s.binormal;
    const Vec3 half = across * (s.thickness * thicknessScale);
    out.vertices.insert(out.vertices.end(), {s.position - half, s.position + half});
    out.normals.insert(out.normals.end(), {up, up});
    out.colors.insert(out.colors.end(), {s.color, s.color});
  }
  for (uint32_t i = 0; i + 1 < static_cast<uint32_t>(sections.size()); ++i) {
    const uint32_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
    // Counter-clockwise seen from the light: `across` runs from a to b, the tube from a to c,
    // and across x tangent points at the light.
    out.indices.insert(out.indices.end(), {a, b, c, b, d, c});
  }
}

const TubeMesh& RopeMeshRenderer::ShadowRibbon(const Vec3& towardsLight) {
  // Brings sections_ up to date first, since the strip is built from them and not from mesh_.
  mesh();
  BuildShadowRibbon(sections_, towardsLight, thicknessScale, ribbon_);
  return ribbon_;
}

const TubeMesh& RopeMeshRenderer::BuildMesh() {
  mesh_.Clear();
  Rope* rope = GetComponent<Rope>();
  if (!rope) return mesh_;
  std::vector<Vec3> pts;
  std::vector<float> radii;
  std::vector<Color> colors;
  detail::RopePoints(*rope, pts, radii, colors);
  SmoothSections(pts, radii, colors, subdivisions, sections_);
  BuildTubeMesh(sections_, sides, thicknessScale, mesh_);
  stale_ = false;
  published_ = false;
  return mesh_;
}

const TubeMesh& RopeMeshRenderer::mesh() {
  if (stale_ && enabled()) BuildMesh();
  return mesh_;
}

namespace {
RopeMeshRenderer::MeshSink& Sink() {
  static RopeMeshRenderer::MeshSink sink;
  return sink;
}
}  // namespace

void RopeMeshRenderer::SetMeshSink(MeshSink sink) { Sink() = std::move(sink); }

void RopeMeshRenderer::Publish() {
  // Must come before the published_ test, because a rebuild in here is what resets that flag.
  mesh();
  if (published_ || !enabled()) return;
  published_ = true;
  if (Sink()) Sink()(*this, mesh_);
}

void RopeMeshRenderer::OnEnable() { stale_ = true; }

// The particles have moved for this frame; the tube waits until someone draws it.
void RopeMeshRenderer::LateUpdate() { stale_ = true; }

// The sink gets the emptied mesh directly from here, since Publish does nothing for a disabled
// renderer. The two flags then leave nothing pending until the tube is marked stale again.
void RopeMeshRenderer::OnDisable() {
  mesh_.Clear();
  stale_ = false;
  published_ = true;
  if (Sink()) Sink()(*this, mesh_);
}

void RopeMeshRenderer::Reflect(TypeBuilder<RopeMeshRenderer>& b) {
  b.field("sides", &RopeMeshRenderer::sides)
      .field("subdivisions", &RopeMeshRenderer::subdivisions)
      .field("thicknessScale", &RopeMeshRenderer::thicknessScale);
}

}  // namespace platform
