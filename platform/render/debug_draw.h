#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/time.h"

namespace platform {

// World-space lines that tools and probes ask for during a frame; the renderer draws them on top
// in development builds. The list holds one frame's lines: the first line of a new frame drops
// the last frame's (so headless runs, which never draw, keep it small), and a drawn frame clears it.
struct DebugLine {
  glm::vec3 from{0.0f};
  glm::vec3 to{0.0f};
  glm::vec4 color{1.0f};
};

class DebugDraw {
 public:
  static void Line(const glm::vec3& from, const glm::vec3& to, const glm::vec4& color) {
    if (!s_enabled) return;
    DropStale();
    Lines().push_back({from, to, color});
  }
  static std::vector<DebugLine>& Lines() {
    static std::vector<DebugLine> lines;
    return lines;
  }
  // The lines asked for in the current frame.
  static const std::vector<DebugLine>& FrameLines() {
    DropStale();
    return Lines();
  }
  static void Clear() { Lines().clear(); }
  static bool enabled() { return s_enabled; }
  static void setEnabled(bool value) { s_enabled = value; }

 private:
  static void DropStale() {
    if (s_frame == Time::frameCount()) return;
    Lines().clear();
    s_frame = Time::frameCount();
  }
#ifdef NDEBUG
  static inline bool s_enabled = false;
#else
  static inline bool s_enabled = true;
#endif
  static inline int64_t s_frame = 0;
};

}  // namespace platform
