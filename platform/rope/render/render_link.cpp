#include "platform/rope/render/render_link.h"

#include <algorithm>

#include "platform/render/camera.h"
#include "platform/render/draw_list.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/rope/mesh_renderer.h"
#include "platform/runtime/scene_object.h"
#include "platform/runtime/world.h"

namespace platform {

namespace {
// The filter's meshes this link makes, known again by name on later frames.
constexpr const char* kTubeName = "RopeTube";
constexpr const char* kShadowName = "RopeShadow";

// The mesh keeps the rings' colours opaque.
bool SameColors(const std::vector<Color>& drawn, const std::vector<Color>& rings) {
  if (drawn.size() != rings.size()) return false;
  for (size_t i = 0; i < drawn.size(); ++i)
    if (drawn[i].r != rings[i].r || drawn[i].g != rings[i].g || drawn[i].b != rings[i].b) return false;
  return true;
}
// The tube casts its shadow with a strip across the sun: its outline seen from the sun, two
// triangles a section where the tube has sixteen, every one set up again by each shadow pass.
// Made again each drawn frame (the sun may turn while the rope rests), and kept when it comes out
// the same, so the shadow map keeps what it drew.
void CastFromRibbon(RopeMeshRenderer& r) {
  auto* filter = r.GetComponent<MeshFilter>();
  if (!filter || !filter->sharedMesh() || filter->sharedMesh()->name() != kTubeName) return;
  const Light* sun = Light::main();
  if (!sun || !sun->_shadows) return;
  const Vec3 towards = Vec3(r.transform()->worldToLocalMatrix() * Vec4(-sun->direction(), 0));
  const TubeMesh& ribbon = r.ShadowRibbon(towards);
  if (ribbon.vertices.empty()) {
    filter->setShadowCaster(nullptr);
    return;
  }
  Mesh* mesh = filter->shadowCaster();
  if (!mesh || mesh->name() != kShadowName) {
    filter->setShadowCaster(std::make_shared<Mesh>(kShadowName));
    mesh = filter->shadowCaster();
  }
  if (mesh->vertices() == ribbon.vertices && mesh->triangles() == ribbon.indices) return;
  mesh->Clear();
  mesh->setVertices(ribbon.vertices);
  mesh->setNormals(ribbon.normals);
  mesh->setTriangles(ribbon.indices);
}
}  // namespace

void LinkRopeToRenderer() {
  RopeMeshRenderer::SetMeshSink([](RopeMeshRenderer& r, const TubeMesh& tube) {
    SceneObject* o = r.sceneObject();
    auto* filter = o->GetComponent<MeshFilter>();
    auto* drawer = o->GetComponent<MeshRenderer>();
    if (tube.vertices.empty()) {
      if (drawer) drawer->setEnabled(false);
      return;
    }
    if (!filter) filter = o->AddComponent<MeshFilter>();
    if (!drawer) drawer = o->AddComponent<MeshRenderer>();
    if (!drawer->enabled()) drawer->setEnabled(true);
    if (!filter->sharedMesh() || filter->sharedMesh()->name() != kTubeName)
      filter->setMesh(std::make_shared<Mesh>(kTubeName));
    Mesh& mesh = *filter->sharedMesh();
    // A rope at rest gives the same tube frame after frame: keep the mesh (and its version, so
    // nothing downstream, the shadow map included, is redone).
    if (mesh.vertices() == tube.vertices && mesh.normals() == tube.normals && mesh.triangles() == tube.indices &&
        SameColors(mesh.colors(), tube.colors))
      return;
    mesh.Clear();
    mesh.setVertices(tube.vertices);
    mesh.setNormals(tube.normals);
    // Each ring keeps its particle's colour; the drawer carries their mean opacity, which
    // decides whether the tube is blended.
    std::vector<Color> colors(tube.colors.size());
    float alpha = 0;
    for (size_t i = 0; i < colors.size(); ++i) {
      const Color& c = tube.colors[i];
      colors[i] = Color(c.r, c.g, c.b, 1);
      alpha += c.a;
    }
    if (!colors.empty()) alpha /= static_cast<float>(colors.size());
    mesh.setColors(std::move(colors));
    mesh.setTriangles(tube.indices);
    // Capped at both ends, the tube closes.
    mesh.setClosed(true);
    MaterialPropertyBlock block;
    block.SetColor(kBaseColor, Color(1, 1, 1, tube.colors.empty() ? 1.f : alpha));
    drawer->SetPropertyBlock(block);
  });
  // Tubes are built for drawn frames only, before the scene's meshes are gathered.
  SetDrawListProvider("rope tubes", draw_order::kPrepare, [](World& world, const Camera*, DrawList&) {
    for (RopeMeshRenderer* r : world.FindAll<RopeMeshRenderer>())
      if (r->enabled()) {
        r->Publish();
        CastFromRibbon(*r);
      }
  });
}

}  // namespace platform
