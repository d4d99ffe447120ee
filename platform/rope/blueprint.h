#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/assets/registry.h"
#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/rope/proxies.h"
#include "platform/runtime/routine.h"

namespace platform {

// One named point of a rope's path. Tangents are offsets from the position; zero tangents make
// straight spans.
struct RopeControlPoint {
  std::string name;
  Vec3 position{0, 0, 0};
  Vec3 inTangent{0, 0, 0};
  Vec3 outTangent{0, 0, 0};
  Vec3 normal{0, 1, 0};
  float mass = 1;
  float rotationalMass = 1;
  float thickness = 1;  // times the blueprint's thickness
  Color color = Color::white();
  int32_t filter = ropefilter::Default;

  static void Reflect(TypeBuilder<RopeControlPoint>& b);
};

// The control points of a rope, in the rope's local frame. Edits are reported once, on FlushEvents.
class RopePath {
 public:
  void AddControlPoint(const Vec3& position, const Vec3& inTangent, const Vec3& outTangent, const Vec3& normal,
                       float mass, float rotationalMass, float thickness, int32_t filter, const Color& color,
                       const std::string& name);
  void Clear();
  void FlushEvents();

  const std::vector<RopeControlPoint>& controlPoints() const { return points_; }
  std::vector<RopeControlPoint>& controlPoints() { return points_; }
  int ControlPointCount() const { return static_cast<int>(points_.size()); }
  // Point of the span from control point `span` to the next at curve parameter t in [0, 1].
  Vec3 Evaluate(int span, float t) const;

  Event<> OnPathChanged;

  static void Reflect(TypeBuilder<RopePath>& b);

 private:
  std::vector<RopeControlPoint> points_;
  bool changed_ = false;
};

// A particle group: the blueprint particles made for one control point.
struct RopeParticleGroup {
  std::string name;
  std::vector<int> particleIndices;
};

// The recipe of a rope: a path, a thickness, a particle spacing and a pool of spare particles.
// Generating turns it into particles, structural elements and groups.
class RopeBlueprint : public Asset {
 public:
  float thickness = 0.1f;
  float resolution = 0.1f;  // largest distance between consecutive particles
  int32_t pooledParticles = 100;

  RopeBlueprint() = default;
  RopeBlueprint(float thickness_, float resolution_, int32_t pooled)
      : thickness(thickness_), resolution(resolution_), pooledParticles(pooled) {}

  RopePath& path() { return path_; }
  const RopePath& path() const { return path_; }

  // Runs across frames (whole spans, about kParticlesPerFrame particles a frame, then a frame for the
  // pool); await it or start it on a component.
  // Throws ArgumentException for a path of fewer than two points or a resolution that is not positive.
  Routine Generate();
  // All at once, for tools and benchmarks.
  void GenerateImmediate();
  bool isGenerating() const { return generating_; }
  bool isGenerated() const { return generated_; }

  // Results, valid once generated. Pooled particles follow the active ones.
  int activeParticleCount() const { return static_cast<int>(restLengths_.size()) + (positions.empty() ? 0 : 1); }
  int particleCount() const { return static_cast<int>(positions.size()); }
  std::vector<Vec3> positions;
  std::vector<float> invMasses;
  std::vector<float> radii;
  std::vector<Color> colors;
  std::vector<int32_t> filters;
  // Rest length of element i, between particle i and i + 1.
  const std::vector<float>& restLengths() const { return restLengths_; }
  const std::vector<RopeParticleGroup>& groups() const { return groups_; }
  const RopeParticleGroup* FindGroup(const std::string& name) const;
  float restLength() const;

  // Particles made before generation waits a frame.
  static constexpr int kParticlesPerFrame = 64;

  static void Reflect(TypeBuilder<RopeBlueprint>& b);

 private:
  friend struct RopeBlueprintAccess;
  void Validate() const;
  void Begin();
  // Makes the particles of one span; false when it was the last.
  bool GenerateSpan(int span);
  void Finish();

  RopePath path_;
  std::vector<float> restLengths_;
  std::vector<RopeParticleGroup> groups_;
  bool generating_ = false;
  bool generated_ = false;
};

}  // namespace platform
