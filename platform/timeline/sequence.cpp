/*
 * Turns the marker definitions of a cut-scene into live marker objects and checks its times on the
 * way. DoBuild does the work for both entries, OnLoaded for files and Build for code, which differ
 * only in the exception they throw. It asks MarkerTypes for an object per definition, so a custom
 * kind must be registered before a sequence using it is built.
 */
#include "platform/timeline/sequence.h"

#include <algorithm>
#include <cmath>

#include "platform/assets/asset_database.h"

namespace platform {

// A function-local static is built on first use, so Register works even from another file's static
// initialiser.
std::unordered_map<std::string, std::function<std::unique_ptr<SignalMarker>()>>& MarkerTypes::makers() {
  static std::unordered_map<std::string, std::function<std::unique_ptr<SignalMarker>()>> m = [] {
    std::unordered_map<std::string, std::function<std::unique_ptr<SignalMarker>()>> init;
    init["SignalMarker"] = [] { return std::make_unique<SignalMarker>(); };
    return init;
  }();
  return m;
}

std::unique_ptr<SignalMarker> MarkerTypes::Make(const std::string& name) {
  auto it = makers().find(name);
  return it == makers().end() ? nullptr : it->second();
}

std::vector<std::string> MarkerTypes::Names() {
  std::vector<std::string> out;
  for (auto& [n, _] : makers()) out.push_back(n);
  // The map has no fixed order; sorting keeps the error text in DoBuild steady.
  std::sort(out.begin(), out.end());
  return out;
}

// Returns an empty string on success, else the message, with the path of the bad value in `where`,
// such as /fields/_transformTracks/1/_keys/2/t for the third key of the second track. On failure
// tracks_ keeps just the marker tracks finished before the bad one.
std::string CutsceneSequence::DoBuild(std::string& where) {
  tracks_.clear();
  if (!std::isfinite(_duration) || _duration < 0) {
    where = "/fields/_duration";
    return "expected a duration of 0 (from the content) or more seconds";
  }
  for (size_t t = 0; t < _transformTracks.size(); ++t) {
    const auto& keys = _transformTracks[t]._keys;
    // Compares each key with the one before it, so equal times pass.
    for (size_t k = 1; k < keys.size(); ++k)
      if (keys[k].t < keys[k - 1].t) {
        where = "/fields/_transformTracks/" + std::to_string(t) + "/_keys/" + std::to_string(k) + "/t";
        return "key times go backwards (expected increasing times)";
      }
  }
  for (size_t t = 0; t < _activationTracks.size(); ++t)
    for (size_t r = 0; r < _activationTracks[t]._ranges.size(); ++r) {
      const auto& range = _activationTracks[t]._ranges[r];
      if (range._end < range._start) {
        where = "/fields/_activationTracks/" + std::to_string(t) + "/_ranges/" + std::to_string(r);
        return "the range ends before it starts";
      }
    }
  for (size_t t = 0; t < _markerTracks.size(); ++t) {
    MarkerTrack track;
    track.name = _markerTracks[t]._name;
    for (size_t m = 0; m < _markerTracks[t]._markers.size(); ++m) {
      const auto& def = _markerTracks[t]._markers[m];
      const std::string base =
          "/fields/_markerTracks/" + std::to_string(t) + "/_markers/" + std::to_string(m);
      auto marker = MarkerTypes::Make(def._type);
      if (!marker) {
        std::string known;
        for (auto& n : MarkerTypes::Names()) known += (known.empty() ? "" : ", ") + n;
        where = base + "/_type";
        return "unknown marker kind \"" + def._type + "\" (expected one of: " + known + ")";
      }
      if (!std::isfinite(def._time) || def._time < 0) {
        where = base + "/_time";
        return "expected a time of 0 or more seconds";
      }
      marker->time = def._time;
      marker->name = def._name;
      marker->signal = def._signal;
      track.markers.push_back(std::move(marker));
    }
    tracks_.push_back(std::move(track));
  }
  return {};
}

void CutsceneSequence::OnLoaded() {
  std::string where;
  const std::string what = DoBuild(where);
  if (!what.empty()) throw AssetError(AssetDatabase::get().FileFor(assetPath()).string(), where, what);
}

void CutsceneSequence::Build() {
  std::string where;
  const std::string what = DoBuild(where);
  if (!what.empty()) throw ArgumentException("Cut-scene " + name() + ": " + where + ": " + what);
}

double CutsceneSequence::duration() const {
  if (_duration > 0) return _duration;
  double end = 0;
  for (const auto& t : _transformTracks)
    if (!t._keys.empty()) end = std::max(end, static_cast<double>(t._keys.back().t));
  for (const auto& t : _activationTracks)
    for (const auto& r : t._ranges) end = std::max(end, r._end);
  for (const auto& t : tracks_)
    for (const auto& m : t.markers) end = std::max(end, m->time);
  return end;
}

}  // namespace platform
