#pragma once
#include <vector>

#include "platform/assets/registry.h"
#include "platform/runtime/component.h"

namespace sandbox {

// Keeps a cut-scene going round for showcase scenes: resumes it `_resumeDelay` seconds
// after it pauses, and once it has stopped puts its objects back and plays it again after
// `_restartDelay` seconds.
class CutsceneDemoLoop : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<CutsceneDemoLoop>& b) {
    b.field("_resumeDelay", &CutsceneDemoLoop::_resumeDelay)
        .field("_restartDelay", &CutsceneDemoLoop::_restartDelay);
  }
  CutsceneDemoLoop();
  CutsceneDemoLoop(const CutsceneDemoLoop& o);
  void Start() override;
  void OnDestroy() override;

  float _resumeDelay = 1.5f;
  float _restartDelay = 2;

 private:
  struct Pose {
    platform::Ref<platform::Transform> transform;
    platform::Vec3 position;
    platform::Quat rotation;
  };
  void OnPaused();
  void OnStopped();
  void ResumePlayer();
  void Restart();
  std::vector<Pose> poses_;
};

}  // namespace sandbox
