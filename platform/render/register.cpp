/*
 * Fills the shared type registry with the rendering types under string names, sorted into structs,
 * assets and components.
 */
#include "platform/render/register.h"

#include "platform/input/register.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"

namespace platform {

void RegisterRenderTypes() {
  RegisterInputTypes();
  auto& r = TypeRegistry::get();
  // A plain struct, since it exists as an element of MeshFilter's morph list and not as a
  // component.
  r.Struct<MorphTarget>("MorphTarget");
  r.Asset<Material>("Material");
  r.Asset<Sprite>("Sprite");
  r.Component<MeshFilter>("MeshFilter");
  r.Component<MeshRenderer>("MeshRenderer");
  r.Component<SkinnedMeshRenderer>("SkinnedMeshRenderer");
  r.Component<SpriteRenderer>("SpriteRenderer");
  r.Component<Camera>("Camera");
  r.Component<Light>("Light");
  r.Component<VirtualCamera>("VirtualCamera");
  r.Component<CameraBrain>("CameraBrain");
}

}  // namespace platform
