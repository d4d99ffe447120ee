/*
 * Drives scene objects and signals from a cut-scene sequence. PlayFrom records start poses and
 * sets the play head; each Update then calls Advance, which stops at every marker passed, poses
 * the tracks with Evaluate and sends the signal with Deliver, before going on to the end of the
 * step. Signal reactions may call back into the player, so generation_ counts starts and stops and
 * lets a running Advance notice that its step is out of date.
 */
#include "platform/timeline/cutscene_player.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/runtime/scene_object.h"
#include "platform/timeline/signal_receiver.h"

namespace platform {

namespace {
constexpr double kEndTolerance = 1e-9;
}

CutscenePlayer::CutscenePlayer() { Register(); }

// The copy starts stopped at time 0, without the original's play state or event listeners.
CutscenePlayer::CutscenePlayer(const CutscenePlayer& o)
    : Component(o), _asset(o._asset), _playOnStart(o._playOnStart), _bindings(o._bindings) {
  Register();
}

void CutscenePlayer::Register() {
  RegisterOperation("Play", &CutscenePlayer::Play);
  RegisterOperation("Pause", &CutscenePlayer::Pause);
  RegisterOperation("Resume", &CutscenePlayer::Resume);
  RegisterOperation("Stop", &CutscenePlayer::Stop);
}

void CutscenePlayer::Awake() { rootDuration_ = duration(); }

void CutscenePlayer::Start() {
  if (_playOnStart && state_ == CutsceneState::Stopped) Play();
}

void CutscenePlayer::Update() {
  if (state_ == CutsceneState::Playing) Advance(Time::deltaTime());
}

double CutscenePlayer::duration() const {
  const CutsceneSequence* s = sequence();
  return s ? s->duration() : 0.0;
}

// Takes effect in the next Advance. PlayFrom sets the value anew, so a shorter end has to be set
// after starting.
void CutscenePlayer::SetRootDuration(double d) { rootDuration_ = std::max(0.0, d); }

SceneObject* CutscenePlayer::Bound(const std::string& track) const {
  for (const auto& b : _bindings)
    if (b._track == track) return b._object.get();
  return nullptr;
}

void CutscenePlayer::PlayFrom(double startTime) {
  CutsceneSequence* s = sequence();
  if (!s) {
    Log::Warning("Cut-scene player on " + (sceneObject() ? sceneObject()->name() : std::string("?")) +
                 " has no sequence to play");
    return;
  }
  ++generation_;
  time_ = std::max(0.0, startTime);
  rootDuration_ = s->duration();
  fresh_ = true;
  // One entry per transform track, at the same index, as Evaluate expects. They are taken before
  // Evaluate moves anything, since relative tracks build on them.
  startPoses_.assign(s->_transformTracks.size(), StartPose{});
  for (size_t i = 0; i < s->_transformTracks.size(); ++i)
    if (SceneObject* o = Bound(s->_transformTracks[i]._name)) {
      startPoses_[i].position = o->transform()->localPosition();
      startPoses_[i].rotation = o->transform()->localRotation();
    }
  state_ = CutsceneState::Playing;
  Evaluate(time_);
  OnStarted.Invoke();
}

void CutscenePlayer::Pause() {
  if (state_ != CutsceneState::Playing) return;
  state_ = CutsceneState::Paused;
  OnPaused.Invoke();
}

void CutscenePlayer::Resume() {
  if (state_ != CutsceneState::Paused) return;
  state_ = CutsceneState::Playing;
  OnStarted.Invoke();
}

void CutscenePlayer::Stop() {
  // Playback that ran to its end is Stopped with time_ still at the end, so Stop then rewinds and
  // raises OnStopped once more.
  if (state_ == CutsceneState::Stopped && time_ == 0) return;
  ++generation_;
  state_ = CutsceneState::Stopped;
  time_ = 0;
  fresh_ = false;
  OnStopped.Invoke();
}

void CutscenePlayer::setTime(double t) {
  time_ = std::max(0.0, t);
  // A marker exactly at the new time counts as passed: after PlayFrom(2) and setTime(2), the one
  // at 2 is not sent.
  fresh_ = false;
  Evaluate(time_);
}

void CutscenePlayer::Deliver(const SignalMarker& m) {
  const SignalAsset* signal = m.signal.get();
  if (!signal || !sceneObject()) return;
  for (SignalReceiver* r : sceneObject()->GetComponents<SignalReceiver>())
    if (r->isActiveAndEnabled()) r->Receive(signal);
}

void CutscenePlayer::Advance(double dt) {
  if (state_ != CutsceneState::Playing || dt < 0) return;
  const CutsceneSequence* s = sequence();
  if (!s) return;
  const double prev = time_;
  // A root duration moved behind the play head ends playback where it is.
  const double target = std::max(prev, std::min(prev + dt, rootDuration_));
  const bool fresh = std::exchange(fresh_, false);

  // Markers passed this frame, by time; ties keep the order of the tracks and their lists.
  std::vector<const SignalMarker*> passed;
  // The start of a step is left out and its end included, so no marker is sent twice: going from
  // 1.0 to 1.5 sends the one at 1.5, not the one at 1.0. Only the first step after PlayFrom
  // includes its start.
  for (const auto& track : s->markerTracks())
    for (const auto& m : track.markers)
      if ((fresh ? m->time >= prev : m->time > prev) && m->time <= target) passed.push_back(m.get());
  std::stable_sort(passed.begin(), passed.end(),
                   [](const SignalMarker* a, const SignalMarker* b) { return a->time < b->time; });

  const uint64_t gen = generation_;
  std::optional<double> haltedAt;
  for (const SignalMarker* m : passed) {
    // After a pause at 2.0, other markers at 2.0 are still sent, while one at 2.3 waits until
    // playback resumes.
    if (haltedAt && m->time > *haltedAt) break;
    time_ = m->time;
    // Poses the scene at the marker's own time, so receivers do not see it as the last frame left
    // it.
    Evaluate(time_);
    Deliver(*m);
    if (generation_ != gen) return;  // a reaction restarted or stopped the cut-scene
    if (state_ != CutsceneState::Playing && !haltedAt) haltedAt = m->time;
  }
  if (haltedAt) {
    // The rest of the step is dropped: from 1.9 with a step of 0.5, a pause at 2.0 leaves the play
    // head at 2.0, not 2.4.
    time_ = *haltedAt;
    return;
  }
  time_ = target;
  Evaluate(time_);
  if (time_ + kEndTolerance >= rootDuration_) {
    state_ = CutsceneState::Stopped;
    OnStopped.Invoke();
  }
}

void CutscenePlayer::Evaluate(double t) {
  const CutsceneSequence* s = sequence();
  if (!s) return;
  const float ft = static_cast<float>(t);
  for (size_t i = 0; i < s->_transformTracks.size(); ++i) {
    const auto& track = s->_transformTracks[i];
    SceneObject* o = Bound(track._name);
    if (!o || track._keys.empty()) continue;
    const auto& k = track._keys;
    Vec3 p;
    Quat q;
    if (ft <= k.front().t) {
      p = k.front().position;
      q = k.front().rotation;
    } else if (ft >= k.back().t) {
      p = k.back().position;
      q = k.back().rotation;
    } else {
      // Finds the last key not after `ft`; keys must be in time order. With keys at 0, 2 and 4,
      // time 3 gives j = 1 and f = (3 - 2) / 2 = 0.5.
      size_t j = 0;
      while (j + 1 < k.size() && k[j + 1].t <= ft) ++j;
      const float span = k[j + 1].t - k[j].t;
      const float f = span > 0 ? (ft - k[j].t) / span : 1.f;
      p = k[j].position + (k[j + 1].position - k[j].position) * f;
      q = glm::slerp(k[j].rotation, k[j + 1].rotation, f);
    }
    // Keys are offsets in the start pose's own axes: from (10, 0, 0) turned 90 degrees about y, a
    // key at (0, 0, 1) lands at (11, 0, 0).
    if (track._relative && i < startPoses_.size()) {
      const StartPose& sp = startPoses_[i];
      o->transform()->SetLocalPositionAndRotation(sp.position + sp.rotation * p, sp.rotation * q);
    } else {
      o->transform()->SetLocalPositionAndRotation(p, q);
    }
  }
  for (const auto& track : s->_activationTracks) {
    SceneObject* o = Bound(track._name);
    if (!o) continue;
    // Ranges include their start but not their end: 1 to 3 is active at 1 and inactive at 3. A
    // bound track without ranges switches its object off.
    bool active = false;
    for (const auto& r : track._ranges)
      if (t >= r._start && t < r._end) active = true;
    if (o->activeSelf() != active) o->SetActive(active);
  }
}

}  // namespace platform
