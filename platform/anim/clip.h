#pragma once
#include <string>
#include <vector>

#include "platform/assets/registry.h"
#include "platform/core/math.h"

namespace platform {

struct Vec3Key {
  static void Reflect(TypeBuilder<Vec3Key>& b) { b.field("t", &Vec3Key::t).field("v", &Vec3Key::v); }
  float t = 0;
  Vec3 v{0, 0, 0};
};

// Rotation keys read as euler degrees [x, y, z] or a quaternion [x, y, z, w].
struct QuatKey {
  static void Reflect(TypeBuilder<QuatKey>& b) { b.field("t", &QuatKey::t).field("v", &QuatKey::v); }
  float t = 0;
  Quat v{1, 0, 0, 0};
};

// The keyed local pose of one bone. A bone is named by its object name (first match in
// the animated hierarchy) or by a path of names "Hips/Spine" from the animator's object.
struct BoneCurve {
  static void Reflect(TypeBuilder<BoneCurve>& b) {
    b.field("_bone", &BoneCurve::_bone)
        .field("_positions", &BoneCurve::_positions)
        .field("_rotations", &BoneCurve::_rotations)
        .field("_scales", &BoneCurve::_scales);
  }
  std::string _bone;
  std::vector<Vec3Key> _positions;
  std::vector<QuatKey> _rotations;
  std::vector<Vec3Key> _scales;
};

// Calls an operation by name on the animated object when playback passes `_time`.
struct ClipEventDef {
  static void Reflect(TypeBuilder<ClipEventDef>& b) {
    b.field("_time", &ClipEventDef::_time).field("_operation", &ClipEventDef::_operation);
  }
  float _time = 0;
  std::string _operation;
};

// Keyframed local positions, rotations and scales of named bones, sampled linearly
// (rotations spherically). Before the first key a curve holds its first value, after the
// last key its last one.
class AnimationClip : public Asset {
 public:
  static void Reflect(TypeBuilder<AnimationClip>& b) {
    b.field("_length", &AnimationClip::_length)
        .field("_loop", &AnimationClip::_loop)
        .field("_curves", &AnimationClip::_curves)
        .field("_events", &AnimationClip::_events);
  }
  // Checks the keys: times inside [0, length] and never decreasing. Throws AssetError.
  void OnLoaded() override;
  // The same checks for clips made in code; throws ArgumentException.
  void Validate() const;

  float length() const { return _length; }
  bool loop() const { return _loop; }
  const std::vector<BoneCurve>& curves() const { return _curves; }
  // Sorted by time.
  const std::vector<ClipEventDef>& events() const { return _events; }

  // Clip time for a play time: wrapped for looping clips, held at the ends otherwise.
  float ClipTime(double playTime) const;

  static Vec3 Sample(const std::vector<Vec3Key>& keys, float t);
  static Quat Sample(const std::vector<QuatKey>& keys, float t);

  float _length = 1;
  bool _loop = true;
  std::vector<BoneCurve> _curves;
  std::vector<ClipEventDef> _events;

 private:
  // Empty text when fine, else what is wrong and where (a JSON path under the clip).
  std::string Check(std::string& where) const;
};

}  // namespace platform
