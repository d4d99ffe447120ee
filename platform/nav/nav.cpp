#include "platform/nav/nav.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/assets/asset_database.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"

namespace platform {

namespace {
// Half sizes of the boxes searched for the nearest point of the mesh, growing.
constexpr float kSearch[][3] = {{1, 2, 1}, {5, 10, 5}, {50, 100, 50}, {500, 1000, 500}};
constexpr int kMaxPath = 256;
// The crowd's avoidance settings slot i refines an agent's velocity samples in i + 1 passes. Every
// sample is tested against every neighbour, so an agent with more neighbours gets fewer passes
// (kPassesFor), which keeps its sampling's cost about the same however many it has; in a tight
// group the finest passes only pick between nearly equal velocities.
constexpr int kAvoidance = 0;
constexpr int kMostPasses = 5;
constexpr int kPassesFor[DT_CROWDAGENT_MAX_NEIGHBOURS + 1] = {5, 5, 5, 3, 2, 2, 2};
// Passes shared by all the agents avoiding in one frame. The number of agents on a collision
// course grows with the square of a crowd's density; past this budget (twenty agents at full
// passes, more than a level's guards ever are) each gets its share of it and at least one pass,
// so a packed crowd's sampling grows with its size rather than with its square. A coarse pass
// still picks a velocity that keeps clear of every neighbour, only less exactly: twenty agents
// jammed at goals closer than their width untangle with full passes but not all with four.
constexpr int kPassBudget = 100;
// The look for a shortcut along the path (a ray cast) runs every this many frames per agent,
// staggered over the agents; a shortcut found a few frames late costs nothing one can see.
constexpr int kShortcutEvery = 4;
// Two agents come "within reach" of each other this many times their touching distance apart:
// steering starts before they touch, and a neighbour passing further off is not steered round.
constexpr float kAvoidReach = 1.5f;
}  // namespace

struct NavWorld::Impl {
  World* world = nullptr;
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  dtQueryFilter filter;
  uint32_t frame = 0;

  ~Impl() { Free(); }
  void Free() {
    if (crowd) dtFreeCrowd(crowd);
    if (query) dtFreeNavMeshQuery(query);
    if (mesh) dtFreeNavMesh(mesh);
    crowd = nullptr;
    query = nullptr;
    mesh = nullptr;
  }

