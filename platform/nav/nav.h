#pragma once
#include <limits>
#include <memory>
#include <vector>

#include "platform/assets/registry.h"
#include "platform/core/math.h"
#include "platform/runtime/runtime.h"

// A navigation mesh built from the scene's static colliders, and agents that walk it.
// Nothing here exposes the library underneath.
namespace platform {

class NavWorld;

// Build settings of the navigation mesh (a settings asset).
class NavMeshSettings : public Asset {
 public:
  static void Reflect(TypeBuilder<NavMeshSettings>& b) {
    b.field("_agentRadius", &NavMeshSettings::agentRadius)
        .field("_agentHeight", &NavMeshSettings::agentHeight)
        .field("_agentClimb", &NavMeshSettings::agentClimb)
        .field("_maxSlope", &NavMeshSettings::maxSlope)
        .field("_cellSize", &NavMeshSettings::cellSize)
        .field("_cellHeight", &NavMeshSettings::cellHeight)
        .field("_maxAgents", &NavMeshSettings::maxAgents);
  }
  float agentRadius = 0.5f;
  float agentHeight = 2.f;
  float agentClimb = 0.4f;
  float maxSlope = 45.f;  // degrees
  float cellSize = 0.2f;
  float cellHeight = 0.1f;
  int maxAgents = 128;
};

// Marks an object whose colliders (on it and its children) shape the navigation mesh:
// walkable floors and the walls that block them.
class NavigationStatic : public Component {
 public:
  static void Reflect(TypeBuilder<NavigationStatic>&) {}
};

// Walks its object along paths on the navigation mesh, avoiding other agents.
class NavAgent : public Component {
 public:
  static void Reflect(TypeBuilder<NavAgent>& b) {
    b.field("_speed", &NavAgent::_speed)
        .field("_acceleration", &NavAgent::_acceleration)
        .field("_angularSpeed", &NavAgent::_angularSpeed)
        .field("_stoppingDistance", &NavAgent::_stoppingDistance)
        .field("_radius", &NavAgent::_radius)
        .field("_height", &NavAgent::_height);
  }
  NavAgent() = default;
  NavAgent(const NavAgent& o)
      : Component(o),
        _speed(o._speed),
        _acceleration(o._acceleration),
        _angularSpeed(o._angularSpeed),
        _stoppingDistance(o._stoppingDistance),
        _radius(o._radius),
        _height(o._height) {}
  ~NavAgent() override;

  float speed() const { return _speed; }
  void setSpeed(float v);
  float acceleration() const { return _acceleration; }
  void setAcceleration(float v);
  // Degrees per second the agent turns toward where it walks.
  float angularSpeed() const { return _angularSpeed; }
  void setAngularSpeed(float v) { _angularSpeed = v; }
  float stoppingDistance() const { return _stoppingDistance; }
  void setStoppingDistance(float v) { _stoppingDistance = v; }
  float radius() const { return _radius; }
  float height() const { return _height; }

  // Asks for a path; a point off the mesh is moved to the nearest point on it.
  // False when there is no mesh or no point of it nearby.
  bool SetDestination(const Vec3& target);
  Vec3 destination() const { return destination_; }
  void ResetPath();
  Vec3 velocity() const;
  // A path was asked for and is still being worked out.
  bool pathPending() const;
  bool hasPath() const;
  // Along the path to the destination; infinite while the path is pending, 0 without one.
  float remainingDistance() const;
  bool isStopped() const { return stopped_; }
  void setIsStopped(bool v);
  bool isOnNavMesh() const { return crowdIndex >= 0; }
  // Puts the agent at the nearest point of the mesh to `p`; false when there is none.
  bool Warp(const Vec3& p);

  void OnEnable() override;
  void OnDisable() override;

  // --- for the navigation module ---
  int crowdIndex = -1;
  bool registered = false;
  bool requested = false;
  bool arrived = false;
  Vec3 destination_{0, 0, 0};
  uint64_t version = 0;

 private:
  float _speed = 3.5f;
  float _acceleration = 8.f;
  float _angularSpeed = 120.f;
  float _stoppingDistance = 0.f;
  float _radius = 0.5f;
  float _height = 2.f;
  bool stopped_ = false;
};

// Sends the agent on its object to `target` when it starts (scenes that walk by themselves).
class NavDestination : public Component {
 public:
  static void Reflect(TypeBuilder<NavDestination>& b) { b.field("_target", &NavDestination::_target); }
  void Start() override;
  Ref<Transform> _target;
};

// The navigation mesh and the crowd of one world. The mesh is built when a scene loads;
// agents move at the start of each frame.
class NavWorld : public WorldModule {
 public:
  NavWorld();
  ~NavWorld() override;
  static NavWorld& Of(World& world);

  void OnSceneLoaded(Scene&) override;
  void OnFrameStart() override;

  void setSettings(const NavMeshSettings& s) { settings_ = std::make_unique<NavMeshSettings>(s); }
  const NavMeshSettings& settings() const { return *settings_; }
  // Builds the mesh from the colliders below navigation-static objects; false (with one warning)
  // when they hold nothing walkable, false and silent when the scene marks nothing at all.
  // Agents already enabled join the new mesh.
  bool Build();
  bool hasMesh() const;
  // The point of the mesh nearest to `p` within a generous search box.
  bool NearestPoint(const Vec3& p, Vec3& out) const;
  // The corners of the shortest path on the mesh from `from` to `to` (both moved onto the mesh
  // first), the first one at `from`'s mesh point. True only when the path reaches `to`'s mesh
  // point; a partial path (ending as near as it gets) still fills `corners` and returns false.
  bool FindPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const;
  // Moves the agents by `dt` seconds (the frame does it by itself).
  void Update(float dt);

  // --- used by agents ---
  void Add(NavAgent& a);
  void Remove(NavAgent& a);
  bool RequestTarget(NavAgent& a, const Vec3& target);
  void ResetTarget(NavAgent& a);
  void ApplyParams(NavAgent& a);
  Vec3 Velocity(const NavAgent& a) const;
  bool PathPending(const NavAgent& a) const;
  bool HasPath(const NavAgent& a) const;
  float RemainingDistance(const NavAgent& a) const;
  bool Warp(NavAgent& a, const Vec3& p);

  struct Impl;

 private:
  bool Join(NavAgent& a, const Vec3& at);
  std::unique_ptr<NavMeshSettings> settings_;
  std::unique_ptr<Impl> impl_;
  std::vector<NavAgent*> agents_;
};

// Registers the navigation components and assets by name (idempotent).
void RegisterNavTypes();

}  // namespace platform
