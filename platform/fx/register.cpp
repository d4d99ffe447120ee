/*
 * Registers the particle types by name, after the render types, and installs a provider that turns
 * live particles into draw list entries for a camera.
 */
#include "platform/fx/register.h"

#include "platform/fx/particles.h"
#include "platform/render/camera.h"
#include "platform/render/draw_list.h"
#include "platform/render/register.h"
#include "platform/runtime/world.h"

namespace platform {
void RegisterFxTypes() {
  RegisterRenderTypes();
  auto& r = TypeRegistry::get();
  r.Struct<ParticleBurst>("ParticleBurst");
  r.Component<ParticleEffect>("ParticleEffect");
  // Live particles, one batch per picture; only a frame with a camera shows them.
  SetDrawListProvider("particles", draw_order::kEffects, [](World& world, const Camera* camera, DrawList& out) {
    if (!camera) return;
    for (ParticleEffect* e : world.FindAll<ParticleEffect>()) {
      // Disabling an effect hides its particles at once, while a stopped but enabled one is still
      // drawn until its last particle dies.
      if (!e->enabled() || e->particles().empty()) continue;
      auto& batch = out.ParticlesOf(e->_sprite.get()).particles;
      for (auto& p : e->particles()) batch.push_back({e->WorldPosition(p), p.size, e->ColorOf(p)});
    }
  });
}
}  // namespace platform
