#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/event.h"
#include "platform/runtime/component.h"
#include "platform/timeline/sequence.h"

namespace platform {

// Which scene object a track of the sequence moves or switches.
struct TrackBinding {
  static void Reflect(TypeBuilder<TrackBinding>& b) {
    b.field("_track", &TrackBinding::_track).field("_object", &TrackBinding::_object);
  }
  std::string _track;
  Ref<SceneObject> _object;
};

enum class CutsceneState { Stopped, Playing, Paused };

// Plays a cut-scene sequence on the scaled game clock. Passing a marker sends its signal
// to the signal receivers on this object. Playback ends at the root duration (the whole
// sequence unless changed while playing) and stops there.
// Operations by name: "Play", "Pause", "Resume", "Stop".
class CutscenePlayer : public Component {
 public:
  static void Reflect(TypeBuilder<CutscenePlayer>& b) {
    b.field("_asset", &CutscenePlayer::_asset)
        .field("_playOnStart", &CutscenePlayer::_playOnStart)
        .field("_bindings", &CutscenePlayer::_bindings);
  }
  CutscenePlayer();
  CutscenePlayer(const CutscenePlayer& o);

  Asset* asset() const { return _asset.get(); }
  // The asset as a track sequence; null when it is none.
  CutsceneSequence* sequence() const { return dynamic_cast<CutsceneSequence*>(_asset.get()); }
  void setAsset(Asset* a) { _asset = Ref<Asset>(a); }

  // From the start; the root duration becomes the sequence's duration.
  void Play() { PlayFrom(0); }
  // The same from a given time; markers exactly there are sent on the first step.
  void PlayFrom(double startTime);
  void Pause();
  void Resume();
  // Back to the start, not playing.
  void Stop();

  CutsceneState state() const { return state_; }
  bool isPlaying() const { return state_ == CutsceneState::Playing; }
  double time() const { return time_; }
  // Moves the play head and poses the tracks there; markers on the way are not sent.
  void setTime(double t);
  // The sequence's full duration (0 without a sequence).
  double duration() const;
  // Where the current playback ends.
  double rootDuration() const { return rootDuration_; }
  void SetRootDuration(double d);

  // Raised by Play and Resume.
  Event<> OnStarted;
  Event<> OnPaused;
  // Raised when playback ends at the root duration or by Stop.
  Event<> OnStopped;

  // Advances playback by `dt` seconds; Update calls it with the frame time.
  void Advance(double dt);

  void Awake() override;
  void Start() override;
  void Update() override;

  Ref<Asset> _asset;
  bool _playOnStart = false;
  std::vector<TrackBinding> _bindings;

 private:
  struct StartPose {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
  };
  SceneObject* Bound(const std::string& track) const;
  void Evaluate(double t);
  void Deliver(const SignalMarker& m);
  void Register();

  CutsceneState state_ = CutsceneState::Stopped;
  double time_ = 0;
  double rootDuration_ = 0;
  bool fresh_ = false;
  uint64_t generation_ = 0;
  std::vector<StartPose> startPoses_;  // per transform track
};

}  // namespace platform

PLATFORM_ENUM_NAMES(platform::CutsceneState, {"Stopped", platform::CutsceneState::Stopped},
                    {"Playing", platform::CutsceneState::Playing},
                    {"Paused", platform::CutsceneState::Paused})
