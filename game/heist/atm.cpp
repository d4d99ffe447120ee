/*
 * Takes a cash machine from standing to blown away. Start creates the hidden bundles, StartBlow
 * begins a timed swelling while FixedUpdate pushes and spins the body, and the end of that
 * coroutine calls BlowOut. The push depends on state_, so it stops once the machine is blown out.
 */
#include "game/heist/atm.h"

#include "game/flow/coroutine_template.h"
#include "game/heist/action_loading_bar.h"
#include "platform/core/random.h"

namespace game::heist {

using platform::Vec3;

void ATM::Reflect(platform::TypeBuilder<ATM>& b) {
  b.field("_attachPoint", &ATM::_attachPoint)
      .field("_renderer", &ATM::_renderer)
      .field("_blowPrepareBar", &ATM::_blowPrepareBar)
      .field("_blowParticle", &ATM::_blowParticle)
      .field("_blowTime", &ATM::_blowTime)
      .field("_rigidBody", &ATM::_rigidBody)
      .field("_flyingForce", &ATM::_flyingForce)
      .field("_flyingTorque", &ATM::_flyingTorque)
      .field("_moneyTemplate", &ATM::_moneyTemplate)
      .field("_moneySpawnPoint", &ATM::_moneySpawnPoint)
      .field("_moneyCount", &ATM::_moneyCount);
}

void ATM::Start() {
  platform::Transform* spawn = _moneySpawnPoint.get();
  if (spawn && _moneyTemplate) {
    // The bundles are children of the spawn point, so BlowOut can show and detach them together
    // through that one transform.
    for (int32_t i = 0; i < _moneyCount; ++i)
      world()->Instantiate(*_moneyTemplate, spawn->position(), spawn->rotation(), spawn);
  }
  if (spawn) spawn->sceneObject()->SetActive(false);
  state_ = BlowState::NotBlow;
}

void ATM::PrepareBlow(float duration, std::function<void()> onComplete) {
  if (_blowPrepareBar) _blowPrepareBar->StartLoading(duration, std::move(onComplete));
}

void ATM::CancelPrepare() {
  if (_blowPrepareBar) _blowPrepareBar->Hide();
}

void ATM::StartBlow() {
  state_ = BlowState::Blowing;
  // Picked once per blow and then kept, so the machine tumbles about one axis instead of jittering
  // at each physics step.
  _torqueDirection = Vec3(platform::Random::Range(-1.f, 1.f), platform::Random::Range(-1.f, 1.f),
                          platform::Random::Range(-1.f, 1.f));
  StopAllRoutines();
  if (_rigidBody) _rigidBody->WakeUp();
  blowCor_ = CoroutineTemplate::LerpCoroutine(
      this, _blowTime, 0.f, 100.f,
      [this](float w) {
        if (_renderer && _renderer->blendShapeCount() > 0) _renderer->SetBlendShapeWeight(0, w);
      },
      [this] { BlowOut(); });
  onStartBlow_.Invoke();
}

void ATM::FixedUpdate() {
  if (state_ != BlowState::Blowing || !_rigidBody) return;
  _rigidBody->AddTorque(_torqueDirection * _flyingTorque, platform::ForceMode::Acceleration);
  _rigidBody->AddForce(Vec3(0, 1, 0) * _flyingForce, platform::ForceMode::Acceleration);
}

void ATM::BlowOut() {
  state_ = BlowState::Blowed;
  // Listeners are told first, while the machine and its attach point still exist.
  onBlowOut_.Invoke();
  if (platform::Transform* spawn = _moneySpawnPoint.get()) {
    // Must come before the Destroy below, or the bundles would go with their parent. The particle
    // effect is detached for the same reason.
    spawn->SetParent(nullptr, true);
    spawn->setRotation(platform::Quat(1, 0, 0, 0));
    spawn->sceneObject()->SetActive(true);
  }
  if (platform::ParticleEffect* fx = _blowParticle.get()) {
    fx->Play();
    fx->transform()->SetParent(nullptr, true);
  }
  world()->Destroy(sceneObject());
}

}  // namespace game::heist
