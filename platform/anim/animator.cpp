/*
 * Plays layered state machines on a tree of transforms. Bind records the bones, their rest pose
 * and the parameters, and is run on demand by the calls that need it. After the world's update,
 * AnimationModule calls Evaluate on its enabled animators. For each layer that picks a transition,
 * advances time, gathers clip events and sums the weighted clip samples in accum_, then mixes them
 * over the lower layers in result_. The transforms are written once at the end, and events go out
 * last, so receivers see the new pose. Per-bone arrays share the index order of bones_.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "platform/assets/asset_database.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/runtime/scene_object.h"

namespace platform {

// Checks the rig when it loads, so a bad entry is reported with its place in the asset, such as
// /fields/_bones/2/_bone for the third bone, instead of showing up later as an empty bone in Bind.
void HumanRig::OnLoaded() {
  for (size_t i = 0; i < _bones.size(); ++i) {
    if (HumanBoneFromName(_bones[i]._bone) < 0)
      throw AssetError(
          AssetDatabase::get().FileFor(assetPath()).string(),
          "/fields/_bones/" + std::to_string(i) + "/_bone",
          "unknown humanoid bone \"" + _bones[i]._bone + "\" (expected a name such as Hips, LeftFoot, Head)");
    if (_bones[i]._name.empty())
      throw AssetError(AssetDatabase::get().FileFor(assetPath()).string(),
                       "/fields/_bones/" + std::to_string(i) + "/_name",
                       "expected the name of the rig object");
  }
}

// 32-bit FNV-1a: xor the byte, then multiply, with unsigned wrap-around. The cast can make the id
// negative; an empty name gives -2128831035. Should two names hash alike, the later parameter
// takes the id in Bind.
int32_t Animator::ParameterId(std::string_view name) {
  uint32_t h = 2166136261u;
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  return static_cast<int32_t>(h);
}

void Animator::Awake() { Bind(); }

void Animator::OnEnable() {
  if (World* w = world()) AnimationModule::Of(*w).Add(this);
}

void Animator::OnDisable() {
  // Looks the module up directly and not through Of, so that disabling an animator does not add a
  // module to a world that has none.
  if (World* w = world())
    if (auto* m = w->GetModule<AnimationModule>()) m->Remove(this);
}

void Animator::setController(AnimationStateMachine* c) {
  _controller = Ref<AnimationStateMachine>(c);
  RebindBones();
}

// Throws away more than the bone list: parameters go back to their defaults and layers to their
// entry states.
void Animator::RebindBones() {
  bound_ = false;
  Bind();
}

// Does nothing once bound, so the parameter calls can run it first and work even before Awake.
// Objects added or renamed under the root later are not picked up until RebindBones.
void Animator::Bind() {
  if (bound_) return;
  bound_ = true;
  bones_.clear();
  rest_.clear();
  boneByName_.clear();
  curveBones_.clear();
  if (Transform* root = transform()) {
    // Depth first, so a name used twice binds to the one nearer the top of the list.
    std::vector<Transform*> stack(root->children().rbegin(), root->children().rend());
    while (!stack.empty()) {
      Transform* t = stack.back();
      stack.pop_back();
      const int index = static_cast<int>(bones_.size());
      bones_.emplace_back(t);
      // emplace keeps an existing key, which is what makes the first object visited win a shared
      // name.
      boneByName_.emplace(t->sceneObject()->name(), index);
      // The rest pose is whatever the transform holds at bind time. Evaluate mixes from it where
      // no lower layer has written the bone.
      Pose p;
      p.pos = t->localPosition();
      p.rot = t->localRotation();
      p.scale = t->localScale();
      rest_.push_back(p);
      // Pushed in reverse so the first child is popped first: children A (with child A1) and B are
      // visited as A, A1, B.
      for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
    }
  }
  // Humanoid bones that the rig does not map to a found object keep an empty Ref, and
  // BoneTransform then gives null for them.
  human_.assign(kHumanBoneCount, Ref<Transform>());
  if (HumanRig* rig = _rig.get())
    for (const auto& hb : rig->_bones) {
      const int id = HumanBoneFromName(hb._bone);
      auto it = boneByName_.find(hb._name);
      if (id >= 0 && it != boneByName_.end())
        human_[static_cast<size_t>(id)] = bones_[static_cast<size_t>(it->second)];
    }
  // These lists hold bone indices from the previous binding, so they must be emptied before the
  // arrays they index are resized.
  touched_.clear();
  written_.clear();
  accum_.assign(bones_.size(), Channel{});
  result_.assign(bones_.size(), Pose{});
  // Remembered so that Evaluate can notice that _controller was replaced without a call to
  // setController.
  boundController_ = _controller.get();
  params_.clear();
  paramById_.clear();
  if (const AnimationStateMachine* c = boundController_) {
    for (size_t i = 0; i < c->_parameters.size(); ++i) {
      const auto& p = c->_parameters[i];
      // All parameter types share one float array. A bool default is reduced to 0 or 1, and a
      // trigger starts unset whatever its default says.
      params_.push_back(p._type == AnimParameterType::Trigger ? 0.f
                        : p._type == AnimParameterType::Bool  ? (p._default != 0 ? 1.f : 0.f)
                                                              : p._default);
      paramById_[ParameterId(p._name)] = static_cast<int>(i);
    }
  }
  // Comes last because the layer masks are sized and filled from bones_.
  ResetLayers();
}

void Animator::ResetLayers() {
  layers_.clear();
  const AnimationStateMachine* c = boundController_;
  if (!c) return;
  for (const auto& layer : c->_layers) {
    LayerRun run;
    run.cur.state = layer.entryIndex;
    run.weight = layer._mix;
    // A layer without a mask drives all bones; one with a mask starts from none and adds the
    // matching ones below.
    run.mask.assign(bones_.size(), layer._mask.empty() ? 1 : 0);
    if (!layer._mask.empty()) {
      std::unordered_set<std::string> names(layer._mask.begin(), layer._mask.end());
      // Walks up from the bone, so naming one object in the mask also includes everything beneath
      // it. The walk stops at the animator's own transform, so the root's name matches nothing.
      for (size_t b = 0; b < bones_.size(); ++b)
        for (Transform* t = bones_[b].get(); t && t != transform(); t = t->parent())
          if (names.count(t->sceneObject()->name())) {
            run.mask[b] = 1;
            break;
          }
    }
    layers_.push_back(std::move(run));
  }
}

// A parameter of another type counts as missing: asking for a bool id as a float warns and returns
// -1, and the callers then skip the write or return a default.
int Animator::ParamIndexOf(int32_t id, AnimParameterType type, const char* what) const {
  auto it = paramById_.find(id);
  if (it != paramById_.end() && boundController_ &&
      boundController_->_parameters[static_cast<size_t>(it->second)]._type == type)
    return it->second;
  // Once per id: game code sets some parameters every physics step.
  if (warnedIds_.insert(id).second) {
    const std::string owner = sceneObject() ? sceneObject()->name() : std::string("?");
    Log::Warning("Animator on " + owner + ": no " + what + " parameter with id " + std::to_string(id));
  }
  return -1;
}

// Ignores the type and logs nothing, so it suits testing for an optional parameter.
bool Animator::HasParameter(int32_t id) const {
  if (!bound_) const_cast<Animator*>(this)->Bind();
  return paramById_.count(id) != 0;
}

void Animator::SetFloatParameter(int32_t id, float value) {
  Bind();
  if (int i = ParamIndexOf(id, AnimParameterType::Float, "float"); i >= 0)
    params_[static_cast<size_t>(i)] = value;
}
void Animator::SetBoolParameter(int32_t id, bool value) {
  Bind();
  if (int i = ParamIndexOf(id, AnimParameterType::Bool, "bool"); i >= 0)
    params_[static_cast<size_t>(i)] = value ? 1.f : 0.f;
}
// The trigger stays set across frames until a transition that tests it is taken or ClearTrigger is
// called.
void Animator::FireTrigger(int32_t id) {
  Bind();
  if (int i = ParamIndexOf(id, AnimParameterType::Trigger, "trigger"); i >= 0)
    params_[static_cast<size_t>(i)] = 1.f;
}
void Animator::ClearTrigger(int32_t id) {
  Bind();
  if (int i = ParamIndexOf(id, AnimParameterType::Trigger, "trigger"); i >= 0)
    params_[static_cast<size_t>(i)] = 0.f;
}
float Animator::GetFloatParameter(int32_t id) const {
  const_cast<Animator*>(this)->Bind();
  int i = ParamIndexOf(id, AnimParameterType::Float, "float");
  return i >= 0 ? params_[static_cast<size_t>(i)] : 0.f;
}
bool Animator::GetBoolParameter(int32_t id) const {
  const_cast<Animator*>(this)->Bind();
  int i = ParamIndexOf(id, AnimParameterType::Bool, "bool");
  return i >= 0 && params_[static_cast<size_t>(i)] != 0;
}
bool Animator::IsTriggerSet(int32_t id) const {
  const_cast<Animator*>(this)->Bind();
  int i = ParamIndexOf(id, AnimParameterType::Trigger, "trigger");
  return i >= 0 && params_[static_cast<size_t>(i)] != 0;
}

Transform* Animator::BoneTransform(int id) {
  if (id < 0 || id >= kHumanBoneCount)
    throw ArgumentOutOfRangeException("humanoid bone id " + std::to_string(id) + " is outside 0 to " +
                                      std::to_string(kHumanBoneCount - 1));
  Bind();
  return human_[static_cast<size_t>(id)].get();
}

int Animator::layerCount() const { return static_cast<int>(layers_.size()); }

// Gives the state being left until a cross-fade has finished. The static empty string lets the
// function return a reference when there is no such layer.
const std::string& Animator::CurrentStateName(int layer) const {
  static const std::string none;
  if (!boundController_ || layer < 0 || layer >= layerCount()) return none;
  const auto& run = layers_[static_cast<size_t>(layer)];
  return boundController_->_layers[static_cast<size_t>(layer)]
      ._states[static_cast<size_t>(run.cur.state)]
      ._name;
}

// Counts whole plays and does not wrap: 2.25 means a quarter of the way through the third pass.
float Animator::NormalizedTime(int layer) const {
  if (layer < 0 || layer >= layerCount()) return 0;
  return static_cast<float>(layers_[static_cast<size_t>(layer)].cur.normalized);
}

bool Animator::IsBlending(int layer) const {
  return layer >= 0 && layer < layerCount() && layers_[static_cast<size_t>(layer)].inTransition;
}

void Animator::SetLayerMix(int layer, float weight) {
  Bind();
  if (layer < 0 || layer >= layerCount())
    throw ArgumentOutOfRangeException("layer " + std::to_string(layer) + " does not exist");
  layers_[static_cast<size_t>(layer)].weight = std::clamp(weight, 0.f, 1.f);
}

float Animator::LayerMix(int layer) const {
  if (layer < 0 || layer >= layerCount()) return 0;
  return layers_[static_cast<size_t>(layer)].weight;
}

// Switches at once, dropping a running cross-fade and leaving triggers as they are. Both times are
// set to the start point and the state is marked fresh, so no event before that point fires but
// one exactly on it does.
void Animator::JumpTo(const std::string& state, int layer, float normalizedTime) {
  Bind();
  const int s = boundController_ ? boundController_->StateIndex(layer, state) : -1;
  if (s < 0)
    throw ArgumentException("the animator has no state \"" + state + "\" in layer " + std::to_string(layer));
  auto& run = layers_[static_cast<size_t>(layer)];
  run.inTransition = false;
  run.cur = Playing{s, normalizedTime, normalizedTime, true};
}

// Conditions are joined with AND, and an empty list holds. A transition without conditions
// therefore depends on its _whenPlayed time alone.
bool Animator::ConditionsHold(const AnimTransition& t) const {
  for (const auto& c : t._conditions) {
    const float v = params_[static_cast<size_t>(c.parameterIndex)];
    bool ok = false;
    switch (c._mode) {
      case AnimConditionMode::True:
        ok = v != 0;
        break;
      case AnimConditionMode::False:
        ok = v == 0;
        break;
      case AnimConditionMode::Greater:
        ok = v > c._value;
        break;
      case AnimConditionMode::Less:
        ok = v < c._value;
        break;
      case AnimConditionMode::Equal:
        ok = v == c._value;
        break;
      case AnimConditionMode::NotEqual:
        ok = v != c._value;
        break;
    }
    if (!ok) return false;
  }
  return true;
}

// Clears the triggers tested by the transition being taken; other triggers stay set for later
// ones.
void Animator::ConsumeTriggers(const AnimTransition& t) {
  for (const auto& c : t._conditions)
    if (boundController_->_parameters[static_cast<size_t>(c.parameterIndex)]._type ==
        AnimParameterType::Trigger)
      params_[static_cast<size_t>(c.parameterIndex)] = 0.f;
}

void Animator::StartTransition(LayerRun& run, const AnimTransition& t) {
  ConsumeTriggers(t);
  Playing p{t.toIndex, 0, 0, true};
  // A zero blend time switches directly. It must not reach the cross-fade path, where Evaluate
  // divides by the duration.
  if (t._blendTime <= 0) {
    run.cur = p;
    run.inTransition = false;
    return;
  }
  run.next = p;
  run.inTransition = true;
  run.elapsed = 0;
  run.duration = t._blendTime;
}

// Takes at most one transition per call. Those from any state are tried before the state's own,
// and within a list the first match wins, so their order is their priority.
void Animator::StepTransitions(int l) {
  auto& run = layers_[static_cast<size_t>(l)];
  if (run.inTransition) return;  // a cross-fade runs to its end
  const auto& layer = boundController_->_layers[static_cast<size_t>(l)];
  for (const auto& t : layer._fromAnyState) {
    // Without this skip, a bool left true would restart the current state again and again.
    if (t.toIndex == run.cur.state && !t._restartsSelf) continue;
    // A negative _whenPlayed means no waiting. Since normalized time does not wrap, 0.9 waits for
    // 90 % of the first play and 2 for two full plays.
    if (t._whenPlayed >= 0 && run.cur.normalized < t._whenPlayed) continue;
    if (ConditionsHold(t)) {
      StartTransition(run, t);
      return;
    }
  }
  const auto& st = layer._states[static_cast<size_t>(run.cur.state)];
  for (const auto& t : st._transitions) {
    if (t._whenPlayed >= 0 && run.cur.normalized < t._whenPlayed) continue;
    if (ConditionsHold(t)) {
      StartTransition(run, t);
      return;
    }
  }
}

void Animator::Motions(const AnimState& st, std::vector<std::pair<const AnimationClip*, float>>& out) const {
  out.clear();
  if (st._blend.empty()) {
    if (const AnimationClip* c = st._clip.get()) out.emplace_back(c, 1.f);
    return;
  }
  const float v = params_[static_cast<size_t>(st.blendByIndex)];
  const auto& m = st._blend;
  if (v <= m.front()._at) {
    out.emplace_back(m.front()._clip.get(), 1.f);
    return;
  }
  if (v >= m.back()._at) {
    out.emplace_back(m.back()._clip.get(), 1.f);
    return;
  }
  for (size_t i = 0; i + 1 < m.size(); ++i) {
    const float a = m[i]._at, b = m[i + 1]._at;
    if (v >= a && v <= b) {
      const float f = b > a ? (v - a) / (b - a) : 1.f;
      if (1.f - f > 0) out.emplace_back(m[i]._clip.get(), 1.f - f);
      if (f > 0) out.emplace_back(m[i + 1]._clip.get(), f);
      return;
    }
  }
}

// The weighted mean of the clip lengths: 1.0 s at 0.75 and 0.6 s at 0.25 give 0.9 s. Blended clips
// thus share one normalized time and stay in phase. A state without usable clips counts as one
// second, which keeps the division in Evaluate valid. Overwrites motions_.
double Animator::StateLength(const AnimState& st) const {
  auto& motions = const_cast<Animator*>(this)->motions_;
  Motions(st, motions);
  double len = 0;
  for (auto& [clip, w] : motions)
    if (clip) len += static_cast<double>(clip->length()) * w;
  return len > 0 ? len : 1.0;
}

// Maps a clip's curves, in order, to bone indices, with -1 for a bone not found. A name with a
// slash is looked up as a path from the animator, a plain one by name. The result, misses
// included, is cached until the next rebind.
const std::vector<int>& Animator::CurveBones(const AnimationClip* clip) {
  auto it = curveBones_.find(clip);
  if (it != curveBones_.end()) return it->second;
  std::vector<int> idx;
  idx.reserve(clip->curves().size());
  for (const auto& c : clip->curves()) {
    int b = -1;
    if (c._bone.find('/') != std::string::npos) {
      if (Transform* t = transform()->Find(c._bone)) {
        auto pos =
            std::find_if(bones_.begin(), bones_.end(), [t](const Ref<Transform>& r) { return r.raw() == t; });
        if (pos != bones_.end()) b = static_cast<int>(pos - bones_.begin());
      }
    } else if (auto f = boneByName_.find(c._bone); f != boneByName_.end()) {
      b = f->second;
    }
    idx.push_back(b);
  }
  return curveBones_.emplace(clip, std::move(idx)).first->second;
}

// Adds one state's weighted samples to accum_. Position, rotation and scale keep separate weight
// sums because a clip may have keys for just some of them.
void Animator::Accumulate(const AnimLayer& layer, const Playing& p, float weight) {
  if (weight <= 0) return;
  Motions(layer._states[static_cast<size_t>(p.state)], motions_);
  for (const auto& [clip, w] : motions_) {
    if (!clip) continue;
    const float ww = w * weight;
    if (ww <= 0) continue;
    const float t = clip->ClipTime(p.normalized * clip->length());
    const auto& bones = CurveBones(clip);
    const auto& curves = clip->curves();
    for (size_t c = 0; c < curves.size(); ++c) {
      const int b = bones[c];
      if (b < 0) continue;
      Channel& ch = accum_[static_cast<size_t>(b)];
      // Zero weights mean this layer has not written the bone yet. touched_ lets Evaluate mix and
      // clear those bones without scanning the whole array.
      if (ch.wPos == 0 && ch.wRot == 0 && ch.wScale == 0) touched_.push_back(b);
      const auto& cv = curves[c];
      if (!cv._positions.empty()) {
        ch.pos += AnimationClip::Sample(cv._positions, t) * ww;
        ch.wPos += ww;
      }
      if (!cv._rotations.empty()) {
        Quat q = AnimationClip::Sample(cv._rotations, t);
        Vec4 v(q.x, q.y, q.z, q.w);
        // Keep every summed rotation in one hemisphere so opposite signs do not cancel.
        if (ch.wRot > 0 && glm::dot(v, ch.rot) < 0) v = -v;
        ch.rot += v * ww;
        ch.wRot += ww;
      }
      if (!cv._scales.empty()) {
        ch.scale += AnimationClip::Sample(cv._scales, t) * ww;
        ch.wScale += ww;
      }
    }
  }
}

void Animator::CollectEvents(const AnimLayer& layer, const Playing& p) {
  Motions(layer._states[static_cast<size_t>(p.state)], motions_);
  // Only the strongest motion of a blend speaks, so a walk-run mix does not step twice.
  const AnimationClip* clip = nullptr;
  // The comparison is strict, so at equal weights the earlier motion in the list is chosen.
  float best = 0;
  for (auto& [c, w] : motions_)
    if (c && w > best) {
      best = w;
      clip = c;
    }
  if (!clip || clip->events().empty()) return;
  const double L = clip->length();
  double a = p.prevNormalized * L, b = p.normalized * L;
  // Time that ran backwards sends no events.
  if (b < a) return;
  // The start is left out because the previous step already covered it. A fresh state includes it,
  // so an event at time 0 is not lost.
  auto passes = [&](double te) { return (p.fresh ? te >= a : te > a) && te <= b; };
  // Clamping to the length lets an event at the very end fire on the step that gets there; after
  // that both ends are equal and the method returns.
  if (!clip->loop()) {
    a = std::min(a, L);
    b = std::min(b, L);
    if (!p.fresh && a >= b) return;
    for (const auto& e : clip->events())
      if (passes(e._time)) events_.push_back({clip, e._operation});
    return;
  }
  // Goes through each loop the step touches. With a length of 2, an event at 0.5 and a step from
  // 1.8 to 2.6, k runs from 0 to 1 and the event passes at 2.5. A long step fires it once per loop
  // crossed.
  const auto k0 = static_cast<int64_t>(std::floor(a / L));
  const auto k1 = static_cast<int64_t>(std::floor(b / L));
  for (int64_t k = k0; k <= k1; ++k)
    for (const auto& e : clip->events()) {
      const double te = static_cast<double>(k) * L + e._time;
      if (passes(te)) events_.push_back({clip, e._operation});
    }
}

void Animator::Evaluate(float dt) {
  Bind();
  const AnimationStateMachine* c = _controller.get();
  // RebindBones may have rebuilt the layers, so the controller is read again before they are used.
  if (c != boundController_) {
    RebindBones();
    c = boundController_;
  }
  if (!c) {
    if (!warnedNoController_) {
      warnedNoController_ = true;
      Log::Warning("Animator on " + (sceneObject() ? sceneObject()->name() : std::string("?")) +
                   " has no controller to play");
    }
    return;
  }
  // Scales cross-fades as well as clips, because elapsed is advanced with the same dt.
  dt *= _speed;
  events_.clear();
  // Resets the flags of the bones written last time. A bone that no clip writes in this pass keeps
  // the transform it has.
  for (int b : written_)
    result_[static_cast<size_t>(b)].hasPos = result_[static_cast<size_t>(b)].hasRot =
        result_[static_cast<size_t>(b)].hasScale = false;
  written_.clear();

  for (int l = 0; l < layerCount(); ++l) {
    // Runs before time advances, so transitions see the time reached on the previous step together
    // with the current parameters.
    StepTransitions(l);
    auto& run = layers_[static_cast<size_t>(l)];
    const auto& layer = c->_layers[static_cast<size_t>(l)];
    auto advance = [&](Playing& p) {
      const auto& st = layer._states[static_cast<size_t>(p.state)];
      p.prevNormalized = p.normalized;
      // A step of 0.02 s in a state 0.8 s long at speed 1 adds 0.025.
      p.normalized += static_cast<double>(dt) * st._speed / StateLength(st);
    };
    advance(run.cur);
    if (run.inTransition) {
      advance(run.next);
      run.elapsed += dt;
    }
    // The bottom layer is mixed in at full weight whatever its stored weight is.
    const float lw = l == 0 ? 1.f : run.weight;
    if (lw > 0) {
      CollectEvents(layer, run.cur);
      if (run.inTransition) CollectEvents(layer, run.next);
    }
    // Cleared even when the layer has no weight; otherwise a start event could fire late, once the
    // weight is raised.
    run.cur.fresh = false;
    run.next.fresh = false;

    // accum_ is shared by the layers, so the previous layer's sums have to go first.
    for (int b : touched_) accum_[static_cast<size_t>(b)] = Channel{};
    touched_.clear();
    if (run.inTransition) {
      // At 0.05 s into a 0.2 s blend, f is 0.25: the old state keeps 0.75 and the new one gets
      // 0.25.
      const float f = std::clamp(run.elapsed / run.duration, 0.f, 1.f);
      Accumulate(layer, run.cur, 1.f - f);
      Accumulate(layer, run.next, f);
    } else {
      Accumulate(layer, run.cur, 1.f);
    }
    // Done after accumulating, so the last blend step shows the new state in full, and before the
    // weight check, so a layer with no weight also finishes its cross-fades.
    if (run.inTransition && run.elapsed >= run.duration) {
      run.cur = run.next;
      run.inTransition = false;
    }
    if (lw <= 0) continue;
    // Only the bones this layer's clips touched.
    for (int bi : touched_) {
      const auto b = static_cast<size_t>(bi);
      if (!run.mask[b]) continue;
      const Channel& ch = accum_[b];
      Pose& out = result_[b];
      const Pose& rest = rest_[b];
      // No flag set means no lower layer has written this bone, which keeps it from being listed
      // again by a higher one.
      if (!(out.hasPos || out.hasRot || out.hasScale)) written_.push_back(bi);
      if (ch.wPos > 0) {
        const Vec3 v = ch.pos / ch.wPos;
        const Vec3 base = out.hasPos ? out.pos : rest.pos;
        // If the clips that move this bone hold only part of the weight, the rest comes from the
        // base. With base 0, v 4, lw 1 and wPos 0.25 the result is 1, not 4.
        out.pos = base + (v - base) * (lw * std::min(ch.wPos, 1.f));
        out.hasPos = true;
      }
      if (ch.wRot > 0) {
        const Vec4 s = ch.rot / ch.wRot;
        // The Quat constructor takes w first, while the sum holds it last. A sum of unit
        // quaternions is not unit length, hence the normalize.
        Quat v = glm::normalize(Quat(s.w, s.x, s.y, s.z));
        const Quat base = out.hasRot ? out.rot : rest.rot;
        out.rot = glm::normalize(glm::slerp(base, v, lw * std::min(ch.wRot, 1.f)));
        out.hasRot = true;
      }
      if (ch.wScale > 0) {
        const Vec3 v = ch.scale / ch.wScale;
        const Vec3 base = out.hasScale ? out.scale : rest.scale;
        out.scale = base + (v - base) * (lw * std::min(ch.wScale, 1.f));
        out.hasScale = true;
      }
    }
  }

  for (int bi : written_) {
    const auto b = static_cast<size_t>(bi);
    const Pose& p = result_[b];
    Transform* t = bones_[b].get();
    if (!t || !(p.hasPos || p.hasRot || p.hasScale)) continue;
    if (p.hasPos && p.hasRot)
      t->SetLocalPositionAndRotation(p.pos, p.rot);
    else if (p.hasPos)
      t->setLocalPosition(p.pos);
    else if (p.hasRot)
      t->setLocalRotation(p.rot);
    if (p.hasScale) t->setLocalScale(p.scale);
  }

  if (events_.empty()) return;
  // Moved to a local list because a receiver may call back into this animator while the loop is
  // running.
  const auto events = std::move(events_);
  events_.clear();
  SceneObject* owner = sceneObject();
  for (const auto& e : events) {
    // Checked before each event, since an earlier receiver may have destroyed the owner.
    if (!owner || !owner->isAlive()) break;
    if (!owner->SendMessage(e.operation))
      Log::Warning("Animation event \"" + e.operation + "\" of clip " + e.clip->assetPath() +
                   " found no receiver on " + owner->name());
  }
}

// Creates the module on first use, so a world without animators carries none.
AnimationModule& AnimationModule::Of(World& world) {
  if (auto* m = world.GetModule<AnimationModule>()) return *m;
  return *world.AddModule<AnimationModule>();
}

// Ignores an animator that is already listed; a second entry would advance it twice per frame.
void AnimationModule::Add(Animator* a) {
  for (auto& r : animators_)
    if (r.raw() == a) return;
  animators_.emplace_back(a);
}

void AnimationModule::Remove(Animator* a) {
  animators_.erase(std::remove_if(animators_.begin(), animators_.end(),
                                  [a](const Ref<Animator>& r) { return r.raw() == a; }),
                   animators_.end());
}

void AnimationModule::OnAfterUpdate() {
  if (animators_.empty()) return;
  const float dt = Time::deltaTime();
  // Events may add or remove animators meanwhile.
  const auto snapshot = animators_;
  for (const auto& r : snapshot) {
    Animator* a = r.get();
    // An earlier animator's events may have disabled or destroyed this one after the snapshot was
    // taken.
    if (!a || !a->isActiveAndEnabled()) continue;
    // Caught per animator, so one that fails is reported and the others still play.
    try {
      a->Evaluate(dt);
    } catch (const std::exception& e) {
      if (World* w = a->world()) w->ReportException(a->typeName() + ".Evaluate", &e);
    }
  }
  // Drops entries whose animator is gone, once the loop no longer needs the list.
  animators_.erase(std::remove_if(animators_.begin(), animators_.end(),
                                  [](const Ref<Animator>& r) { return r.missing(); }),
                   animators_.end());
}

}  // namespace platform
