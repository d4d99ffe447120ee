/*
 * Evaluates keyframed curves by finding the two keys around a time and blending their values. The
 * search needs keys in time order, which the constructor and AddKey keep.
 */
#include "platform/curve/curve.h"

#include <algorithm>

namespace platform {

Curve::Curve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {
  std::stable_sort(keys_.begin(), keys_.end(), [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
  return Curve({{t0, v0, CurveMode::Linear}, {t1, v1, CurveMode::Linear}});
}

Curve Curve::EaseInOut(float t0, float v0, float t1, float v1) {
  return Curve({{t0, v0, CurveMode::EaseInOut}, {t1, v1, CurveMode::EaseInOut}});
}

void Curve::AddKey(const CurveKey& key) {
  // A key goes after existing ones with the same time, matching the stable sort above.
  auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                             [](float t, const CurveKey& k) { return t < k.time; });
  keys_.insert(at, key);
}

float Curve::Evaluate(float t) const {
  if (keys_.empty()) return 0.f;
  if (t <= keys_.front().time) return keys_.front().value;
  if (t >= keys_.back().time) return keys_.back().value;
  // First key strictly after t; the segment starts one before it.
  auto next = std::upper_bound(keys_.begin(), keys_.end(), t, [](float x, const CurveKey& k) { return x < k.time; });
  // The early returns leave t strictly between the first and last times, so both neighbours exist.
  const CurveKey& b = *next;
  const CurveKey& a = *(next - 1);
  const float span = b.time - a.time;
  if (span <= 0) return b.value;
  float s = (t - a.time) / span;
  // Only the starting key's mode counts. From 0 to 10 at s = 0.25, easing gives s = 0.15625 and a
  // result of 1.5625.
  if (a.mode == CurveMode::EaseInOut) s = s * s * (3.f - 2.f * s);
  return a.value + (b.value - a.value) * s;
}

void RegisterCurveTypes() {
  auto& r = TypeRegistry::get();
  r.Struct<CurveKey>("CurveKey");
  r.Struct<Curve>("Curve");
}

}  // namespace platform
