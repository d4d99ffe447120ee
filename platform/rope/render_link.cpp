/*
 * Installs the sink that copies each published rope tube into a mesh filter and mesh renderer on
 * the rope's object, adding those components when they are missing. An empty tube switches the
 * renderer off, and the next tube with vertices switches it on again.
 */
#include "platform/rope/render_link.h"

#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/rope/mesh_renderer.h"
#include "platform/runtime/scene_object.h"

namespace platform {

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
    // The name tells the rope's own mesh from another one on the filter, which is replaced rather
    // than overwritten.
    if (!filter->sharedMesh() || filter->sharedMesh()->name() != "RopeTube")
      filter->setMesh(std::make_shared<Mesh>("RopeTube"));
    Mesh& mesh = *filter->sharedMesh();
    mesh.Clear();
    mesh.setVertices(tube.vertices);
    mesh.setNormals(tube.normals);
    mesh.setTriangles(tube.indices);
    // The renderer draws one colour per mesh: the particles' mean colour.
    Vec4 sum(0);
    for (const Color& c : tube.colors) sum += c.vec4();
    // The count is not zero here, because BuildTubeMesh adds a colour with every vertex and an
    // empty tube has already returned.
    sum /= static_cast<float>(tube.colors.size());
    MaterialPropertyBlock block;
    block.SetColor(kBaseColor, Color(sum.x, sum.y, sum.z, sum.w));
    drawer->SetPropertyBlock(block);
  });
}

}  // namespace platform
