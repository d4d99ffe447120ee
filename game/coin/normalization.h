#pragma once
#include <string>

namespace engine::coin {

// Short forms of large scores: 1.5K, 2.3M, ...
class Normalization {
 public:
  // `format` is a fixed-point pattern such as "0.0": as many decimals as digits after the point.
  static std::string NormalizeScore(float Score, const std::string& format);
};

class Maths {
 public:
  // Degrees: 180 and above come back as angle - 360.
  static float ResetAngle(float angle) { return angle >= 180.f ? angle - 360.f : angle; }
};

}  // namespace engine::coin
