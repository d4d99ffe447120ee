/*
 * Sorts modules by ascending order(); the stable sort keeps equals in insertion order.
 */
#include "platform/runtime/module_host.h"

#include <algorithm>

namespace platform {

void ModuleHost::Sort() {
  std::stable_sort(modules_.begin(), modules_.end(),
                   [](const auto& a, const auto& b) { return a->order() < b->order(); });
}

}  // namespace platform
