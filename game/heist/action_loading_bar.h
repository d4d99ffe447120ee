#pragma once
#include <functional>
#include <memory>

#include "game/flow/coroutine_item.h"
#include "platform/assets/registry.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/ui.h"

namespace platform {
class Camera;
}

namespace game::heist {

// The small radial bar that floats over a target, faces the camera and fills during a timed
// action (preparing an attach, picking the nozzle up, preparing to leave).
class ActionLoadingBar : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<ActionLoadingBar>& b);

  void Start() override;
  void Update() override;

  // Fills over `duration` seconds, then calls `onComplete` (required) and hides. A new call
  // restarts from an empty bar; the earlier callback is dropped.
  void StartLoading(float duration, std::function<void()> onComplete);
  // Hides without calling back.
  void CancelLoading();
  // Fades out over _fadeTime.
  void Hide();

  float alpha() const;
  float fillAmount() const;
  bool isLoading() const { return loading_; }

  // Authored fields.
  platform::Ref<platform::CanvasGroup> _canvasGroup;
  platform::Ref<platform::Image> _fillImage;
  float _fadeTime = 0.1f;

 private:
  void SetAlpha(float a);
  void SetFill(float f);
  platform::Ref<platform::Camera> _camera;
  std::shared_ptr<CoroutineItem> _loadingCor;
  bool loading_ = false;
};

}  // namespace game::heist
