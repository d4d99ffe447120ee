#pragma once

namespace platform {
// Registers the rendering components and assets by name (MeshFilter, MeshRenderer,
// SkinnedMeshRenderer, SpriteRenderer, Camera, Light, VirtualCamera, CameraBrain,
// Material, Sprite) and the input ones; safe to call more than once.
void RegisterRenderTypes();
}  // namespace platform
