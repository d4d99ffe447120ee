#pragma once
#include <vector>

#include "platform/assets/registry.h"
#include "platform/core/math.h"
#include "platform/runtime/component.h"

namespace platform {

class Rope;

// One frame along the smoothed rope, in the rope object's local frame.
struct RopeSection {
  Vec3 position{0, 0, 0};
  Vec3 tangent{0, 0, 1};
  Vec3 normal{0, 1, 0};
  Vec3 binormal{1, 0, 0};
  float thickness = 0;  // particle radius there
  Color color = Color::white();
  float mu = 0;  // normalised length from the start
};

// Builds a smooth curve through points (Catmull-Rom, `subdivisions` pieces per span) with frames carried
// along it without twisting. Radii and colours are interpolated.
void SmoothSections(const std::vector<Vec3>& points, const std::vector<float>& radii,
                    const std::vector<Color>& colors, int subdivisions, std::vector<RopeSection>& out);
// The section at normalised length mu (clamped to 0..1), interpolated; a default section when empty.
RopeSection SectionAt(const std::vector<RopeSection>& sections, float mu);
// SectionAt(SmoothSections(...), 1), to the bit for finite points, without keeping the sections.
RopeSection SmoothEndSection(const std::vector<Vec3>& points, const std::vector<float>& radii,
                             const std::vector<Color>& colors, int subdivisions);

// The smoothed curve of the rope on this object.
class RopePathSmoother : public Component {
 public:
  int32_t subdivisions = 4;

  // Rebuilds from the particles as they are now.
  void Rebuild();
  const std::vector<RopeSection>& sections() const { return sections_; }
  // The section at a normalised position from 0 (start) to 1 (end), from the particles as they are now.
  RopeSection GetSectionAt(float mu);
  // GetSectionAt(1), for a caller each frame: nothing kept, sections() left as it was.
  RopeSection GetEndSection();

  static void Reflect(TypeBuilder<RopePathSmoother>& b);

 private:
  std::vector<RopeSection> sections_;
  // The particles read for GetEndSection, kept so a frame allocates nothing.
  std::vector<Vec3> points_;
  std::vector<float> radii_;
  std::vector<Color> colors_;
};

}  // namespace platform
