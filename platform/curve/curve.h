#pragma once
#include <cstdint>
#include <vector>

#include "platform/assets/registry.h"

namespace platform {

// How a curve runs from one key to the next.
enum class CurveMode : int32_t { Linear = 0, EaseInOut = 1 };

// One key of a curve: the value at a time and the shape of the run to the next key.
struct CurveKey {
  float time = 0;
  float value = 0;
  CurveMode mode = CurveMode::Linear;

  static void Reflect(TypeBuilder<CurveKey>& b) {
    b.field("time", &CurveKey::time).field("value", &CurveKey::value).field("mode", &CurveKey::mode);
  }
};

// A keyframed curve evaluated at a time (usually a fraction 0..1). Before the first key it
// holds the first value, after the last key the last value; a curve without keys reads 0.
// Authored keys are listed in time order.
class Curve {
 public:
  Curve() = default;
  explicit Curve(std::vector<CurveKey> keys);

  static Curve Linear(float t0, float v0, float t1, float v1);
  // Flat at both ends: v0 + (v1 - v0) * (3s^2 - 2s^3).
  static Curve EaseInOut(float t0, float v0, float t1, float v1);

  float Evaluate(float t) const;
  // Keeps the keys ordered by time.
  void AddKey(const CurveKey& key);
  const std::vector<CurveKey>& keys() const { return keys_; }

  static void Reflect(TypeBuilder<Curve>& b) { b.field("keys", &Curve::keys_); }

 private:
  std::vector<CurveKey> keys_;
};

// Registers "CurveKey" and "Curve" for authored fields (idempotent).
void RegisterCurveTypes();

}  // namespace platform

PLATFORM_ENUM_NAMES(platform::CurveMode, {"Linear", platform::CurveMode::Linear},
                    {"EaseInOut", platform::CurveMode::EaseInOut})
