/*
 * Declares a blowable target that swells, flies up and leaves its money behind. Callers work
 * through IBlowable: PrepareBlow fills the bar and calls back, StartBlow begins the blow, and
 * BlowOut follows by itself when the blow time has run out.
 */
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "game/flow/coroutine_item.h"
#include "game/heist/blowable.h"
#include "platform/assets/registry.h"
#include "platform/fx/particles.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/runtime/runtime.h"

namespace game::heist {

class ActionLoadingBar;

// A cash machine: the robber prepares behind its bar, the jet makes it swell, lift off and
// tumble, and at blow-out it releases its bundles where it stands and is gone.
class ATM : public platform::Component, public IBlowable {
 public:
  static void Reflect(platform::TypeBuilder<ATM>& b);

  // The authored count; it does not drop as bundles are released.
  int32_t MoneyCount() const { return _moneyCount; }

  BlowState State() const override { return state_; }
  platform::Event<>& OnStartBlow() override { return onStartBlow_; }
  platform::Event<>& OnBlowOut() override { return onBlowOut_; }
  platform::Transform* GetAttachPoint() override { return _attachPoint.get(); }
  void PrepareBlow(float duration, std::function<void()> onComplete) override;
  void CancelPrepare() override;
  void StartBlow() override;
  void BlowOut() override;

  void Start() override;
  void FixedUpdate() override;

  platform::Vec3 torqueDirection() const { return _torqueDirection; }

  // Authored fields.
  platform::Ref<platform::Transform> _attachPoint;
  platform::Ref<platform::SkinnedMeshRenderer> _renderer;
  platform::Ref<ActionLoadingBar> _blowPrepareBar;
  platform::Ref<platform::ParticleEffect> _blowParticle;
  // Length of the swelling in seconds, and so also of the push, which lasts as long as the state
  // is Blowing.
  float _blowTime = 2;
  platform::Ref<platform::RigidBody> _rigidBody;
  float _flyingForce = 1;
  float _flyingTorque = 0.5f;
  // Start needs both this and _moneySpawnPoint to create bundles.
  platform::Ref<platform::SceneObject> _moneyTemplate;
  platform::Ref<platform::Transform> _moneySpawnPoint;
  int32_t _moneyCount = 20;

 private:
  // Zero until StartBlow picks it; its length is not normalised, so it scales the torque too.
  platform::Vec3 _torqueDirection{0, 0, 0};
  BlowState state_ = BlowState::NotBlow;
  platform::Event<> onStartBlow_;
  platform::Event<> onBlowOut_;
  std::shared_ptr<CoroutineItem> blowCor_;
};

}  // namespace game::heist
