#pragma once
#include "app/options.h"

namespace app {
// Boots the game as the options say and runs it; returns the process exit code.
int Run(const Options& options);
}  // namespace app
