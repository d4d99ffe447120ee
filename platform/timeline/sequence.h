#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/registry.h"
#include "platform/core/math.h"

namespace platform {

// A signal is an asset whose identity is the message: receivers react per signal asset.
class SignalAsset : public Asset {
 public:
  static void Reflect(TypeBuilder<SignalAsset>&) {}
};

// A point in time on a marker track that sends its signal when playback passes it.
// Game code derives its own marker kinds and registers them by name.
class SignalMarker {
 public:
  virtual ~SignalMarker() = default;
  double time = 0;
  std::string name;
  Ref<SignalAsset> signal;
};

// Marker kinds by the name written in the sequence files ("SignalMarker" is built in).
class MarkerTypes {
 public:
  template <class T>
  static void Register(const std::string& name) {
    static_assert(std::is_base_of_v<SignalMarker, T>);
    makers()[name] = [] { return std::unique_ptr<SignalMarker>(std::make_unique<T>()); };
  }
  // Null for a name never registered.
  static std::unique_ptr<SignalMarker> Make(const std::string& name);
  static std::vector<std::string> Names();

 private:
  static std::unordered_map<std::string, std::function<std::unique_ptr<SignalMarker>()>>& makers();
};

struct MarkerDef {
  static void Reflect(TypeBuilder<MarkerDef>& b) {
    b.field("_type", &MarkerDef::_type)
        .field("_name", &MarkerDef::_name)
        .field("_time", &MarkerDef::_time)
        .field("_signal", &MarkerDef::_signal);
  }
  std::string _type = "SignalMarker";
  std::string _name;
  double _time = 0;
  Ref<SignalAsset> _signal;
};

struct MarkerTrackDef {
  static void Reflect(TypeBuilder<MarkerTrackDef>& b) {
    b.field("_name", &MarkerTrackDef::_name).field("_markers", &MarkerTrackDef::_markers);
  }
  std::string _name = "Markers";
  std::vector<MarkerDef> _markers;
};

struct TransformKey {
  static void Reflect(TypeBuilder<TransformKey>& b) {
    b.field("t", &TransformKey::t)
        .field("position", &TransformKey::position)
        .field("rotation", &TransformKey::rotation);
  }
  float t = 0;
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
};

// Moves the object bound to `_name`. Relative keys are offsets from the pose the object
// had when playback started (a vehicle drives off from wherever it is parked).
struct TransformTrack {
  static void Reflect(TypeBuilder<TransformTrack>& b) {
    b.field("_name", &TransformTrack::_name)
        .field("_relative", &TransformTrack::_relative)
        .field("_keys", &TransformTrack::_keys);
  }
  std::string _name;
  bool _relative = true;
  std::vector<TransformKey> _keys;
};

struct ActiveRange {
  static void Reflect(TypeBuilder<ActiveRange>& b) {
    b.field("_start", &ActiveRange::_start).field("_end", &ActiveRange::_end);
  }
  double _start = 0;
  double _end = 0;
};

// The bound object is active inside its ranges ([start, end)) and inactive outside them.
struct ActivationTrack {
  static void Reflect(TypeBuilder<ActivationTrack>& b) {
    b.field("_name", &ActivationTrack::_name).field("_ranges", &ActivationTrack::_ranges);
  }
  std::string _name;
  std::vector<ActiveRange> _ranges;
};

// The built markers of one marker track, in the order the file lists them.
struct MarkerTrack {
  std::string name;
  std::vector<std::unique_ptr<SignalMarker>> markers;
};

// A cut-scene: transform, activation and marker tracks on one time line.
class CutsceneSequence : public Asset {
 public:
  static void Reflect(TypeBuilder<CutsceneSequence>& b) {
    b.field("_duration", &CutsceneSequence::_duration)
        .field("_transformTracks", &CutsceneSequence::_transformTracks)
        .field("_activationTracks", &CutsceneSequence::_activationTracks)
        .field("_markerTracks", &CutsceneSequence::_markerTracks);
  }
  // Builds the markers by kind; an unknown kind or a bad time is an AssetError.
  void OnLoaded() override;
  // The same for sequences made in code; throws ArgumentException.
  void Build();

  // `_duration` when set, else the end of the last key, range or marker.
  double duration() const;
  // The first marker track; null when the sequence has none.
  const MarkerTrack* markerTrack() const { return tracks_.empty() ? nullptr : &tracks_.front(); }
  const std::vector<MarkerTrack>& markerTracks() const { return tracks_; }

  double _duration = 0;
  std::vector<TransformTrack> _transformTracks;
  std::vector<ActivationTrack> _activationTracks;
  std::vector<MarkerTrackDef> _markerTracks;

 private:
  std::string DoBuild(std::string& where);
  std::vector<MarkerTrack> tracks_;
};

}  // namespace platform
