/*
 * Turns a path of control points into parallel particle arrays, rest lengths and one group per
 * control point. Begin checks the input and empties the results, GenerateSpan runs once per span
 * in rising order, and Finish adds the spare particles and marks the result ready. The order
 * matters because each span starts from the particle that ended the one before. Generate spreads
 * these steps over frames, while GenerateImmediate runs them in one call.
 */
#include "platform/rope/blueprint.h"

#include <algorithm>
#include <cmath>

#include "platform/core/exceptions.h"

namespace platform {

void RopeControlPoint::Reflect(TypeBuilder<RopeControlPoint>& b) {
  b.field("name", &RopeControlPoint::name)
      .field("position", &RopeControlPoint::position)
      .field("inTangent", &RopeControlPoint::inTangent)
      .field("outTangent", &RopeControlPoint::outTangent)
      .field("normal", &RopeControlPoint::normal)
      .field("mass", &RopeControlPoint::mass)
      .field("rotationalMass", &RopeControlPoint::rotationalMass)
      .field("thickness", &RopeControlPoint::thickness)
      .field("color", &RopeControlPoint::color)
      .field("filter", &RopeControlPoint::filter);
}

void RopePath::AddControlPoint(const Vec3& position, const Vec3& inTangent, const Vec3& outTangent,
                               const Vec3& normal, float mass, float rotationalMass, float thickness, int32_t filter,
                               const Color& color, const std::string& name) {
  RopeControlPoint p;
  p.name = name;
  p.position = position;
  p.inTangent = inTangent;
  p.outTangent = outTangent;
  p.normal = normal;
  p.mass = mass;
  p.rotationalMass = rotationalMass;
  p.thickness = thickness;
  p.color = color;
  p.filter = filter;
  points_.push_back(std::move(p));
  changed_ = true;
}

void RopePath::Clear() {
  // Clearing an empty path is no change, so it raises no event.
  if (!points_.empty()) changed_ = true;
  points_.clear();
}

void RopePath::FlushEvents() {
  if (!changed_) return;
  // Reset before the call, so an edit made by a listener stays pending for the next flush.
  changed_ = false;
  OnPathChanged.Invoke();
}

Vec3 RopePath::Evaluate(int span, float t) const {
  const RopeControlPoint& a = points_.at(static_cast<size_t>(span));
  const RopeControlPoint& b = points_.at(static_cast<size_t>(span + 1));
  // Cubic Bezier through the tangent handles.
  const Vec3 p0 = a.position, p1 = a.position + a.outTangent, p2 = b.position + b.inTangent, p3 = b.position;
  // With zero tangents the curve is straight but not evenly paced: t = 0.25 covers only 0.15625 of
  // the way. GenerateSpan therefore places particles by arc length, not by t.
  const float u = 1 - t;
  return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

void RopePath::Reflect(TypeBuilder<RopePath>& b) { b.field("controlPoints", &RopePath::points_); }

const RopeParticleGroup* RopeBlueprint::FindGroup(const std::string& name) const {
  // With duplicate names the first group wins.
  for (auto& g : groups_)
    if (g.name == name) return &g;
  return nullptr;
}

float RopeBlueprint::restLength() const {
  float sum = 0;
  for (float r : restLengths_) sum += r;
  return sum;
}

void RopeBlueprint::Validate() const {
  if (path_.ControlPointCount() < 2)
    throw ArgumentException("A rope blueprint needs at least two control points, it has " +
                            std::to_string(path_.ControlPointCount()) + ".");
  // Written as a negation so that NaN fails too.
  if (!(resolution > 0) || !std::isfinite(resolution))
    throw ArgumentException("A rope blueprint's resolution must be above 0, it is " + std::to_string(resolution) + ".");
  if (pooledParticles < 0)
    throw ArgumentOutOfRangeException("A rope blueprint's pool size cannot be negative, it is " +
                                      std::to_string(pooledParticles) + ".");
  for (auto& p : path_.controlPoints())
    if (!IsFinite(p.position) || !IsFinite(p.inTangent) || !IsFinite(p.outTangent))
      throw ArgumentException("The rope control point \"" + p.name + "\" has a non-finite position or tangent.");
}

void RopeBlueprint::Begin() {
  // Runs first, so a throw leaves the earlier results untouched.
  Validate();
  generated_ = false;
  generating_ = true;
  positions.clear();
  invMasses.clear();
  radii.clear();
  colors.clear();
  filters.clear();
  restLengths_.clear();
  groups_.clear();
  // Group i belongs to control point i; GenerateSpan indexes by that.
  for (auto& p : path_.controlPoints()) groups_.push_back({p.name, {}});
}

namespace {
// Zero, negative and non-finite masses give 0, which stands for an immovable particle.
float InverseMass(float mass) { return mass > 0 && std::isfinite(mass) ? 1.f / mass : 0.f; }
}  // namespace

bool RopeBlueprint::GenerateSpan(int span) {
  const auto& cps = path_.controlPoints();
  const RopeControlPoint& a = cps[static_cast<size_t>(span)];
  const RopeControlPoint& b = cps[static_cast<size_t>(span + 1)];
  // Arc length of the span from a fine polyline, then particles at equal arc steps not above the resolution.
  constexpr int kSamples = 64;
  std::vector<float> arc(kSamples + 1, 0.f);
  Vec3 prev = path_.Evaluate(span, 0);
  for (int i = 1; i <= kSamples; ++i) {
    Vec3 p = path_.Evaluate(span, static_cast<float>(i) / kSamples);
    arc[static_cast<size_t>(i)] = arc[static_cast<size_t>(i - 1)] + glm::length(p - prev);
    prev = p;
  }
  const float length = arc.back();
  // The small tolerance stops rounding from adding a piece: a ratio of 10.00001 gives 10, while
  // 10.5 gives 11 shorter ones. A span of zero length still gets one piece, with step 0.
  const int pieces = std::max(1, static_cast<int>(std::ceil(length / resolution - 1e-4f)));
  const float step = length / static_cast<float>(pieces);

  auto addParticle = [&](float t, const Vec3& pos) {
    positions.push_back(pos);
    // Blends the masses before inverting: masses 1 and 3 at t = 0.5 give 2, stored as 0.5.
    invMasses.push_back(InverseMass(a.mass + (b.mass - a.mass) * t));
    radii.push_back(thickness * (a.thickness + (b.thickness - a.thickness) * t));
    colors.push_back(Color::Lerp(a.color, b.color, t));
    // Filters cannot be blended, so each half of the span takes the nearer control point's.
    filters.push_back(t < 0.5f ? a.filter : b.filter);
  };
  // Only the first span makes its start particle; later spans would otherwise double the shared
  // one.
  if (span == 0) {
    groups_[0].particleIndices.push_back(0);
    addParticle(0, a.position);
  }
  for (int k = 1; k <= pieces; ++k) {
    const float target = step * static_cast<float>(k);
    // Curve parameter at this arc length.
    size_t i = 1;
    while (i < arc.size() - 1 && arc[i] < target) ++i;
    const float seg = arc[i] - arc[i - 1];
    // Finds t by interpolating inside the polyline segment that holds the target. Halfway between
    // samples 3 and 4, i is 4 and f is 0.5, so t = 3.5 / 64. A zero-length segment would divide by
    // zero.
    const float f = seg > 0 ? (target - arc[i - 1]) / seg : 0.f;
    const float t = k == pieces ? 1.f : (static_cast<float>(i - 1) + f) / kSamples;
    // The last particle takes the control point's exact position, so rounding in the arc sum
    // cannot shift it.
    addParticle(t, k == pieces ? b.position : path_.Evaluate(span, t));
    // One rest length per particle after the first; activeParticleCount relies on this.
    restLengths_.push_back(step);
  }
  groups_[static_cast<size_t>(span + 1)].particleIndices.push_back(static_cast<int>(positions.size()) - 1);
  // With three control points, span 0 returns true (2 < 3) and span 1 false.
  return span + 2 < path_.ControlPointCount();
}

void RopeBlueprint::Finish() {
  // Spare particles wait at the end of the rope, weightless until the cursor takes them.
  const Vec3 end = positions.back();
  // Spares copy the end particle's values but add no rest length, which keeps them out of
  // activeParticleCount.
  for (int i = 0; i < pooledParticles; ++i) {
    positions.push_back(end);
    invMasses.push_back(invMasses.back());
    radii.push_back(radii.back());
    colors.push_back(colors.back());
    filters.push_back(filters.back());
  }
  generating_ = false;
  generated_ = true;
}

Routine RopeBlueprint::Generate() {
  Begin();
  int span = 0;
  size_t madeSinceYield = 0;
  while (true) {
    const size_t before = positions.size();
    const bool more = GenerateSpan(span++);
    madeSinceYield += positions.size() - before;
    if (!more) break;
    // Checked between whole spans, so one long span can exceed the limit. The path must keep its
    // points during the wait, as later spans read it by index.
    if (madeSinceYield >= static_cast<size_t>(kParticlesPerFrame)) {
      madeSinceYield = 0;
      co_await NextFrame{};
    }
  }
  // The pool and the hand-over happen on the next frame, so a caller always sees generation take time.
  co_await NextFrame{};
  Finish();
}

void RopeBlueprint::GenerateImmediate() {
  Begin();
  int span = 0;
  while (GenerateSpan(span++)) {
  }
  Finish();
}

void RopeBlueprint::Reflect(TypeBuilder<RopeBlueprint>& b) {
  b.field("thickness", &RopeBlueprint::thickness)
      .field("resolution", &RopeBlueprint::resolution)
      .field("pooledParticles", &RopeBlueprint::pooledParticles)
      .field("path", &RopeBlueprint::path_);
}

}  // namespace platform
