/*
 * Provides rotation, angle and easing helpers that take and return degrees and convert to radians
 * for glm. EulerToQuat and QuatToEuler are a pair built on one axis order, so a change to either
 * must be matched in the other. Near-zero lengths get a fallback result instead of a division.
 * Nothing is stored here; SmoothDamp's velocity lives with the caller.
 */
#include "platform/core/math.h"

#include <algorithm>
#include <cmath>

namespace platform {

Color Color::Lerp(const Color& a, const Color& b, float t) {
  t = Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Quat EulerToQuat(const Vec3& d) {
  const Vec3 r = glm::radians(d);
  const Quat qx = glm::angleAxis(r.x, axis::right);
  const Quat qy = glm::angleAxis(r.y, axis::up);
  const Quat qz = glm::angleAxis(r.z, axis::forward);
  // The rightmost factor acts first. This order puts -sin(x) in row 1, column 2 of the matrix,
  // which QuatToEuler reads back.
  return qy * qx * qz;
}

static float Wrap360(float deg) {
  float w = std::fmod(deg, 360.f);
  // fmod keeps the sign, so -90 becomes 270 here; the next line turns a tiny negative, which would
  // land just under 360, into 0.
  if (w < 0) w += 360.f;
  if (w >= 360.f - 1e-4f) w = 0;
  return w;
}

Vec3 QuatToEuler(const Quat& qIn) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // glm is column-major: m[col][row].
  const float r12 = m[2][1];
  float x, y, z;
  // Near x = ±90 degrees, y and z turn about the same axis and cannot be told apart. The other
  // branch gives the whole turn to y: (90, 30, 10) reads back as (90, 20, 0), the same rotation.
  if (std::abs(r12) < 0.99999f) {
    x = std::asin(-r12);
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    x = r12 < 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  const float len = glm::length(forward);
  if (len < 1e-6f) return Quat(1, 0, 0, 0);
  const Vec3 z = forward / len;
  Vec3 x = glm::cross(up, z);
  if (glm::length(x) < 1e-6f) {
    // Looking straight along `up`: pick any perpendicular.
    x = glm::cross(std::abs(z.y) < 0.9f ? axis::up : axis::right, z);
  }
  x = glm::normalize(x);
  // Recomputed from z and x, so the three columns are perpendicular even when `up` is tilted;
  // quat_cast needs a pure rotation.
  const Vec3 y = glm::cross(z, x);
  glm::mat3 m(x, y, z);
  return glm::normalize(glm::quat_cast(m));
}

Quat AngleAxis(float degrees, const Vec3& a) {
  const float len = glm::length(a);
  if (len < 1e-9f) return Quat(1, 0, 0, 0);
  return glm::angleAxis(glm::radians(degrees), a / len);
}

float Angle(const Quat& a, const Quat& b) {
  // q and -q are the same rotation, so the absolute value picks the shorter way round; the cap
  // keeps rounding from pushing acos out of range.
  const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.f);
  // Differences below about 0.16 degrees read as exactly 0, which RotateTowards relies on to snap
  // to its target.
  return d > 1.f - 1e-6f ? 0.f : glm::degrees(std::acos(d) * 2.f);
}

float Angle(const Vec3& a, const Vec3& b) {
  const float den = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
  if (den < 1e-15f) return 0;
  return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / den, -1.f, 1.f)));
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  const float angle = Angle(from, to);
  if (angle == 0) return to;
  return glm::slerp(from, to, std::min(1.f, maxDegrees / angle));
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance) {
  const Vec3 d = target - current;
  const float dist = glm::length(d);
  if (dist <= maxDistance || dist == 0) return target;
  return current + d / dist * maxDistance;
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

// floor makes negatives wrap upwards: Repeat(-90, 360) is 270. `length` must be positive.
float Repeat(float t, float length) { return std::clamp(t - std::floor(t / length) * length, 0.f, length); }
float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.f; }
// Shortest signed turn, in (-180, 180]: from 10 to 350 gives 340, then -20.
float DeltaAngle(float current, float target) {
  float d = Repeat(target - current, 360.f);
  if (d > 180.f) d -= 360.f;
  return d;
}
// The result is not wrapped: halfway from 350 to 10 is 360.
float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.f / smoothTime;
  const float x = omega * dt;
  // Approximates e^-x for a critically damped spring, and shrinks towards 0 as the step grows, so
  // long frames do not blow up.
  const float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  const Vec3 change = current - target;
  const Vec3 temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * exp;
  return target + (change + temp) * exp;
}

bool Approximately(float a, float b) {
  // The tolerance is absolute up to magnitude 1 and relative above it: at 1000 it is 0.001.
  return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1e-6f);
}
bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool IsFinite(const Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace platform
