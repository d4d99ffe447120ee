/*
 * Turns a score into short display text: the largest threshold it reaches picks the divisor and
 * suffix, and the format only sets how many decimals follow.
 */
#include "game/coin/normalization.h"

#include <fmt/format.h>

#include <cmath>

namespace engine::coin {

namespace {
int Decimals(const std::string& format) {
  const auto dot = format.find('.');
  if (dot == std::string::npos) return 0;
  int n = 0;
  for (size_t i = dot + 1; i < format.size() && (format[i] == '0' || format[i] == '#'); ++i) ++n;
  return n;
}

// Rounds halves away from zero, as number formats do for display.
std::string Fixed(double v, int decimals) {
  const double scale = std::pow(10.0, decimals);
  const double r = std::round(v * scale) / scale;
  return fmt::format("{:.{}f}", r, decimals);
}
}  // namespace

std::string Normalization::NormalizeScore(float Score, const std::string& format) {
  struct Step {
    float threshold;
    const char* suffix;
  };
  static constexpr Step steps[] = {{1e12f, "T"}, {1e9f, "B"}, {1e6f, "M"}, {1000.f, "K"}};
  const int d = Decimals(format);
  // Largest first, so 2500000 stops at M and gives "2.5M" with format "0.0" instead of matching K.
  for (const Step& s : steps)
    if (Score >= s.threshold) return Fixed(static_cast<double>(Score / s.threshold), d) + s.suffix;
  // Below 1000, negatives included, the text is a whole number whatever the format.
  return Fixed(static_cast<double>(Score), 0);
}

}  // namespace engine::coin
