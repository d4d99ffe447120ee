/*
 * Checks a state machine and turns the names in it into vector indices. DoResolve handles the
 * parameters first, then for each layer its state names, entry state, blends and transitions,
 * because the later steps look up names the earlier ones have proved unique. It stops at the first
 * problem and leaves the indices written so far in place. OnLoaded and Resolve wrap it and differ
 * only in the exception.
 */
#include "platform/anim/controller.h"

#include "platform/assets/asset_database.h"

namespace platform {

// Returns the first match or -1; the duplicate check in DoResolve depends on getting the first
// one.
int AnimationStateMachine::ParameterIndex(const std::string& name) const {
  for (size_t i = 0; i < _parameters.size(); ++i)
    if (_parameters[i]._name == name) return static_cast<int>(i);
  return -1;
}

int AnimationStateMachine::StateIndex(int layer, const std::string& name) const {
  if (layer < 0 || layer >= static_cast<int>(_layers.size())) return -1;
  const auto& states = _layers[static_cast<size_t>(layer)]._states;
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i]._name == name) return static_cast<int>(i);
  return -1;
}

std::string AnimationStateMachine::DoResolve(std::string& where) {
  for (size_t p = 0; p < _parameters.size(); ++p) {
    if (_parameters[p]._name.empty()) {
      where = "/fields/_parameters/" + std::to_string(p) + "/_name";
      return "expected the parameter's name";
    }
    // A repeated name finds its earlier holder: if entries 0 and 2 share a name, the lookup for 2
    // gives 0 and the mismatch reveals the duplicate.
    if (ParameterIndex(_parameters[p]._name) != static_cast<int>(p)) {
      where = "/fields/_parameters/" + std::to_string(p) + "/_name";
      return "a second parameter named \"" + _parameters[p]._name + "\"";
    }
  }
  if (_layers.empty()) {
    where = "/fields/_layers";
    return "expected at least one layer";
  }
  // Fills toIndex and each condition's parameterIndex in the transition itself. It captures
  // `where` by reference, so a failure sets the location for the caller of DoResolve.
  auto resolveTransition = [&](int layer, AnimTransition& t, const std::string& base) -> std::string {
    t.toIndex = StateIndex(layer, t._to);
    if (t.toIndex < 0) {
      where = base + "/_to";
      return "no state named \"" + t._to + "\" in this layer";
    }
    // A _whenPlayed of exactly 0 counts as set and passes without conditions.
    if (t._conditions.empty() && t._whenPlayed < 0) {
      where = base + "/_conditions";
      return "a transition needs a condition or a _whenPlayed fraction (it would fire at once, every time)";
    }
    if (t._blendTime < 0) {
      where = base + "/_blendTime";
      return "expected a duration of 0 or more seconds";
    }
    for (size_t c = 0; c < t._conditions.size(); ++c) {
      auto& cond = t._conditions[c];
      const std::string cbase = base + "/_conditions/" + std::to_string(c);
      cond.parameterIndex = ParameterIndex(cond._parameter);
      if (cond.parameterIndex < 0) {
        where = cbase + "/_parameter";
        return "no parameter named \"" + cond._parameter + "\"";
      }
      const auto type = _parameters[static_cast<size_t>(cond.parameterIndex)]._type;
      const bool boolish = cond._mode == AnimConditionMode::True || cond._mode == AnimConditionMode::False;
      // The first test rejects a bool mode on a float (true == true) and a comparison on a bool or
      // trigger (false == false). False on a trigger slips through that test, so the second line
      // catches it.
      if (boolish == (type == AnimParameterType::Float) ||
          (type == AnimParameterType::Trigger && cond._mode != AnimConditionMode::True)) {
        where = cbase + "/_mode";
        return "the mode does not fit the parameter \"" + cond._parameter +
               "\" (True/False for bools, True for triggers, comparisons for floats)";
      }
    }
    return {};
  };
  for (size_t l = 0; l < _layers.size(); ++l) {
    auto& layer = _layers[l];
    const std::string lbase = "/fields/_layers/" + std::to_string(l);
    const int li = static_cast<int>(l);
    if (layer._states.empty()) {
      where = lbase + "/_states";
      return "expected at least one state";
    }
    // State names need to be unique only within their layer, as each lookup is confined to one
    // layer.
    for (size_t s = 0; s < layer._states.size(); ++s)
      if (StateIndex(li, layer._states[s]._name) != static_cast<int>(s)) {
        where = lbase + "/_states/" + std::to_string(s) + "/_name";
        return "a second state named \"" + layer._states[s]._name + "\"";
      }
    // Index 0 is valid here because a layer without states has already been refused.
    layer.entryIndex = layer._entryState.empty() ? 0 : StateIndex(li, layer._entryState);
    if (layer.entryIndex < 0) {
      where = lbase + "/_entryState";
      return "no state named \"" + layer._entryState + "\"";
    }
    for (size_t s = 0; s < layer._states.size(); ++s) {
      auto& st = layer._states[s];
      const std::string sbase = lbase + "/_states/" + std::to_string(s);
      // Without blend points _blendBy is neither looked up nor checked, and blendByIndex keeps its
      // value.
      if (!st._blend.empty()) {
        st.blendByIndex = ParameterIndex(st._blendBy);
        if (st.blendByIndex < 0 ||
            _parameters[static_cast<size_t>(st.blendByIndex)]._type != AnimParameterType::Float) {
          where = sbase + "/_blendBy";
          return "a blend needs a float parameter (found \"" + st._blendBy + "\")";
        }
        for (size_t m = 0; m < st._blend.size(); ++m) {
          if (!st._blend[m]._clip) {
            where = sbase + "/_blend/" + std::to_string(m) + "/_clip";
            return "expected a clip";
          }
          // Equal thresholds pass, so code that divides by the gap between two neighbours must
          // expect 0.
          if (m > 0 && st._blend[m]._at < st._blend[m - 1]._at) {
            where = sbase + "/_blend/" + std::to_string(m) + "/_at";
            return "thresholds must not decrease";
          }
        }
      }
      for (size_t t = 0; t < st._transitions.size(); ++t) {
        auto e = resolveTransition(li, st._transitions[t], sbase + "/_transitions/" + std::to_string(t));
        if (!e.empty()) return e;
      }
    }
    // These follow the same rules as a state's own transitions, and their targets too must be in
    // this layer.
    for (size_t t = 0; t < layer._fromAnyState.size(); ++t) {
      auto e = resolveTransition(li, layer._fromAnyState[t], lbase + "/_fromAnyState/" + std::to_string(t));
      if (!e.empty()) return e;
    }
  }
  return {};
}

void AnimationStateMachine::OnLoaded() {
  std::string where;
  const std::string what = DoResolve(where);
  if (!what.empty()) throw AssetError(AssetDatabase::get().FileFor(assetPath()).string(), where, what);
}

// The indices are plain positions, so after adding, removing or reordering parameters or states in
// code they are stale until this runs again.
void AnimationStateMachine::Resolve() {
  std::string where;
  const std::string what = DoResolve(where);
  if (!what.empty()) throw ArgumentException("Animator controller " + name() + ": " + where + ": " + what);
}

}  // namespace platform
