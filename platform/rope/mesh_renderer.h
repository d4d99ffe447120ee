#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/assets/registry.h"
#include "platform/core/math.h"
#include "platform/rope/smoother.h"
#include "platform/runtime/component.h"

namespace platform {

// Triangle mesh data, ready for any renderer.
struct TubeMesh {
  std::vector<Vec3> vertices;
  std::vector<Vec3> normals;
  std::vector<Color> colors;
  std::vector<uint32_t> indices;  // three per triangle, counter-clockwise seen from outside
  void Clear() {
    vertices.clear();
    normals.clear();
    colors.clear();
    indices.clear();
  }
};

// A tube of `sides` sides around the sections, each ring of the section's thickness and colour,
// closed at both ends.
void BuildTubeMesh(const std::vector<RopeSection>& sections, int sides, float thicknessScale, TubeMesh& out);

// A flat strip along the sections, each one as wide as its tube and turned across `towardsLight`
// (perpendicular to it and to the tube): the tube's outline seen from the light, so its shadow is
// the tube's (a round tube's, a hair wider than a tube of few sides) with two triangles a
// section. Its ends are cut square where the tube's caps round them off. Its faces turn towards
// the light. Where the tube runs along the light the strip lies along the sections' binormal.
void BuildShadowRibbon(const std::vector<RopeSection>& sections, const Vec3& towardsLight, float thicknessScale,
                       TubeMesh& out);

// Draws the rope on this object as a smooth tube along its particles, each ring of its
// particle's radius and colour. The tube is built only when something asks for it (a drawn
// frame, or a caller of mesh()), at most once per frame: headless runs never build it. While
// disabled no mesh is made.
class RopeMeshRenderer : public Component {
 public:
  int32_t sides = 8;
  int32_t subdivisions = 4;
  float thicknessScale = 1;

  // Rebuilds the mesh from the particles as they are now (in the rope object's local frame).
  const TubeMesh& BuildMesh();
  // The mesh of the particles as they were at the end of the last frame (built now if needed).
  const TubeMesh& mesh();
  // Hands the mesh to the drawing layer when it changed since it was last handed over.
  void Publish();
  // The strip along the tube that casts its shadow (BuildShadowRibbon), of the particles as the
  // mesh was last built, `towardsLight` in this object's frame.
  const TubeMesh& ShadowRibbon(const Vec3& towardsLight);

  void OnEnable() override;
  void LateUpdate() override;
  void OnDisable() override;

  // Hands each built mesh to the drawing layer (an empty mesh when the renderer is switched off).
  using MeshSink = std::function<void(RopeMeshRenderer&, const TubeMesh&)>;
  static void SetMeshSink(MeshSink sink);

  static void Reflect(TypeBuilder<RopeMeshRenderer>& b);

 private:
  std::vector<RopeSection> sections_;
  TubeMesh mesh_;
  TubeMesh ribbon_;
  bool stale_ = true;       // the particles moved since the mesh was built
  bool published_ = false;  // the drawing layer has the mesh as built
};

}  // namespace platform
