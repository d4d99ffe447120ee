/*
 * Enters the Joystick component in the type registry under its name.
 */
#include "platform/input/register.h"

#include "platform/input/joystick.h"

namespace platform {
void RegisterInputTypes() { TypeRegistry::get().Component<Joystick>("Joystick"); }
}  // namespace platform