  bool Nearest(const Vec3& p, Vec3& out, dtPolyRef& ref) const {
    if (!query) return false;
    for (auto& ext : kSearch) {
      float pt[3];
      ref = 0;
      if (dtStatusSucceed(query->findNearestPoly(&p.x, ext, &filter, &ref, pt)) && ref) {
        out = Vec3(pt[0], pt[1], pt[2]);
        return true;
      }
    }
    return false;
  }
};

NavWorld::NavWorld() : settings_(std::make_unique<NavMeshSettings>()), impl_(std::make_unique<Impl>()) {}
NavWorld::~NavWorld() {
  for (NavAgent* a : agents_) {
    a->crowdIndex = -1;
    a->registered = false;
  }
}

NavWorld& NavWorld::Of(World& world) {
  if (auto* m = world.GetModule<NavWorld>()) return *m;
  auto* m = world.AddModule<NavWorld>();
  m->impl_->world = &world;
  auto& db = AssetDatabase::get();
  if (!db.root().empty() && db.Exists("settings/NavMeshSettings")) {
    try {
      m->setSettings(*db.Load<NavMeshSettings>("settings/NavMeshSettings"));
    } catch (const std::exception& e) {
      Log::Warning(std::string("Navigation settings not applied: ") + e.what());
    }
  }
  return *m;
}

bool NavWorld::hasMesh() const { return impl_->crowd != nullptr; }

bool NavWorld::NearestPoint(const Vec3& p, Vec3& out) const {
  dtPolyRef ref;
  return IsFinite(p) && impl_->Nearest(p, out, ref);
}

bool NavWorld::FindPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const {
  corners.clear();
  if (!IsFinite(from) || !IsFinite(to)) return false;
  Vec3 a, b;
  dtPolyRef ra = 0, rb = 0;
  if (!impl_->Nearest(from, a, ra) || !impl_->Nearest(to, b, rb)) return false;
  constexpr int kMaxPolys = 512;
  dtPolyRef polys[kMaxPolys];
  int count = 0;
  const dtStatus st = impl_->query->findPath(ra, rb, &a.x, &b.x, &impl_->filter, polys, &count, kMaxPolys);
  if (dtStatusFailed(st) || count == 0) return false;
  float straight[kMaxPolys * 3];
  int n = 0;
  impl_->query->findStraightPath(&a.x, &b.x, polys, count, straight, nullptr, nullptr, &n, kMaxPolys);
  for (int i = 0; i < n; ++i) corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
  // Reaching the goal's polygon is reaching the goal: the straight path then ends on its point.
  return polys[count - 1] == rb && !dtStatusDetail(st, DT_PARTIAL_RESULT);
}

void NavWorld::OnSceneLoaded(Scene&) { Build(); }

bool NavWorld::Build() {
  // Leave the old crowd first: agent indices die with it.
  for (NavAgent* a : agents_) a->crowdIndex = -1;
  impl_->Free();
  auto fail = [&](const std::string& why) {
    Log::Warning("Navigation mesh not built: " + why + "; agents stay where they are.");
    return false;
  };

  std::vector<Vec3> verts;
  std::vector<int> tris;
  World* w = impl_->world ? impl_->world : World::currentOrNull();
  bool marked = false;
  if (w)
    for (NavigationStatic* s : w->FindAll<NavigationStatic>())
      if (s->isActiveAndEnabled()) {
        marked = true;
        for (Collider* c : s->GetComponentsInChildren<Collider>())
          if (c->isActiveAndEnabled() && !c->isTrigger()) c->AppendTriangles(verts, tris);
      }
  // A scene that asks for no navigation (menus, boot) simply has no mesh.
  if (!marked) return false;
  if (tris.empty()) return fail("no walkable geometry");

  const NavMeshSettings& st = *settings_;
  if (!(st.cellSize > 0) || !(st.cellHeight > 0) || !(st.agentHeight > 0) || st.agentRadius < 0 ||
      st.agentClimb < 0)
    return fail("the build settings need a positive cell size, cell height and agent height");

  rcConfig cfg{};
  cfg.cs = st.cellSize;
  cfg.ch = st.cellHeight;
  cfg.walkableSlopeAngle = st.maxSlope;
  cfg.walkableHeight = static_cast<int>(std::ceil(st.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(st.agentClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(st.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6;
  cfg.detailSampleMaxError = cfg.ch;
  const int nv = static_cast<int>(verts.size());
  const int nt = static_cast<int>(tris.size() / 3);
  const float* vp = &verts[0].x;
  rcCalcBounds(vp, nv, cfg.bmin, cfg.bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  if (cfg.width <= 0 || cfg.height <= 0 || static_cast<int64_t>(cfg.width) * cfg.height > 16'000'000)
    return fail(fmt::format("the level's {} x {} cells are too many for one mesh", cfg.width, cfg.height));

  rcContext ctx(false);
  rcHeightfield* hf = rcAllocHeightfield();
  rcCompactHeightfield* chf = rcAllocCompactHeightfield();
  rcContourSet* cset = rcAllocContourSet();
  rcPolyMesh* pm = rcAllocPolyMesh();
  rcPolyMeshDetail* dm = rcAllocPolyMeshDetail();
  auto cleanup = [&] {
    rcFreeHeightField(hf);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pm);
    rcFreePolyMeshDetail(dm);
  };
  std::vector<unsigned char> areas(nt, 0);
  bool ok = rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
  if (ok) {
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, vp, nv, tris.data(), nt, areas.data());
    ok = rcRasterizeTriangles(&ctx, vp, nv, tris.data(), areas.data(), nt, *hf, cfg.walkableClimb);
  }
  if (ok) {
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
    ok = rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf) &&
         rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) && rcBuildDistanceField(&ctx, *chf) &&
         rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea) &&
         rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset) &&
         rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pm) &&
         rcBuildPolyMeshDetail(&ctx, *pm, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dm);
  }
  if (!ok || pm->npolys == 0) {
    cleanup();
    return fail("no walkable geometry");
  }
  for (int i = 0; i < pm->npolys; ++i) pm->flags[i] = pm->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

  dtNavMeshCreateParams p{};
  p.verts = pm->verts;
  p.vertCount = pm->nverts;
  p.polys = pm->polys;
  p.polyAreas = pm->areas;
  p.polyFlags = pm->flags;
  p.polyCount = pm->npolys;
  p.nvp = pm->nvp;
  p.detailMeshes = dm->meshes;
  p.detailVerts = dm->verts;
  p.detailVertsCount = dm->nverts;
  p.detailTris = dm->tris;
  p.detailTriCount = dm->ntris;
  p.walkableHeight = st.agentHeight;
  p.walkableRadius = st.agentRadius;
  p.walkableClimb = st.agentClimb;
  rcVcopy(p.bmin, pm->bmin);
  rcVcopy(p.bmax, pm->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  ok = dtCreateNavMeshData(&p, &data, &size);
  cleanup();
  if (!ok) return fail("the mesh has too many polygons for one tile");
  impl_->mesh = dtAllocNavMesh();
  if (dtStatusFailed(impl_->mesh->init(data, size, DT_TILE_FREE_DATA))) {
    dtFree(data);
    impl_->Free();
    return fail("the mesh data was refused");
  }
  impl_->query = dtAllocNavMeshQuery();
  impl_->crowd = dtAllocCrowd();
  const int maxAgents = std::max(1, st.maxAgents);
  // The crowd sorts agents into grid cells three times this radius wide. Two agent radii make a
  // cell about as wide as the box an agent searches for neighbours (four radii each way); wider
  // cells made every search walk past many agents far outside it.
  const float gridRadius = std::max(st.agentRadius, 0.1f) * 2;
  if (dtStatusFailed(impl_->query->init(impl_->mesh, 2048)) ||
      !impl_->crowd->init(maxAgents, gridRadius, impl_->mesh)) {
    impl_->Free();
    return fail("the path search could not start");
  }
  // Velocity samples per avoiding agent: 5 refining passes of 7 directions x 2 rings (75). Each
  // sample is tested against every neighbour, so this is the cost that grows with a crowd; but
  // with fewer passes or directions a tight group left some agents standing for good behind
  // others already at their goals. Velocity bias and horizon stay as the crowd sets them.
  dtObstacleAvoidanceParams avoid = *impl_->crowd->getObstacleAvoidanceParams(kAvoidance);
  avoid.adaptiveDivs = 7;
  avoid.adaptiveRings = 2;
  for (int slot = 0; slot < kMostPasses; ++slot) {
    avoid.adaptiveDepth = static_cast<unsigned char>(slot + 1);
    impl_->crowd->setObstacleAvoidanceParams(kAvoidance + slot, &avoid);
  }
  impl_->filter.setIncludeFlags(1);
  impl_->crowd->getEditableFilter(0)->setIncludeFlags(1);
  for (NavAgent* a : agents_) {
    Join(*a, a->transform()->position());
    if (a->requested) RequestTarget(*a, a->destination_);
  }
  return true;
}

