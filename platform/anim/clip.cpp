/*
 * Checks keyframe data and samples it at a given time. Check reports the first problem as a text
 * plus its location, and the load path and the in-code path both go through it, differing in the
 * exception they throw. Only OnLoaded sorts the events, since Validate is const. Sampling relies
 * on the key order that Check demands, because it finds keys by binary search.
 */
#include "platform/anim/clip.h"

#include <algorithm>
#include <cmath>

#include "platform/assets/asset_database.h"

namespace platform {

namespace {
template <class K>
std::string CheckKeys(const std::vector<K>& keys, float length, const std::string& base, std::string& where) {
  for (size_t i = 0; i < keys.size(); ++i) {
    const float t = keys[i].t;
    if (!std::isfinite(t) || t < 0 || t > length + 1e-4f) {
      where = base + "/" + std::to_string(i) + "/t";
      return "key time " + std::to_string(t) + " outside the clip (expected 0 to the length " +
             std::to_string(length) + ")";
    }
    // The comparison is strict, so two keys may share one time, which makes a sudden jump in the
    // value.
    if (i > 0 && t < keys[i - 1].t) {
      where = base + "/" + std::to_string(i) + "/t";
      return "key times go backwards (expected times in increasing order)";
    }
  }
  return {};
}

// Needs a non-empty list and a t not before the first key, or the subtraction wraps below zero.
// With keys at 0, 1 and 2 and t = 1.5, upper_bound stops at index 2 and the result is 1.
template <class K>
size_t Segment(const std::vector<K>& keys, float t) {
  // Index of the last key at or before t (keys are few; binary search keeps long clips cheap).
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const K& k) { return v < k.t; });
  return static_cast<size_t>(it - keys.begin()) - 1;
}
}  // namespace

std::string AnimationClip::Check(std::string& where) const {
  if (!std::isfinite(_length) || _length <= 0) {
    where = "/fields/_length";
    return "expected a length above 0 seconds";
  }
  for (size_t c = 0; c < _curves.size(); ++c) {
    const auto& cv = _curves[c];
    const std::string base = "/fields/_curves/" + std::to_string(c);
    if (cv._bone.empty()) {
      where = base + "/_bone";
      return "expected the bone's name";
    }
    std::string e;
    if (!(e = CheckKeys(cv._positions, _length, base + "/_positions", where)).empty()) return e;
    if (!(e = CheckKeys(cv._rotations, _length, base + "/_rotations", where)).empty()) return e;
    if (!(e = CheckKeys(cv._scales, _length, base + "/_scales", where)).empty()) return e;
  }
  for (size_t i = 0; i < _events.size(); ++i) {
    const auto& ev = _events[i];
    if (ev._operation.empty() || !std::isfinite(ev._time) || ev._time < 0 || ev._time > _length + 1e-4f) {
      where = "/fields/_events/" + std::to_string(i);
      return "expected an operation name and a time from 0 to the clip's length";
    }
  }
  return {};
}

void AnimationClip::OnLoaded() {
  std::string where;
  const std::string what = Check(where);
  if (!what.empty()) throw AssetError(AssetDatabase::get().FileFor(assetPath()).string(), where, what);
  // The stable sort keeps events with equal times in their listed order.
  std::stable_sort(_events.begin(), _events.end(),
                   [](const ClipEventDef& a, const ClipEventDef& b) { return a._time < b._time; });
}

void AnimationClip::Validate() const {
  std::string where;
  const std::string what = Check(where);
  if (!what.empty()) throw ArgumentException("Animation clip " + name() + ": " + where + ": " + what);
}

// Needs a length above 0 for fmod. With length 2, a looping clip maps 5 to 1, -0.5 to 1.5 and 2 to
// 0, while a clip that does not loop holds 2 for all times from 2 on.
float AnimationClip::ClipTime(double playTime) const {
  if (_loop) {
    double r = std::fmod(playTime, static_cast<double>(_length));
    if (r < 0) r += _length;
    return static_cast<float>(r);
  }
  return static_cast<float>(std::clamp(playTime, 0.0, static_cast<double>(_length)));
}

namespace {
// Held before the first key and after the last; `mix` blends the two keys around t.
template <class K, class V, class Mix>
V SampleKeys(const std::vector<K>& keys, float t, V rest, Mix mix) {
  if (keys.empty()) return rest;
  if (t <= keys.front().t) return keys.front().v;
  if (t >= keys.back().t) return keys.back().v;
  // The returns above leave only times strictly between the first and last key, so keys[i + 1]
  // exists. A single key never gets here.
  const size_t i = Segment(keys, t);
  const auto& a = keys[i];
  const auto& b = keys[i + 1];
  const float span = b.t - a.t;
  // Keys at 1 and 3 with t = 1.5 give a factor of 0.25.
  return mix(a.v, b.v, span > 0 ? (t - a.t) / span : 1.f);
}
}  // namespace

Vec3 AnimationClip::Sample(const std::vector<Vec3Key>& keys, float t) {
  return SampleKeys(keys, t, Vec3(0), [](const Vec3& a, const Vec3& b, float f) { return a + (b - a) * f; });
}

Quat AnimationClip::Sample(const std::vector<QuatKey>& keys, float t) {
  return SampleKeys(keys, t, Quat(1, 0, 0, 0), [](const Quat& a, const Quat& b, float f) { return glm::slerp(a, b, f); });
}

}  // namespace platform
