/*
 * Drives a radial progress bar with lerp coroutines. StartLoading raises the fill and the alpha
 * together, runs the caller's callback and hands over to Hide, which fades the alpha out and then
 * empties the fill. Both keep their coroutine in _loadingCor, so starting one stops the other.
 */
#include "game/heist/action_loading_bar.h"

#include "game/flow/coroutine_template.h"
#include "platform/core/exceptions.h"
#include "platform/render/camera.h"

namespace game::heist {

using platform::Camera;

void ActionLoadingBar::Reflect(platform::TypeBuilder<ActionLoadingBar>& b) {
  b.field("_canvasGroup", &ActionLoadingBar::_canvasGroup)
      .field("_fillImage", &ActionLoadingBar::_fillImage)
      .field("_fadeTime", &ActionLoadingBar::_fadeTime);
}

void ActionLoadingBar::Start() {
  _camera = platform::Ref<Camera>(Camera::main());
  // A loading asked for before the first frame keeps its progress.
  if (loading_) return;
  SetFill(0);
  SetAlpha(0);
}

void ActionLoadingBar::Update() {
  Camera* cam = _camera.get();
  if (!cam) return;
  const platform::Transform* ct = cam->transform();
  // Using the camera's reversed forward, not the direction to the camera, keeps the bar parallel
  // to the screen wherever it stands in view.
  transform()->setRotation(platform::LookRotation(-ct->forward(), ct->up()));
}

float ActionLoadingBar::alpha() const { return _canvasGroup ? _canvasGroup->alpha() : 0.f; }
float ActionLoadingBar::fillAmount() const { return _fillImage ? _fillImage->fillAmount() : 0.f; }
void ActionLoadingBar::SetAlpha(float a) {
  if (_canvasGroup) _canvasGroup->setAlpha(a);
}
void ActionLoadingBar::SetFill(float f) {
  if (_fillImage) _fillImage->setFillAmount(f);
}

void ActionLoadingBar::StartLoading(float duration, std::function<void()> onComplete) {
  if (!onComplete) throw platform::ArgumentNullException("onComplete");
  if (_loadingCor) _loadingCor->Stop();
  SetFill(0);
  loading_ = true;
  const float fade = _fadeTime;
  _loadingCor = CoroutineTemplate::LerpCoroutine(
      this, duration, 0.f, 1.f,
      [this, fade](float p) {
        // Here p is progress from 0 to 1, not seconds: with a _fadeTime of 0.1, p = 0.05 gives
        // alpha 0.5 and p = 0.1 gives 1.
        SetAlpha(fade > 0 ? p / fade : 1.f);
        SetFill(p);
      },
      [this, onComplete = std::move(onComplete)] {
        // Cleared before the callback, so isLoading() is already false for code that runs inside
        // it.
        loading_ = false;
        onComplete();
        Hide();
      });
}

void ActionLoadingBar::CancelLoading() { Hide(); }

void ActionLoadingBar::Hide() {
  if (_loadingCor) _loadingCor->Stop();
  loading_ = false;
  // Starting from the current alpha lets a bar cancelled while half visible fade on without a
  // jump.
  _loadingCor = CoroutineTemplate::LerpCoroutine(
      this, _fadeTime, alpha(), 0.f, [this](float a) { SetAlpha(a); }, [this] { SetFill(0); });
}

}  // namespace game::heist
