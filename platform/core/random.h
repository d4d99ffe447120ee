#pragma once
#include <cstdint>
#include <random>

namespace platform {

// The one global generator. Seeded, with the headless clock, a run repeats exactly.
class Random {
 public:
  static void InitState(uint64_t seed);
  // Integer in [min, max); returns min when max <= min.
  static int Range(int min, int max);
  // Real in [min, max] (either order).
  static float Range(float min, float max);
  // Real in [0, 1].
  static float value();
  static uint64_t seed();

 private:
  static std::mt19937_64& engine();
};

}  // namespace platform
