#pragma once
#include "platform/assets/registry.h"
#include "platform/render/material.h"
#include "platform/runtime/component.h"

namespace game::guards {

class EnemyController;
class FieldOfView;

// Draws the guard's cone outline a second time, in its own (red) material, while the guard is after
// the robber: the yellow cone fades out on detection, the red one fades in, and back on patrol.
class AlertCone : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<AlertCone>& b);
  void Start() override;
  void LateUpdate() override;
  // 0 hidden, 1 at the material's full colour.
  float level() const { return level_; }

  platform::Ref<FieldOfView> _fieldOfView;
  platform::Ref<EnemyController> _controller;
  float _fadeTime = 0.25f;

 private:
  bool Alerted() const;
  platform::MaterialPropertyBlock block_;
  float level_ = 0;
};

}  // namespace game::guards
