/*
 * Builds small animation set-ups in code, so that a test can read from a bone's position or
 * rotation which state plays and how strongly it is mixed in. Static helpers describe states,
 * transitions, conditions, parameters and layers as plain values; Controller takes and resolves
 * them, and Body hangs the result on a fresh skeleton. States and animators get bare pointers, so
 * the fixture keeps the clips and controllers until the test ends. A small component counts the
 * calls made by clip events.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/anim/register.h"
#include "tests/testkit/test_world.h"

namespace animtest {

using namespace platform;

// Clips and controllers made in code, owned by the fixture.
class AnimFixture : public ::testing::Test {
 public:
  static Transform* Bone(SceneObject* root, const std::string& path) { return root->transform()->Find(path); }

 protected:
  void SetUp() override { RegisterAnimTypes(); }

  // A clip that holds one bone at a constant local position (x, 0, 0).
  AnimationClip* PosClip(const std::string& bone, float x, float length = 1, bool loop = true) {
    // Two equal keys at the ends give the same pose whenever the clip is sampled, so x shows the
    // blend weight alone.
    auto c = std::make_unique<AnimationClip>();
    c->_length = length;
    c->_loop = loop;
    BoneCurve cv;
    cv._bone = bone;
    cv._positions = {{0, Vec3(x, 0, 0)}, {length, Vec3(x, 0, 0)}};
    c->_curves.push_back(cv);
    // The vector holds pointers, so growing it leaves the clips where they are and pointers
    // returned earlier stay good.
    clips_.push_back(std::move(c));
    return clips_.back().get();
  }
  // A clip moving a bone's x from `a` at 0 to `b` at its end.
  AnimationClip* RampClip(const std::string& bone, float a, float b, float length = 1, bool loop = false) {
    AnimationClip* c = PosClip(bone, 0, length, loop);
    c->_curves[0]._positions = {{0, Vec3(a, 0, 0)}, {length, Vec3(b, 0, 0)}};
    return c;
  }
  AnimationClip* RotClip(const std::string& bone, const Vec3& euler, float length = 1) {
    auto c = std::make_unique<AnimationClip>();
    c->_length = length;
    BoneCurve cv;
    cv._bone = bone;
    cv._rotations = {{0, EulerToQuat(euler)}, {length, EulerToQuat(euler)}};
    c->_curves.push_back(cv);
    clips_.push_back(std::move(c));
    return clips_.back().get();
  }

  AnimationStateMachine* Controller(std::vector<AnimParameter> params, std::vector<AnimLayer> layers) {
    auto c = std::make_unique<AnimationStateMachine>();
    c->_parameters = std::move(params);
    c->_layers = std::move(layers);
    // Resolve throws ArgumentException on names that lead nowhere, so it runs once parameters and
    // layers are both in place.
    c->Resolve();
    controllers_.push_back(std::move(c));
    return controllers_.back().get();
  }

  static AnimState State(const std::string& name, AnimationClip* clip, std::vector<AnimTransition> tr = {}) {
    AnimState s;
    s._name = name;
    s._clip = Ref<AnimationClip>(clip);
    s._transitions = std::move(tr);
    return s;
  }
  // Without conditions the caller must also set _whenPlayed, or Resolve refuses the transition.
  static AnimTransition To(const std::string& to, std::vector<AnimCondition> conds, float duration = 0) {
    AnimTransition t;
    t._to = to;
    t._blendTime = duration;
    t._conditions = std::move(conds);
    return t;
  }
  static AnimCondition Cond(const std::string& p, AnimConditionMode m = AnimConditionMode::True,
                            float th = 0) {
    AnimCondition c;
    c._parameter = p;
    c._mode = m;
    c._value = th;
    return c;
  }
  static AnimParameter Param(const std::string& n, AnimParameterType t) {
    AnimParameter p;
    p._name = n;
    p._type = t;
    return p;
  }
  // An empty mask lets the layer move the whole body; a named bone brings those below it, so
  // {"Spine"} covers Arm but not Leg.
  static AnimLayer Layer(std::vector<AnimState> states, std::vector<std::string> mask = {},
                         float weight = 1) {
    AnimLayer l;
    l._name = "Layer";
    l._states = std::move(states);
    l._mask = std::move(mask);
    l._mix = weight;
    return l;
  }

  // Character root "Body" with bones Hips > Spine > Arm and Hips > Leg.
  SceneObject* Body(AnimationStateMachine* c) {
    SceneObject* root = tw.Create("Body");
    Transform* hips = tw.Create("Hips", root->transform())->transform();
    Transform* spine = tw.Create("Spine", hips)->transform();
    tw.Create("Arm", spine);
    tw.Create("Leg", hips);
    // Clips name a bone plainly ("Arm"), while Bone() wants its path below the root
    // ("Hips/Spine/Arm").
    root->AddComponent<Animator>()->setController(c);
    return root;
  }
  testkit::TestWorld tw{0.1f};
  std::vector<std::unique_ptr<AnimationClip>> clips_;
  std::vector<std::unique_ptr<AnimationStateMachine>> controllers_;
};

// Counts the operations animation events call.
class EventCounter : public Component {
 public:
  EventCounter() {
    // Clip events find the operation by this string.
    RegisterOperation("GotUp", &EventCounter::GotUp);
    RegisterOperation("Shot", &EventCounter::Shot);
  }
  void GotUp() { ++gotUp; }
  void Shot() { ++shot; }
  int gotUp = 0;
  int shot = 0;
};

}  // namespace animtest
