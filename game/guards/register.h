#pragma once

namespace game::guards {
// Registers the guards' components by name (idempotent).
void RegisterGuardsTypes();
}  // namespace game::guards
