#pragma once
#include <string>

#include "platform/assets/registry.h"
#include "platform/runtime/runtime.h"

// Small behaviours that show the platform at work until the game's own scenes exist.
namespace sandbox {

// Opens another scene on its first frame.
class SceneSwitch : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<SceneSwitch>& b) {
    b.field("_scene", &SceneSwitch::_scene).field("_background", &SceneSwitch::_background);
  }
  void Start() override;
  std::string _scene = "Main";
  bool _background = true;
};

// Turns its object at a steady rate.
class Spinner : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<Spinner>& b) { b.field("_degreesPerSecond", &Spinner::_degreesPerSecond); }
  void Update() override;
  platform::Vec3 _degreesPerSecond{0, 90, 0};
};

// Makes copies of a template now and then, each living for a while.
class Spawner : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<Spawner>& b) {
    b.field("_template", &Spawner::_template)
        .field("_interval", &Spawner::_interval)
        .field("_lifetime", &Spawner::_lifetime)
        .field("_count", &Spawner::_count);
  }
  void Start() override;
  platform::Routine Run();
  platform::Ref<platform::SceneObject> _template;
  float _interval = 0.5f;
  float _lifetime = 1.0f;
  int _count = 3;
  int spawned = 0;
};

// Writes a line about the running world every few seconds.
class Heartbeat : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<Heartbeat>& b) { b.field("_interval", &Heartbeat::_interval); }
  Heartbeat() { RegisterOperation("Beat", &Heartbeat::Beat); }
  void Start() override;
  void Beat();
  float _interval = 1.0f;
};

// Registers the sandbox and showcase components by name (and the rope types the rope sandbox
// needs); safe to call more than once.
void RegisterSandboxTypes();

}  // namespace sandbox
