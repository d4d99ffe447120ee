#include "platform/fx/register.h"

#include "platform/fx/particles.h"
#include "platform/render/register.h"

namespace platform {
void RegisterFxTypes() {
  RegisterRenderTypes();
  auto& r = TypeRegistry::get();
  r.Struct<ParticleBurst>("ParticleBurst");
  r.Component<ParticleEffect>("ParticleEffect");
}
}  // namespace platform
