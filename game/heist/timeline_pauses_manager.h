#pragma once
#include <vector>

#include "game/heist/pause_signal_emitter.h"
#include "platform/assets/registry.h"
#include "platform/runtime/runtime.h"
#include "platform/timeline/cutscene_player.h"

namespace game::heist {

// Makes the cut-scene player on its object pause at every pause marker of its sequence: the
// playback always ends at the next marker ahead, whose signal pauses the player.
class TimelinePausesManager : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<TimelinePausesManager>&) {}
  TimelinePausesManager() = default;
  TimelinePausesManager(const TimelinePausesManager& o) : platform::Component(o) {}

  // Every marker of kind T on the marker track of what `director` plays, in track order.
  template <class T>
  static std::vector<T*> GetAllMarkers(const platform::CutscenePlayer* director) {
    std::vector<T*> out;
    const platform::CutsceneSequence* seq = director ? director->sequence() : nullptr;
    const platform::MarkerTrack* track = seq ? seq->markerTrack() : nullptr;
    if (!track) return out;
    for (const auto& m : track->markers)
      if (auto* t = dynamic_cast<T*>(m.get())) out.push_back(t);
    return out;
  }

  void Awake() override;
  void OnDestroy() override;

  const std::vector<PauseSignalEmitter*>& markers() const { return _markers; }

 private:
  void SetupPauses();
  void UpdateTimelineDuration();

  platform::Ref<platform::CutscenePlayer> _director;
  std::vector<PauseSignalEmitter*> _markers;
  bool subscribed_ = false;
};

// Resumes the cut-scene player on its object a while after it was asked to (the leave
// cut-scene's pause signal calls it, so the van waits at the marker before driving on).
class CutsceneResumer : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<CutsceneResumer>& b) { b.field("_delay", &CutsceneResumer::_delay); }
  CutsceneResumer();
  void ResumeLater();
  void ResumeNow();
  float _delay = 0.5f;
};

}  // namespace game::heist
