#pragma once

namespace platform {
// Registers ParticleEffect and ParticleBurst by name; safe to call more than once.
void RegisterFxTypes();
}  // namespace platform
