/*
 * Changes scenes, spins objects, spawns short-lived copies and logs a heartbeat, each from its own
 * component's hooks and fields. Start either acts at once or hands over to something timed:
 * Spawner to a coroutine, Heartbeat to a repeated operation called by name. RegisterSandboxTypes
 * enters these components, the showcase ones and the rope types in the TypeRegistry.
 */
#include "app/sandbox/sandbox.h"

#include <fmt/format.h>

#include "app/sandbox/anim_showcase.h"
#include "app/sandbox/cutscene_loop.h"
#include "app/sandbox/joystick_runner.h"
#include "app/sandbox/rope_sandbox.h"
#include "app/sandbox/sandbox_panel.h"
#include "platform/rope/rope_types.h"

namespace sandbox {

using namespace platform;

void SceneSwitch::Start() {
  if (_background)
    world()->LoadSceneAsync(_scene);
  else
    world()->LoadScene(_scene);
}

void Spinner::Update() { transform()->Rotate(_degreesPerSecond * Time::deltaTime()); }

void Spawner::Start() { StartRoutine(Run()); }

Routine Spawner::Run() {
  while (spawned < _count) {
    co_await Seconds(_interval);
    // Tested after the wait, since the template may be gone by the time the routine resumes.
    if (!_template) co_return;
    const Vec3 at = transform()->position() + Vec3(Random::Range(-2.f, 2.f), 0, Random::Range(-2.f, 2.f));
    SceneObject* copy = world()->Instantiate(*_template, at, Quat(1, 0, 0, 0));
    // The count rises here, so a _count of 3 gives names ending in 1, 2 and 3.
    copy->setName(fmt::format("{} {}", _template->name(), ++spawned));
    world()->Destroy(copy, _lifetime);
  }
}

void Heartbeat::Start() {
  Log::Info(fmt::format("Sandbox: scene {} is running", world()->activeSceneName()));
  // The text must match the name given to RegisterOperation.
  InvokeRepeating("Beat", _interval, _interval);
}

void Heartbeat::Beat() {
  Log::Info(fmt::format("Sandbox: frame {}, {:.1f} s of game time, {} objects", Time::frameCount(), Time::time(),
                        world()->objectCount()));
}

void RegisterSandboxTypes() {
  auto& r = TypeRegistry::get();
  r.Component<SceneSwitch>("SceneSwitch");
  r.Component<Spinner>("Spinner");
  r.Component<Spawner>("Spawner");
  r.Component<Heartbeat>("Heartbeat");
  r.Component<JoystickRunner>("JoystickRunner");
  r.Component<SandboxPanel>("SandboxPanel");
  r.Component<AnimDemoRunner>("AnimDemoRunner");
  r.Struct<TimedTrigger>("TimedTrigger");
  r.Component<AnimDemoCycle>("AnimDemoCycle");
  r.Component<CutsceneDemoLoop>("CutsceneDemoLoop");
  RegisterRopeTypes();
  r.Component<RopeSandboxRunner>("RopeSandboxRunner");
  r.Component<RopeSandboxHose>("RopeSandboxHose");
}

}  // namespace sandbox
