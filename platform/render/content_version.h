#pragma once
#include <atomic>
#include <cstdint>

namespace platform {

// Versions of drawable content (meshes, sprites) are unique across the process: the renderer keys
// its GPU copies by address and version, and a new object made at a freed one's address must never
// pass for the old one.
inline uint64_t NextContentVersion() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace platform