static void FillParams(const NavAgent& a, dtCrowdAgentParams& p) {
  std::memset(&p, 0, sizeof p);
  p.radius = std::max(a.radius(), 0.01f);
  p.height = std::max(a.height(), 0.01f);
  p.maxAcceleration = std::max(a.acceleration(), 0.f);
  p.maxSpeed = a.isStopped() ? 0.f : std::max(a.speed(), 0.f);
  // Tuned for a handful of agents (up to about ten): neighbours and walls are looked at
  // within four radii of the agent, where one has to steer round another; farther ones
  // only made every agent test more of them. Each such neighbour costs every velocity sample.
  p.collisionQueryRange = p.radius * 4;
  p.pathOptimizationRange = p.radius * 30;
  p.separationWeight = 2;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                  DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  // Avoidance and the path shortcut are switched per frame in Update.
  p.obstacleAvoidanceType = kAvoidance;
  p.queryFilterType = 0;
}

bool NavWorld::Join(NavAgent& a, const Vec3& at) {
  if (!impl_->crowd) return false;
  Vec3 on;
  dtPolyRef ref;
  if (!IsFinite(at) || !impl_->Nearest(at, on, ref)) return false;
  dtCrowdAgentParams p;
  FillParams(a, p);
  const int idx = impl_->crowd->addAgent(&on.x, &p);
  if (idx < 0) {
    Log::Warning(fmt::format("NavAgent on {}: the crowd is full ({} agents); it stays where it is.",
                             a.sceneObject()->name(), settings_->maxAgents));
    return false;
  }
  a.crowdIndex = idx;
  a.transform()->setPosition(on);
  a.version = a.transform()->version();
  return true;
}

