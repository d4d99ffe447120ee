#pragma once
#include <vector>

#include <glm/glm.hpp>

namespace platform {

// World-space lines that tools and probes ask for during a frame; the renderer draws them on top
// in development builds and the list is cleared after each drawn (or skipped) frame.
struct DebugLine {
  glm::vec3 from{0.0f};
  glm::vec3 to{0.0f};
  glm::vec4 color{1.0f};
};

class DebugDraw {
 public:
  static void Line(const glm::vec3& from, const glm::vec3& to, const glm::vec4& color) {
    if (s_enabled) Lines().push_back({from, to, color});
  }
  static std::vector<DebugLine>& Lines() {
    static std::vector<DebugLine> lines;
    return lines;
  }
  static void Clear() { Lines().clear(); }
  static bool enabled() { return s_enabled; }
  static void setEnabled(bool value) { s_enabled = value; }

 private:
#ifdef NDEBUG
  static inline bool s_enabled = false;
#else
  static inline bool s_enabled = true;
#endif
};

}  // namespace platform
