/*
 * Draws all values from one process-wide generator, so the order of calls decides what each caller
 * gets. Until InitState is called, the fixed default seed applies.
 */
#include "platform/core/random.h"

#include <algorithm>

namespace platform {

namespace {
uint64_t g_seed = 0x5eed;
}

std::mt19937_64& Random::engine() {
  static std::mt19937_64 e(g_seed);
  return e;
}

void Random::InitState(uint64_t seed) {
  g_seed = seed;
  engine().seed(seed);
}

uint64_t Random::seed() { return g_seed; }

int Random::Range(int min, int max) {
  // An empty range returns without drawing, so the sequence does not advance.
  if (max <= min) return min;
  // Unsigned span so extreme bounds do not overflow.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
  // For min -2 and max 3, span is 5 and r is 0 to 4, giving -2 to 2.
  const uint64_t r = engine()() % span;
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r));
}

float Random::value() {
  // 24 random bits over 2^24 - 1 reaches both ends of [0, 1].
  const uint64_t bits = engine()() >> 40;
  return static_cast<float>(static_cast<double>(bits) / static_cast<double>((1u << 24) - 1));
}

float Random::Range(float min, float max) {
  if (max < min) std::swap(min, max);
  return min + (max - min) * value();
}

}  // namespace platform
