/*
 * Finds a tracing debugger through procfs and stops the process for it.
 */
#include "game/guards/debugger.h"

#include <csignal>
#include <fstream>
#include <string>

#include "platform/core/log.h"

namespace game::guards {

bool DebuggerAttached() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The label is 10 characters; stoi skips the tab after it.
    if (line.rfind("TracerPid:", 0) == 0) return std::stoi(line.substr(10)) != 0;
  }
  return false;
}

void BreakIfDebugging() {
  if (!DebuggerAttached()) return;
  platform::Log::Break();
  std::raise(SIGTRAP);
}

}  // namespace game::guards
