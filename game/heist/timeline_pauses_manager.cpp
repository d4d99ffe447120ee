/*
 * Stops a cut-scene at its pause markers by two means that work together: the playback end is
 * moved to the next marker ahead, and the marker's signal calls Pause on the player. The end is
 * worked out again whenever the player starts or pauses. A second component resumes the player
 * after a delay.
 */
#include "game/heist/timeline_pauses_manager.h"

#include "platform/timeline/signal_receiver.h"

namespace game::heist {

using platform::CutscenePlayer;
using platform::SignalReceiver;

void TimelinePausesManager::Awake() {
  _director = platform::Ref<CutscenePlayer>(GetComponent<CutscenePlayer>());
  _markers = GetAllMarkers<PauseSignalEmitter>(_director.get());
  // A missing player also gives an empty list, so SetupPauses can use the player without a null
  // check.
  if (!_markers.empty()) SetupPauses();
}

void TimelinePausesManager::SetupPauses() {
  CutscenePlayer* director = _director.get();
  director->OnStarted.Add(this, &TimelinePausesManager::UpdateTimelineDuration);
  director->OnPaused.Add(this, &TimelinePausesManager::UpdateTimelineDuration);
  subscribed_ = true;
  SignalReceiver* receiver = GetComponent<SignalReceiver>();
  if (!receiver) receiver = sceneObject()->AddComponent<SignalReceiver>();
  for (PauseSignalEmitter* m : _markers) {
    const platform::SignalAsset* signal = m->signal.get();
    if (!signal) continue;
    platform::SignalReaction* reaction = receiver->GetReaction(signal);
    if (!reaction) reaction = &receiver->AddReaction(signal);
    // The callback holds its own reference to the player and nothing of this component, so it does
    // not depend on this component staying alive.
    platform::Ref<CutscenePlayer> player = _director;
    reaction->callbacks.Add([player] {
      if (player) player->Pause();
    });
  }
}

void TimelinePausesManager::UpdateTimelineDuration() {
  CutscenePlayer* director = _director.get();
  if (!director) return;
  const double now = director->time();
  double d = director->duration();
  // Takes the first later marker, which relies on track order being time order. With markers at 2
  // and 5 and a duration of 10, the end is 2 at time 0, 5 when paused at 2, and 10 when paused at
  // 5. The strict comparison is what lets playback move past the marker it stands on.
  for (const PauseSignalEmitter* m : _markers)
    if (m->time > now) {
      d = m->time;
      break;
    }
  director->SetRootDuration(d);
}

void TimelinePausesManager::OnDestroy() {
  if (!subscribed_ || !_director) return;
  _director->OnStarted.Remove(this, &TimelinePausesManager::UpdateTimelineDuration);
  _director->OnPaused.Remove(this, &TimelinePausesManager::UpdateTimelineDuration);
}

CutsceneResumer::CutsceneResumer() {
  RegisterOperation("ResumeLater", &CutsceneResumer::ResumeLater);
  RegisterOperation("ResumeNow", &CutsceneResumer::ResumeNow);
}

void CutsceneResumer::ResumeLater() { Invoke("ResumeNow", _delay); }

void CutsceneResumer::ResumeNow() {
  if (auto* player = GetComponent<CutscenePlayer>()) player->Resume();
}

}  // namespace game::heist
