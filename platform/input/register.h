#pragma once

namespace platform {
// Registers the input components (Joystick) by name; safe to call more than once.
void RegisterInputTypes();
}  // namespace platform
