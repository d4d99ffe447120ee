#pragma once
// The particle rope: solver, ropes, blueprints, cursor, pins, attachments, proxies, smoother, tube mesh.
#include "platform/rope/attachment.h"
#include "platform/rope/blueprint.h"
#include "platform/rope/cursor.h"
#include "platform/rope/mesh_renderer.h"
#include "platform/rope/proxies.h"
#include "platform/rope/rope.h"
#include "platform/rope/smoother.h"
#include "platform/rope/solver.h"

namespace platform {
// Registers the rope's authored types by name (idempotent).
void RegisterRopeTypes();
}  // namespace platform