void NavWorld::Add(NavAgent& a) {
  if (a.registered) return;
  a.registered = true;
  agents_.push_back(&a);
  // Without a mesh the agent waits where it is until one is built.
  if (impl_->crowd) Join(a, a.transform()->position());
}

void NavWorld::Remove(NavAgent& a) {
  if (!a.registered) return;
  a.registered = false;
  agents_.erase(std::remove(agents_.begin(), agents_.end(), &a), agents_.end());
  if (impl_->crowd && a.crowdIndex >= 0) impl_->crowd->removeAgent(a.crowdIndex);
  a.crowdIndex = -1;
}

bool NavWorld::RequestTarget(NavAgent& a, const Vec3& target) {
  a.requested = true;
  a.arrived = false;
  a.destination_ = target;
  if (!impl_->crowd || a.crowdIndex < 0) return false;
  Vec3 on;
  dtPolyRef ref;
  if (!IsFinite(target) || !impl_->Nearest(target, on, ref)) {
    a.requested = false;
    return false;
  }
  a.destination_ = on;
  return impl_->crowd->requestMoveTarget(a.crowdIndex, ref, &on.x);
}

void NavWorld::ResetTarget(NavAgent& a) {
  a.requested = false;
  a.arrived = false;
  if (impl_->crowd && a.crowdIndex >= 0) impl_->crowd->resetMoveTarget(a.crowdIndex);
}

void NavWorld::ApplyParams(NavAgent& a) {
  if (!impl_->crowd || a.crowdIndex < 0) return;
  dtCrowdAgentParams p;
  FillParams(a, p);
  impl_->crowd->updateAgentParameters(a.crowdIndex, &p);
  if (a.isStopped()) {
    dtCrowdAgent* ag = impl_->crowd->getEditableAgent(a.crowdIndex);
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    dtVset(ag->dvel, 0, 0, 0);
  }
}

Vec3 NavWorld::Velocity(const NavAgent& a) const {
  if (!impl_->crowd || a.crowdIndex < 0) return Vec3(0);
  const dtCrowdAgent* ag = impl_->crowd->getAgent(a.crowdIndex);
  return Vec3(ag->vel[0], ag->vel[1], ag->vel[2]);
}

