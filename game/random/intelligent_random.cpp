/*
 * Draws integers from ranges or weighted outcomes, and a float around zero, with platform::Random
 * as the source.
 */
#include "game/random/intelligent_random.h"

namespace engine::random {

int32_t IntelligentRandom::GetRandomWithField(const std::vector<RandomFieldInfo>& fieldInfos) {
  if (fieldInfos.empty()) throw platform::IndexOutOfRangeException("Index was outside the bounds of the array.");
  const int index = platform::Random::Range(0, static_cast<int>(fieldInfos.size()));
  return fieldInfos[static_cast<size_t>(index)].GetRandomValue();
}

int32_t IntelligentRandom::CustomRandom(const std::vector<DataRandom>& dataRandoms) {
  const int r = platform::Random::Range(0, 100);
  float s = 0;
  for (const DataRandom& d : dataRandoms) {
    // Each outcome owns the rolls from s up to s plus its percent: with 30 and 70, rolls 0 to 29
    // give the first and 30 to 99 the second.
    if (s <= static_cast<float>(r) && static_cast<float>(r) < s + d.percent()) return d.value();
    s += d.percent();
  }
  if (!dataRandoms.empty() && s == 100.f) return 0;
  throw platform::ArgumentException("The data random is not right, please give total 100 right percents");
}

float IntelligentRandom::RandomParabola(float value) {
  const float u = platform::Random::value();
  // Shifts the draw to be centred on zero: 0.25 with a value of 4 gives -2.
  return (u - 0.5f) * 2.f * value;
}

}  // namespace engine::random
