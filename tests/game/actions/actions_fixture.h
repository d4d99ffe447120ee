/*
 * Gives the action tests a world to step and a journal to read back. Operations of Lamp and
 * NoteAction's Invoke append one short entry each, and a test compares the joined entries with the
 * order of calls it expects. ActionsTest registers the component types and empties the journal
 * before the test body, because the list outlives a single fixture.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/actions/component_action.h"
#include "game/actions/executor.h"
#include "platform/assets/asset_database.h"
#include "tests/testkit/test_world.h"

namespace actions_test {

// What the test parts did, in order.
inline std::vector<std::string>& Journal() {
  // Static in an inline function, so test files linked into one program share this one list.
  static std::vector<std::string> j;
  return j;
}
inline std::string Joined() {
  std::string s;
  for (auto& e : Journal()) s += (s.empty() ? "" : " ") + e;
  return s;
}

// A target of authored calls with one operation of each argument kind.
class Lamp : public platform::Component {
 public:
  Lamp() { Register(); }
  // A copied Lamp registers its operations itself, just as a new one does.
  Lamp(const Lamp& o) : Component(o) { Register(); }
  void Ping() { Journal().push_back("ping:" + sceneObject()->name()); }
  // Written in whole tenths, so 2.5 gives "level:25" and no float formatting enters the
  // comparison.
  void SetLevel(float v) { Journal().push_back("level:" + std::to_string(static_cast<int>(v * 10))); }
  void Count(int32_t n) { Journal().push_back("count:" + std::to_string(n)); }
  void Toggle(bool b) { Journal().push_back(std::string("toggle:") + (b ? "on" : "off")); }
  void Say(const std::string& s) { Journal().push_back("say:" + s); }
  // A null object is a valid argument and is written as "none".
  void Aim(platform::SceneObject* o) { Journal().push_back("aim:" + (o ? o->name() : std::string("none"))); }

 private:
  void Register() {
    RegisterOperation("Ping", &Lamp::Ping);
    RegisterOperation("SetLevel", &Lamp::SetLevel);
    RegisterOperation("Count", &Lamp::Count);
    RegisterOperation("Toggle", &Lamp::Toggle);
    RegisterOperation("Say", &Lamp::Say);
    RegisterOperation("Aim", &Lamp::Aim);
  }
};

// A ready-made action that writes its object's name.
class NoteAction : public InspectorProgramming::ComponentAction {
 public:
  void Invoke() override { Journal().push_back("component:" + sceneObject()->name()); }
};

inline void RegisterTestTypes() {
  InspectorProgramming::RegisterActionTypes();
  auto& r = platform::TypeRegistry::get();
  r.Component<Lamp>("TestLamp");
  r.Component<NoteAction>("NoteAction");
}

class ActionsTest : public ::testing::Test {
 protected:
  explicit ActionsTest(float frameTime = 0.1f) : tw(frameTime) {
    RegisterTestTypes();
    Journal().clear();
  }
  ~ActionsTest() override { Journal().clear(); }
  testkit::TestWorld tw;
};

}  // namespace actions_test
