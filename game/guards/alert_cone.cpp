/*
 * Fades a cone's alpha up while its guard chases, aims or shoots, and down otherwise. Each
 * LateUpdate borrows the field of view's mesh, steps level_ towards 0 or 1 and writes the colour
 * through a property block, so the shared material stays unchanged.
 */
#include "game/guards/alert_cone.h"

#include "game/guards/enemy_controller.h"
#include "game/guards/vision/field_of_view.h"
#include "platform/core/time.h"
#include "platform/render/renderer.h"

namespace game::guards {

void AlertCone::Reflect(platform::TypeBuilder<AlertCone>& b) {
  b.field("_fieldOfView", &AlertCone::_fieldOfView)
      .field("_controller", &AlertCone::_controller)
      .field("_fadeTime", &AlertCone::_fadeTime);
}

void AlertCone::Start() {
  level_ = 0;
  if (auto* r = GetComponent<platform::Renderer>()) {
    platform::Color c = r->sharedMaterial()->GetColor(platform::kBaseColor);
    c.a = 0;
    block_.SetColor(platform::kBaseColor, c);
    r->SetPropertyBlock(block_);
  }
}

bool AlertCone::Alerted() const {
  if (!_controller || !_controller->stateMachine()) return false;
  const auto* m = _controller->stateMachine();
  return m->Is<States::Enemy::Chase>() || m->Is<States::Enemy::Aim>() || m->Is<States::Enemy::Shoot>();
}

void AlertCone::LateUpdate() {
  auto* filter = GetComponent<platform::MeshFilter>();
  auto* r = GetComponent<platform::Renderer>();
  if (!filter || !r || !_fieldOfView) return;
  // The cone's own mesh, made at its start, is drawn here too.
  if (_fieldOfView->sharedViewMesh() && filter->sharedMesh() != _fieldOfView->sharedViewMesh())
    filter->setMesh(_fieldOfView->sharedViewMesh());
  const float target = Alerted() ? 1.f : 0.f;
  // With _fadeTime 0.25 and a frame of 0.05 the step is 0.2, so a full fade takes five frames; a
  // time of zero or less gives 1 and jumps at once.
  const float step = _fadeTime > 0 ? platform::Time::deltaTime() / _fadeTime : 1.f;
  level_ = platform::MoveTowards(level_, target, step);
  platform::Color c = r->sharedMaterial()->GetColor(platform::kBaseColor);
  // Scaling respects the material's own transparency: alpha 0.5 at level 0.4 draws 0.2.
  c.a *= level_;
  block_.SetColor(platform::kBaseColor, c);
  r->SetPropertyBlock(block_);
}

}  // namespace game::guards
