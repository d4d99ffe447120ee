/*
 * Listens to the cut-scene player on its own object and answers pause and stop with delayed calls
 * that resume or replay it.
 */
#include "app/sandbox/cutscene_loop.h"

#include "platform/runtime/scene_object.h"
#include "platform/timeline/cutscene_player.h"

namespace sandbox {

using namespace platform;

CutsceneDemoLoop::CutsceneDemoLoop() {
  RegisterOperation("ResumePlayer", &CutsceneDemoLoop::ResumePlayer);
  RegisterOperation("Restart", &CutsceneDemoLoop::Restart);
}

// Copies the settings but not the poses, which Start gathers from the copy's own player.
CutsceneDemoLoop::CutsceneDemoLoop(const CutsceneDemoLoop& o)
    : Component(o), _resumeDelay(o._resumeDelay), _restartDelay(o._restartDelay) {}

void CutsceneDemoLoop::Start() {
  auto* p = GetComponent<CutscenePlayer>();
  if (!p) return;
  // Remembers where the bound objects stand at Start, as local poses; bindings without an object
  // are skipped.
  for (const auto& b : p->_bindings)
    if (SceneObject* o = b._object.get())
      poses_.push_back(
          {Ref<Transform>(o->transform()), o->transform()->localPosition(), o->transform()->localRotation()});
  p->OnPaused.Add(this, &CutsceneDemoLoop::OnPaused);
  p->OnStopped.Add(this, &CutsceneDemoLoop::OnStopped);
}

void CutsceneDemoLoop::OnDestroy() {
  if (auto* p = GetComponent<CutscenePlayer>()) {
    p->OnPaused.Remove(this, &CutsceneDemoLoop::OnPaused);
    p->OnStopped.Remove(this, &CutsceneDemoLoop::OnStopped);
  }
}

// Invoke finds its target by name, so the string must match one registered in the constructor.
void CutsceneDemoLoop::OnPaused() { Invoke("ResumePlayer", _resumeDelay); }
void CutsceneDemoLoop::OnStopped() { Invoke("Restart", _restartDelay); }

void CutsceneDemoLoop::ResumePlayer() {
  if (auto* p = GetComponent<CutscenePlayer>()) p->Resume();
}

void CutsceneDemoLoop::Restart() {
  // Poses go back before Play, so the scene begins from its original layout; objects that are gone
  // are skipped.
  for (const auto& pose : poses_)
    if (pose.transform) pose.transform->SetLocalPositionAndRotation(pose.position, pose.rotation);
  if (auto* p = GetComponent<CutscenePlayer>()) p->Play();
}

}  // namespace sandbox
