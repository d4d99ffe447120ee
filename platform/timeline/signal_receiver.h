#pragma once
#include <list>
#include <string>
#include <vector>

#include "platform/core/event.h"
#include "platform/runtime/component.h"
#include "platform/timeline/sequence.h"

namespace platform {

// An operation called by name on every component of a scene object that has it.
struct OperationCall {
  static void Reflect(TypeBuilder<OperationCall>& b) {
    b.field("_target", &OperationCall::_target).field("_operation", &OperationCall::_operation);
  }
  Ref<SceneObject> _target;
  std::string _operation;
};

struct SignalReactionDef {
  static void Reflect(TypeBuilder<SignalReactionDef>& b) {
    b.field("_signal", &SignalReactionDef::_signal).field("_calls", &SignalReactionDef::_calls);
  }
  Ref<SignalAsset> _signal;
  std::vector<OperationCall> _calls;
};

// What a receiver does for one signal: the calls bound in the assets, then the callbacks
// added by code, in the order they were added.
class SignalReaction {
 public:
  const SignalAsset* signal() const { return signal_; }
  Event<> callbacks;
  std::vector<OperationCall> calls;
  void Invoke();

 private:
  friend class SignalReceiver;
  const SignalAsset* signal_ = nullptr;
};

// Holds one reaction per signal asset; the cut-scene player on the same object sends it
// the signals of the markers it passes.
class SignalReceiver : public Component {
 public:
  static void Reflect(TypeBuilder<SignalReceiver>& b) { b.field("_reactions", &SignalReceiver::_reactions); }
  SignalReceiver() = default;
  SignalReceiver(const SignalReceiver& o) : Component(o), _reactions(o._reactions) {}

  // Null when the signal has no reaction here.
  SignalReaction* GetReaction(const SignalAsset* signal);
  // A new empty reaction; throws ArgumentNullException for no signal and ArgumentException
  // when the signal already has one.
  SignalReaction& AddReaction(const SignalAsset* signal);
  bool RemoveReaction(const SignalAsset* signal);
  size_t reactionCount();
  // Runs the signal's reaction; false when there is none.
  bool Receive(const SignalAsset* signal);

  std::vector<SignalReactionDef> _reactions;

 private:
  void Build();
  bool built_ = false;
  // A list, so reactions handed out stay where they are when others are added.
  std::list<SignalReaction> live_;
};

}  // namespace platform
