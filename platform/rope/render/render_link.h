#pragma once
// Draws rope tubes through the renderer: each rope mesh renderer feeds a mesh filter and a mesh
// renderer on its object.

namespace platform {
// Installs the mesh hand-over (idempotent). Call once at start-up.
void LinkRopeToRenderer();
}  // namespace platform
