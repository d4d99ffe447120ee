#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace platform {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// RGBA, components 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  friend bool operator==(const Color&, const Color&) = default;
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static Color Lerp(const Color& a, const Color& b, float t);
  Vec4 vec4() const { return {r, g, b, a}; }
};

// Axes of the world: +X right, +Y up, +Z forward.
namespace axis {
inline constexpr Vec3 right{1, 0, 0};
inline constexpr Vec3 up{0, 1, 0};
inline constexpr Vec3 forward{0, 0, 1};
}  // namespace axis

// Rotation from euler angles in degrees, applied about Z, then X, then Y.
Quat EulerToQuat(const Vec3& degrees);
// Euler angles in degrees, each in [0, 360).
Vec3 QuatToEuler(const Quat& q);
// Rotation whose forward (+Z) looks along `forward`, with +Y toward `up`.
Quat LookRotation(const Vec3& forward, const Vec3& up = axis::up);
Quat AngleAxis(float degrees, const Vec3& axis);
// Angle in degrees between two rotations.
float Angle(const Quat& a, const Quat& b);
// Angle in degrees between two vectors, 0..180.
float Angle(const Vec3& a, const Vec3& b);
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance);
float MoveTowards(float current, float target, float maxDelta);
float Repeat(float t, float length);
float Clamp01(float v);
float InverseLerp(float a, float b, float v);
float LerpAngle(float a, float b, float t);
float DeltaAngle(float current, float target);
// Smooth approach used by camera rigs; velocity is carried by the caller.
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float dt);
bool Approximately(float a, float b);
bool IsFinite(const Vec3& v);
bool IsFinite(const Quat& q);

}  // namespace platform

namespace platform {
// A half-line from an origin along a unit direction.
struct Ray {
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, 0, 1};
  Ray() = default;
  Ray(const Vec3& o, const Vec3& d) : origin(o), direction(glm::length(d) > 0 ? glm::normalize(d) : Vec3(0, 0, 1)) {}
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};
}  // namespace platform
