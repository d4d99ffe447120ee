/*
 * Enters the rope's value structs, its blueprint asset and its components in the shared type
 * registry, each under a string equal to its C++ type name, through the registry call for its
 * kind.
 */
#include "platform/rope/rope_types.h"

namespace platform {

void RegisterRopeTypes() {
  auto& r = TypeRegistry::get();
  r.Struct<RopeShape>("RopeShape");
  r.Struct<RopeControlPoint>("RopeControlPoint");
  r.Struct<RopePath>("RopePath");
  r.Asset<RopeBlueprint>("RopeBlueprint");
  r.Component<RopeSolver>("RopeSolver");
  r.Component<Rope>("Rope");
  r.Component<RopeCursor>("RopeCursor");
  r.Component<ParticleAttachment>("ParticleAttachment");
  r.Component<RopeCollider>("RopeCollider");
  r.Component<RopeRigidBody>("RopeRigidBody");
  r.Component<RopePathSmoother>("RopePathSmoother");
  r.Component<RopeMeshRenderer>("RopeMeshRenderer");
}

}  // namespace platform
