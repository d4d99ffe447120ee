/*
 * Defines the shared clock state; Reset replaces it whole, settings included.
 */
#include "platform/core/time.h"

namespace platform {

Time::State Time::s;

void Time::Reset() { s = State{}; }

}  // namespace platform
