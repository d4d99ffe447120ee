/*
 * Turns a rope's particles into a smooth curve of oriented sections. The component reads the
 * particles from the solver's arrays, CurveSections evaluates positions and tangents in order, and
 * its caller adds the normal, binormal and running length, building each frame on the one before.
 * SmoothSections stores the whole curve for SectionAt to search, while SmoothEndSection carries
 * just the last few sections through the same steps. The two loops have to stay in step, or the
 * end section stops matching the stored curve.
 */
#include "platform/rope/smoother.h"

#include <algorithm>
#include <cmath>

#include "platform/rope/rope.h"
#include "platform/rope/solver.h"
#include "platform/runtime/scene_object.h"

namespace platform {

namespace {
Vec3 AnyPerpendicular(const Vec3& t) {
  // Prefer world up, so a level rope's normal points up.
  Vec3 n = axis::up - t * glm::dot(axis::up, t);
  // With t equal to up, n is up - up * 1 = 0 and normalizing it would give NaN, so a vertical
  // tangent starts from right instead.
  if (glm::length(n) < 1e-4f) n = axis::right - t * glm::dot(axis::right, t);
  return glm::normalize(n);
}

// Radii and colours may be shorter than the points: a missing entry reads as zero thickness or
// white.
float RadiusAt(const std::vector<float>& radii, size_t i) { return i < radii.size() ? radii[i] : 0.f; }
Color ColorAt(const std::vector<Color>& colors, size_t i) { return i < colors.size() ? colors[i] : Color::white(); }

// The one section of a rope of one particle.
RopeSection LoneSection(const std::vector<Vec3>& points, const std::vector<float>& radii,
                        const std::vector<Color>& colors) {
  RopeSection s;
  s.position = points[0];
  s.thickness = RadiusAt(radii, 0);
  s.color = ColorAt(colors, 0);
  // The frame keeps RopeSection's defaults, since a single point gives no direction.
  s.mu = 0;
  return s;
}

// The Catmull-Rom sections through two or more points, `subdivisions` per segment and the end one,
// with position, tangent, thickness and colour; `visit` sees them in order and gives each its frame
// and length along the curve.
template <class Visit>
void CurveSections(const std::vector<Vec3>& points, const std::vector<float>& radii, const std::vector<Color>& colors,
                   int subdivisions, Visit&& visit) {
  const size_t n = points.size();
  // At least one piece per segment, which also keeps the division by sub below from being by zero.
  const int sub = std::max(1, subdivisions);
  auto at = [&](long i) {
    // Mirrored end points keep the curve's end tangents along the end segments.
    if (i < 0) return 2.f * points[0] - points[1];
    if (i >= static_cast<long>(n)) return 2.f * points[n - 1] - points[n - 2];
    return points[static_cast<size_t>(i)];
  };
  bool first = true;
  Vec3 lastTangent = axis::forward;
  for (size_t i = 0; i + 1 < n; ++i) {
    const Vec3 p0 = at(static_cast<long>(i) - 1), p1 = at(static_cast<long>(i)), p2 = at(static_cast<long>(i) + 1),
               p3 = at(static_cast<long>(i) + 2);
    // A segment leaves out t = 1, which is the next one's t = 0, so only the last segment adds it.
    // Three points with 4 subdivisions give 4 + 5 = 9 sections, the (3 - 1) * 4 + 1 that
    // SmoothSections reserves.
    const int count = (i + 2 == n) ? sub + 1 : sub;
    for (int k = 0; k < count; ++k) {
      const float t = static_cast<float>(k) / static_cast<float>(sub);
      const float t2 = t * t, t3 = t2 * t;
      RopeSection s;
      // At t = 0 this reduces to p1 and at t = 1 to p2, so the curve passes through the particles
      // themselves.
      s.position = 0.5f * (2.f * p1 + (-p0 + p2) * t + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * t2 +
                           (-p0 + 3.f * p1 - 3.f * p2 + p3) * t3);
      Vec3 d = 0.5f * ((-p0 + p2) + 2.f * (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * t +
                       3.f * (-p0 + 3.f * p1 - 3.f * p2 + p3) * t2);
      // The derivative can vanish, for example at t = 0 when p0 and p2 coincide; the chord stands
      // in. If p1 and p2 coincide too, the last tangent is reused, or forward at the start.
      if (glm::length(d) < 1e-7f) d = p2 - p1;
      s.tangent = glm::length(d) > 1e-7f ? glm::normalize(d) : (first ? axis::forward : lastTangent);
      s.thickness = RadiusAt(radii, i) + (RadiusAt(radii, i + 1) - RadiusAt(radii, i)) * t;
      s.color = Color::Lerp(ColorAt(colors, i), ColorAt(colors, i + 1), t);
      lastTangent = s.tangent;
      first = false;
      visit(s);
    }
  }
}
}  // namespace

void SmoothSections(const std::vector<Vec3>& points, const std::vector<float>& radii, const std::vector<Color>& colors,
                    int subdivisions, std::vector<RopeSection>& out) {
  out.clear();
  const size_t n = points.size();
  if (n == 0) return;
  if (n == 1) {
    out.push_back(LoneSection(points, radii, colors));
    return;
  }
  out.reserve((n - 1) * static_cast<size_t>(std::max(1, subdivisions)) + 1);
  CurveSections(points, radii, colors, subdivisions, [&](const RopeSection& s) { out.push_back(s); });
  // Arc lengths and frames carried along without twist.
  float total = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    if (i > 0) total += glm::length(out[i].position - out[i - 1].position);
    // Holds a plain length until the last loop divides by the total.
    out[i].mu = total;
    if (i == 0) {
      out[i].normal = AnyPerpendicular(out[i].tangent);
    } else {
      // The previous normal less its part along the new tangent turns no more than the bend
      // demands. If the tangent has swung onto that normal, nothing is left and a new
      // perpendicular is picked.
      Vec3 nrm = out[i - 1].normal - out[i].tangent * glm::dot(out[i - 1].normal, out[i].tangent);
      out[i].normal = glm::length(nrm) > 1e-5f ? glm::normalize(nrm) : AnyPerpendicular(out[i].tangent);
    }
    out[i].binormal = glm::cross(out[i].tangent, out[i].normal);
  }
  for (auto& s : out) s.mu = total > 0 ? s.mu / total : 0.f;
}

RopeSection SectionAt(const std::vector<RopeSection>& sections, float mu) {
  if (sections.empty()) return RopeSection{};
  mu = std::clamp(mu, 0.f, 1.f);
  // Needs mu in ascending order. For mu 0.4 among 0, 0.25, 0.5 and 1, b is the section at 0.5, a
  // the one at 0.25, and t = 0.15 / 0.25 = 0.6.
  auto it = std::lower_bound(sections.begin(), sections.end(), mu,
                             [](const RopeSection& s, float m) { return s.mu < m; });
  if (it == sections.begin()) return sections.front();
  // Reached when all sections lie below mu, as on a curve of no length, where they are all 0.
  if (it == sections.end()) return sections.back();
  const RopeSection& b = *it;
  const RopeSection& a = *(it - 1);
  const float span = b.mu - a.mu;
  const float t = span > 0 ? (mu - a.mu) / span : 0.f;
  RopeSection s;
  s.position = a.position + (b.position - a.position) * t;
  Vec3 tan = a.tangent + (b.tangent - a.tangent) * t;
  s.tangent = glm::length(tan) > 1e-7f ? glm::normalize(tan) : b.tangent;
  Vec3 nrm = a.normal + (b.normal - a.normal) * t;
  // Two blended normals need not be perpendicular to the blended tangent, so the part along it is
  // taken out again.
  nrm -= s.tangent * glm::dot(nrm, s.tangent);
  s.normal = glm::length(nrm) > 1e-7f ? glm::normalize(nrm) : AnyPerpendicular(s.tangent);
  s.binormal = glm::cross(s.tangent, s.normal);
  s.thickness = a.thickness + (b.thickness - a.thickness) * t;
  s.color = Color::Lerp(a.color, b.color, t);
  s.mu = mu;
  return s;
}

RopeSection SmoothEndSection(const std::vector<Vec3>& points, const std::vector<float>& radii,
                             const std::vector<Color>& colors, int subdivisions) {
  // The sections of SmoothSections one at a time, with the same arithmetic in the same order. The
  // end lies between the first section whose length along the curve is the whole length and the one
  // before it (the lengths after it add nothing), or at the last section of a curve of no length.
  const size_t n = points.size();
  if (n == 0) return RopeSection{};
  if (n == 1) return LoneSection(points, radii, colors);
  RopeSection prev, before, after;
  float total = 0, beforeLength = 0;
  bool any = false, grew = false;
  CurveSections(points, radii, colors, subdivisions, [&](RopeSection s) {
    const float was = total;
    if (any) total += glm::length(s.position - prev.position);
    s.mu = total;
    if (!any) {
      s.normal = AnyPerpendicular(s.tangent);
    } else {
      Vec3 nrm = prev.normal - s.tangent * glm::dot(prev.normal, s.tangent);
      s.normal = glm::length(nrm) > 1e-5f ? glm::normalize(nrm) : AnyPerpendicular(s.tangent);
    }
    s.binormal = glm::cross(s.tangent, s.normal);
    // Compares the rounded sums: a step too small to change total is passed over, just as
    // lower_bound stops at the first section of the full length.
    if (any && total != was) {
      before = prev;
      beforeLength = was;
      after = s;
      grew = true;
    }
    prev = s;
    any = true;
  });
  if (!(total > 0) || !grew) {
    prev.mu = total > 0 ? prev.mu / total : 0.f;
    return SectionAt({prev}, 1);
  }
  // after.mu equals total here, so it becomes 1 and before.mu stays below it; SectionAt then
  // blends the same pair it would find in the full list.
  before.mu = beforeLength / total;
  after.mu = after.mu / total;
  return SectionAt({before, after}, 1);
}

namespace detail {
// The rope's particles in order, in the rope object's local frame.
void RopePoints(const Rope& rope, std::vector<Vec3>& points, std::vector<float>& radii, std::vector<Color>& colors) {
  points.clear();
  radii.clear();
  colors.clear();
  RopeSolver* s = rope.solver();
  if (!s || !rope.isLoaded()) return;
  // Applied right to left: solver local to world, then world to rope local.
  const Mat4 solverToRope = rope.transform()->worldToLocalMatrix() * s->transform()->localToWorldMatrix();
  for (int idx : rope.ParticlesInOrder()) {
    const size_t i = static_cast<size_t>(idx);
    points.push_back(Vec3(solverToRope * Vec4(Vec3(s->positions()[i]), 1)));
    radii.push_back(s->principalRadii()[i].x);
    colors.push_back(s->colors()[i]);
  }
}
}  // namespace detail

void RopePathSmoother::Rebuild() {
  // Cleared before the rope is looked up, so an object without one is left with no sections rather
  // than old ones.
  sections_.clear();
  Rope* rope = GetComponent<Rope>();
  if (!rope) return;
  std::vector<Vec3> pts;
  std::vector<float> radii;
  std::vector<Color> colors;
  detail::RopePoints(*rope, pts, radii, colors);
  SmoothSections(pts, radii, colors, subdivisions, sections_);
}

RopeSection RopePathSmoother::GetSectionAt(float mu) {
  // Replaces the stored sections on every call; for several positions, one Rebuild and SectionAt
  // on sections() does the work once.
  Rebuild();
  return SectionAt(sections_, mu);
}

RopeSection RopePathSmoother::GetEndSection() {
  Rope* rope = GetComponent<Rope>();
  if (!rope) return RopeSection{};
  detail::RopePoints(*rope, points_, radii_, colors_);
  return SmoothEndSection(points_, radii_, colors_, subdivisions);
}

void RopePathSmoother::Reflect(TypeBuilder<RopePathSmoother>& b) {
  b.field("subdivisions", &RopePathSmoother::subdivisions);
}

}  // namespace platform
