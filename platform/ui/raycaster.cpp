/*
 * Keeps one process-wide pointer to the raycaster in use, without owning it.
 */
#include "platform/ui/raycaster.h"

namespace platform {

namespace {
UIRaycaster* g_raycaster = nullptr;
}

UIRaycaster* UIRaycaster::current() { return g_raycaster; }
void UIRaycaster::setCurrent(UIRaycaster* r) { g_raycaster = r; }

}  // namespace platform
