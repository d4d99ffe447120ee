#pragma once
// Couples the rope with the physics world: rope colliders read the shapes of physics colliders and
// rope rigid-body proxies push and pull physics bodies.

namespace platform {
// Installs the collider and body readers (idempotent). Call once at start-up, after the types are registered.
void LinkRopeToPhysics();
}  // namespace platform
