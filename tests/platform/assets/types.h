/*
 * Defines the small types that the asset tests write in JSON and read back: a component with a
 * field of each supported kind, an asset that can refer to its own type, a counting component and
 * a nested struct. Each type lists its authored fields in a static Reflect, and Register hands the
 * types to the registry, which a test must do before loading files that name them. Members left
 * out of Reflect can't be set from a file and serve the tests as counters.
 */
#pragma once
#include <string>
#include <vector>

#include "platform/assets/asset_database.h"
#include "platform/runtime/runtime.h"

// Authored types used by the asset tests.
namespace asset_test {

// The jump to 5 makes Swim's value differ from its position in the list, so a reader that mixed up
// the two would be caught.
enum class Mode { Walk = 0, Run = 1, Swim = 5 };

struct Waypoint {
  platform::Vec3 at{0, 0, 0};
  float wait = 0;
  static void Reflect(platform::TypeBuilder<Waypoint>& b) { b.field("at", &Waypoint::at).field("wait", &Waypoint::wait); }
};

class Tuning : public platform::Asset {
 public:
  static void Reflect(platform::TypeBuilder<Tuning>& b) {
    b.field("_speed", &Tuning::_speed).field("_name", &Tuning::_name).field("_partner", &Tuning::_partner);
  }
  // Runs once for each load, so loads tells a fresh load from a cached result.
  void OnLoaded() override { ++loads; }
  float _speed = 1;
  std::string _name;
  platform::Ref<Tuning> _partner;
  int loads = 0;
};

class Everything : public platform::Component {
 public:
  // The order matters to the tests: an unknown field's error lists the names as they are added
  // here.
  static void Reflect(platform::TypeBuilder<Everything>& b) {
    b.field("_int", &Everything::_int)
        .field("_float", &Everything::_float)
        .field("_bool", &Everything::_bool)
        .field("_text", &Everything::_text)
        .field("_vec", &Everything::_vec)
        .field("_rot", &Everything::_rot)
        .field("_color", &Everything::_color)
        .field("_mode", &Everything::_mode)
        .field("_list", &Everything::_list)
        .field("_path", &Everything::_path)
        .field("_target", &Everything::_target)
        .field("_object", &Everything::_object)
        .field("_tuning", &Everything::_tuning)
        .field("_prefab", &Everything::_prefab);
  }
  int _int = 0;
  float _float = 0;
  bool _bool = false;
  std::string _text;
  platform::Vec3 _vec{0, 0, 0};
  // The real part comes first, so this is the identity rotation.
  platform::Quat _rot{1, 0, 0, 0};
  platform::Color _color;
  Mode _mode = Mode::Walk;
  std::vector<int> _list;
  std::vector<Waypoint> _path;
  platform::Ref<platform::Transform> _target;
  platform::Ref<platform::SceneObject> _object;
  platform::Ref<Tuning> _tuning;
  // Has the same type as _object but is filled from {"asset": path}, while _object takes
  // {"object": path} and points into the scene.
  platform::Ref<platform::SceneObject> _prefab;
};

class Counter : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<Counter>& b) { b.field("_step", &Counter::_step); }
  // With the default _step of 1, value equals the number of updates so far.
  void Update() override { value += _step; }
  int _step = 1;
  int value = 0;
};

void Register();

}  // namespace asset_test

// Gives the names accepted in JSON, in the order in which the error for an unknown name lists
// them. It stands at global scope, hence the qualified names.
PLATFORM_ENUM_NAMES(asset_test::Mode, {"Walk", asset_test::Mode::Walk}, {"Run", asset_test::Mode::Run},
                    {"Swim", asset_test::Mode::Swim})

namespace asset_test {
// Inline because several test files include this header. Fixtures call it before each test, which
// works because registering a type again keeps its first description.
inline void Register() {
  auto& r = platform::TypeRegistry::get();
  r.Struct<Waypoint>("Waypoint");
  r.Asset<Tuning>("Tuning");
  r.Component<Everything>("Everything");
  r.Component<Counter>("Counter");
}
}  // namespace asset_test