bool NavWorld::PathPending(const NavAgent& a) const {
  if (!impl_->crowd || a.crowdIndex < 0 || a.arrived) return false;
  const auto s = impl_->crowd->getAgent(a.crowdIndex)->targetState;
  return s == DT_CROWDAGENT_TARGET_REQUESTING || s == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         s == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavWorld::HasPath(const NavAgent& a) const {
  if (!impl_->crowd || a.crowdIndex < 0) return false;
  if (a.arrived) return true;
  const dtCrowdAgent* ag = impl_->crowd->getAgent(a.crowdIndex);
  return ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->corridor.getPathCount() > 0;
}

float NavWorld::RemainingDistance(const NavAgent& a) const {
  if (!impl_->crowd || a.crowdIndex < 0 || !a.requested) return 0;
  if (PathPending(a)) return std::numeric_limits<float>::infinity();
  const dtCrowdAgent* ag = impl_->crowd->getAgent(a.crowdIndex);
  if (a.arrived || ag->targetState != DT_CROWDAGENT_TARGET_VALID)
    return glm::distance(a.transform()->position(), a.destination_);
  float pts[kMaxPath * 3];
  int n = 0;
  const dtPathCorridor& cor = ag->corridor;
  if (dtStatusFailed(impl_->query->findStraightPath(ag->npos, cor.getTarget(), cor.getPath(),
                                                    cor.getPathCount(), pts, nullptr, nullptr, &n,
                                                    kMaxPath)) ||
      n == 0)
    return dtVdist(ag->npos, cor.getTarget());
  float d = dtVdist(ag->npos, pts);
  for (int i = 1; i < n; ++i) d += dtVdist(&pts[(i - 1) * 3], &pts[i * 3]);
  return d;
}

bool NavWorld::Warp(NavAgent& a, const Vec3& p) {
  if (!impl_->crowd) return false;
  const bool wanted = a.requested && !a.arrived;
  const Vec3 dest = a.destination_;
  if (a.crowdIndex >= 0) impl_->crowd->removeAgent(a.crowdIndex);
  a.crowdIndex = -1;
  if (!Join(a, p)) return false;
  if (wanted) RequestTarget(a, dest);
  return true;
}

// True when some neighbour of the agent (as found last frame) would come within reach of it inside
// the avoidance look-ahead, the agent walking its desired velocity and the neighbour keeping its
// own: the velocity samples only matter then. One walking alongside, away or wide past is left to
// separation, and the agent keeps its line instead of paying for samples that all say "go on".
static bool OnCollisionCourse(dtCrowd& crowd, const dtCrowdAgent& ag) {
  const float horizon = crowd.getObstacleAvoidanceParams(ag.params.obstacleAvoidanceType)->horizTime;
  for (int i = 0; i < ag.nneis; ++i) {
    const dtCrowdAgent& nei = *crowd.getAgent(ag.neis[i].idx);
    const float reach = (ag.params.radius + nei.params.radius) * kAvoidReach;
    const float dx = nei.npos[0] - ag.npos[0], dz = nei.npos[2] - ag.npos[2];
    const float vx = ag.dvel[0] - nei.vel[0], vz = ag.dvel[2] - nei.vel[2];
    const float vv = vx * vx + vz * vz;
    float t = vv > 1e-6f ? (dx * vx + dz * vz) / vv : 0.f;
    t = std::clamp(t, 0.f, horizon);
    const float cx = dx - vx * t, cz = dz - vz * t;
    if (cx * cx + cz * cz < reach * reach) return true;
  }
  return false;
}

void NavWorld::OnFrameStart() { Update(Time::deltaTime()); }

void NavWorld::Update(float dt) {
  if (!impl_->crowd || agents_.empty()) return;
  // An agent moved by code goes where it was put (a warp leaves the list of agents as it is).
  for (NavAgent* a : agents_)
    if (a->crowdIndex >= 0 && a->transform()->version() != a->version) Warp(*a, a->transform()->position());
  // Velocity sampling only for an agent on a collision course with a neighbour it had in range
  // last frame: otherwise it walks its desired velocity as it is, which the samples only come
  // near. The crowd finds neighbours every frame whatever the flags, so one that comes in range
  // is avoided from the next frame on, a few centimetres later.
  ++impl_->frame;
  int avoiding = 0;
  for (NavAgent* a : agents_) {
    if (a->crowdIndex < 0) continue;
    dtCrowdAgent* ag = impl_->crowd->getEditableAgent(a->crowdIndex);
    unsigned char flags = ag->params.updateFlags & ~(DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_OPTIMIZE_VIS);
    if (OnCollisionCourse(*impl_->crowd, *ag)) {
      flags |= DT_CROWD_OBSTACLE_AVOIDANCE;
      ++avoiding;
    }
    if ((impl_->frame + static_cast<uint32_t>(a->crowdIndex)) % kShortcutEvery == 0)
      flags |= DT_CROWD_OPTIMIZE_VIS;
    ag->params.updateFlags = flags;
  }
  const int share = std::max(1, kPassBudget / std::max(avoiding, 1));
  for (NavAgent* a : agents_) {
    if (a->crowdIndex < 0) continue;
    dtCrowdAgent* ag = impl_->crowd->getEditableAgent(a->crowdIndex);
    const int passes = std::min(kPassesFor[ag->nneis], share);
    ag->params.obstacleAvoidanceType = static_cast<unsigned char>(kAvoidance + passes - 1);
  }
  if (dt > 0) impl_->crowd->update(dt, nullptr);
  for (NavAgent* a : agents_) {
    if (a->crowdIndex < 0) continue;
    dtCrowdAgent* ag = impl_->crowd->getEditableAgent(a->crowdIndex);
    Transform* t = a->transform();
    const Vec3 pos(ag->npos[0], ag->npos[1], ag->npos[2]);
    const Vec3 vel(ag->vel[0], ag->vel[1], ag->vel[2]);
    t->setPosition(pos);
    const Vec3 flat(vel.x, 0, vel.z);
    if (glm::length(flat) > 0.05f && a->angularSpeed() > 0 && dt > 0)
      t->setRotation(
          RotateTowards(t->rotation(), LookRotation(glm::normalize(flat)), a->angularSpeed() * dt));
    // Arrived: within the stopping distance (or as good as at the point) the agent stops dead.
    // The path is never shorter than the straight line, so only an agent that near the target
    // walks its path to measure it.
    const float stopAt = std::max(a->stoppingDistance(), 0.05f);
    if (a->requested && !a->arrived && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
        dtVdist(ag->npos, ag->corridor.getTarget()) <= stopAt && RemainingDistance(*a) <= stopAt) {
      a->arrived = true;
      impl_->crowd->resetMoveTarget(a->crowdIndex);
      dtVset(ag->vel, 0, 0, 0);
      dtVset(ag->nvel, 0, 0, 0);
      dtVset(ag->dvel, 0, 0, 0);
    }
    a->version = t->version();
  }
}

// ---- agent ----

NavAgent::~NavAgent() = default;

static NavWorld* NavOf(const Component& c) {
  SceneObject* o = c.sceneObject();
  if (!o || o->isTemplate() || !o->world()) return nullptr;
  return &NavWorld::Of(*o->world());
}

void NavAgent::OnEnable() {
  if (auto* m = NavOf(*this)) m->Add(*this);
}
void NavAgent::OnDisable() {
  SceneObject* o = sceneObject();
  if (o && o->world())
    if (auto* m = o->world()->GetModule<NavWorld>()) m->Remove(*this);
}
void NavAgent::setSpeed(float v) {
  _speed = v;
  if (auto* m = NavOf(*this)) m->ApplyParams(*this);
}
void NavAgent::setAcceleration(float v) {
  _acceleration = v;
  if (auto* m = NavOf(*this)) m->ApplyParams(*this);
}
void NavAgent::setIsStopped(bool v) {
  stopped_ = v;
  if (auto* m = NavOf(*this)) m->ApplyParams(*this);
}
bool NavAgent::SetDestination(const Vec3& target) {
  auto* m = NavOf(*this);
  if (!m || !isActiveAndEnabled()) return false;
  return m->RequestTarget(*this, target);
}
void NavAgent::ResetPath() {
  if (auto* m = NavOf(*this)) m->ResetTarget(*this);
}
Vec3 NavAgent::velocity() const {
  auto* m = NavOf(*this);
  return m ? m->Velocity(*this) : Vec3(0);
}
bool NavAgent::pathPending() const {
  auto* m = NavOf(*this);
  return m && m->PathPending(*this);
}
bool NavAgent::hasPath() const {
  auto* m = NavOf(*this);
  return m && m->HasPath(*this);
}
float NavAgent::remainingDistance() const {
  auto* m = NavOf(*this);
  return m ? m->RemainingDistance(*this) : 0.f;
}
bool NavAgent::Warp(const Vec3& p) {
  auto* m = NavOf(*this);
  return m && isActiveAndEnabled() && m->Warp(*this, p);
}

void NavDestination::Start() {
  NavAgent* a = GetComponent<NavAgent>();
  if (!a || !_target) {
    Log::Warning("NavDestination on " + sceneObject()->name() + ": " +
                 (a ? "_target is not set" : "no NavAgent on the object") + "; nothing walks.");
    return;
  }
  a->SetDestination(_target->position());
}

void RegisterNavTypes() {
  auto& r = TypeRegistry::get();
  r.Asset<NavMeshSettings>("NavMeshSettings");
  r.Component<NavigationStatic>("NavigationStatic");
  r.Component<NavAgent>("NavAgent");
  r.Component<NavDestination>("NavDestination");
}

}  // namespace platform
