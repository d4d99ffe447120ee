#pragma once

namespace game::guards {

// True when a debugger is tracing this process.
bool DebuggerAttached();
// Asks the attached debugger to stop here; does nothing at all when none is attached, so a player
// who presses the key never loses the game.
void BreakIfDebugging();

}  // namespace game::guards
