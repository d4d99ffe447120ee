#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/exceptions.h"
#include "platform/core/random.h"

namespace engine::random {

// The half-open integer range [min, max).
struct RandomFieldInfo {
 public:
  RandomFieldInfo(int32_t min, int32_t max) : min_(min), max_(max) {}
  int32_t min() const { return min_; }
  int32_t max() const { return max_; }
  int32_t GetRandomValue() const { return platform::Random::Range(min_, max_); }

 private:
  int32_t min_;
  int32_t max_;
};

// One weighted outcome: `value` comes up `percent` times out of 100.
struct DataRandom {
 public:
  DataRandom(int32_t value, float percent) : value_(value), percent_(percent) {}
  int32_t value() const { return value_; }
  float percent() const { return percent_; }

 private:
  int32_t value_;
  float percent_;
};

class IntelligentRandom {
 public:
  // Each range has the same chance whatever its length; then a value inside it.
  static int32_t GetRandomWithField(const std::vector<RandomFieldInfo>& fieldInfos);
  static int32_t CustomRandom(const std::vector<DataRandom>& dataRandoms);
  // `numbersNeeds` elements drawn without repeating a position; at least one stays undrawn.
  template <class T>
  static std::vector<T> GetRandomsNotRepeated(const std::vector<T>* values, int32_t numbersNeeds) {
    if (!values) throw platform::ArgumentNullException();
    if (numbersNeeds < 0 || numbersNeeds >= static_cast<int32_t>(values->size()))
      throw platform::ArgumentOutOfRangeException();
    std::vector<T> work = *values;
    std::vector<T> out;
    out.reserve(static_cast<size_t>(numbersNeeds));
    for (int32_t i = 0; i < numbersNeeds; ++i) {
      const int index = platform::Random::Range(0, static_cast<int>(work.size()));
      T picked = work[static_cast<size_t>(index)];
      out.push_back(picked);
      // The first equal occurrence goes, as the list's own removal does.
      for (auto it = work.begin(); it != work.end(); ++it)
        if (*it == picked) {
          work.erase(it);
          break;
        }
    }
    return out;
  }
  template <class T>
  static std::vector<T> GetRandomsNotRepeated(const std::vector<T>& values, int32_t numbersNeeds) {
    return GetRandomsNotRepeated(&values, numbersNeeds);
  }
  // A real uniform in [-value, value].
  static float RandomParabola(float value);
};

}  // namespace engine::random
