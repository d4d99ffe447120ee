/*
 * Runs what is bound to a signal when it arrives. The reactions in the asset data are turned into
 * live_ once, on first use, and from then on lookups, additions and removals work on live_ alone.
 * Receive finds the reaction, and its Invoke sends the operations, then the callbacks.
 */
#include "platform/timeline/signal_receiver.h"

#include "platform/core/log.h"
#include "platform/runtime/scene_object.h"

namespace platform {

void SignalReaction::Invoke() {
  for (const auto& c : calls) {
    SceneObject* target = c._target.get();
    if (!target) {
      Log::Warning("Signal reaction: the object for \"" + c._operation + "\" is missing");
      // One missing object does not stop the calls after it.
      continue;
    }
    if (!target->SendMessage(c._operation))
      Log::Warning("Signal reaction: " + target->name() + " has no operation \"" + c._operation + "\"");
  }
  callbacks.Invoke();
}

void SignalReceiver::Build() {
  if (built_) return;
  // From here on, edits to _reactions have no effect on this receiver.
  built_ = true;
  for (const auto& def : _reactions) {
    const SignalAsset* s = def._signal.get();
    if (!s) continue;
    SignalReaction* r = nullptr;
    for (auto& existing : live_)
      if (existing.signal_ == s) r = &existing;
    // Two definitions for one signal share a reaction: calls A and B, then C, run as A, B, C.
    if (!r) {
      live_.emplace_back();
      r = &live_.back();
      r->signal_ = s;
    }
    r->calls.insert(r->calls.end(), def._calls.begin(), def._calls.end());
  }
}

SignalReaction* SignalReceiver::GetReaction(const SignalAsset* signal) {
  Build();
  for (auto& r : live_)
    if (r.signal_ == signal) return &r;
  return nullptr;
}

SignalReaction& SignalReceiver::AddReaction(const SignalAsset* signal) {
  if (!signal) throw ArgumentNullException("A signal reaction needs a signal asset.");
  if (GetReaction(signal))
    throw ArgumentException("The signal " + signal->assetPath() + " already has a reaction.");
  live_.emplace_back();
  live_.back().signal_ = signal;
  return live_.back();
}

bool SignalReceiver::RemoveReaction(const SignalAsset* signal) {
  // Without this, a reaction removed before first use would come back when Build ran later.
  Build();
  for (auto it = live_.begin(); it != live_.end(); ++it)
    if (it->signal_ == signal) {
      live_.erase(it);
      return true;
    }
  return false;
}

size_t SignalReceiver::reactionCount() {
  Build();
  return live_.size();
}

bool SignalReceiver::Receive(const SignalAsset* signal) {
  SignalReaction* r = GetReaction(signal);
  if (!r) return false;
  r->Invoke();
  return true;
}

}  // namespace platform
