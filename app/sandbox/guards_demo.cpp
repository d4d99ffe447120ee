/*
 * Acts out the robber's side of a guard encounter as a one-way sequence of phases, advanced by at
 * most one phase per frame. Update moves the robber and watches the guard's state. Separately, the
 * robber's attach event starts a timed wait that ends in the blow, so Attach and Arrive work
 * whatever the phase is.
 */
#include "app/sandbox/guards_demo.h"

#include "game/guards/enemy_controller.h"
#include "game/heist/animation_controller.h"
#include "game/heist/character_controller.h"
#include "platform/physics/physics.h"

namespace sandbox {

using platform::Vec3;

void GuardsDemoRobber::Reflect(platform::TypeBuilder<GuardsDemoRobber>& b) {
  b.field("_robber", &GuardsDemoRobber::_robber)
      .field("_guard", &GuardsDemoRobber::_guard)
      .field("_hidePoint", &GuardsDemoRobber::_hidePoint)
      .field("_runSpeed", &GuardsDemoRobber::_runSpeed)
      .field("_flightTime", &GuardsDemoRobber::_flightTime);
}

GuardsDemoRobber::GuardsDemoRobber() { RegisterOperation("Arrive", &GuardsDemoRobber::Arrive); }

void GuardsDemoRobber::Start() {
  if (_robber) _robber->OnAttach.Add(this, &GuardsDemoRobber::Attach);
}

void GuardsDemoRobber::OnDestroy() {
  if (_robber) _robber->OnAttach.Remove(this, &GuardsDemoRobber::Attach);
}

void GuardsDemoRobber::Attach(game::heist::IBlowable* target) {
  target_ = target;
  // The interface pointer cannot tell whether its object still exists, so a reference to the same
  // object as a component is kept beside it. A target that is no component leaves it empty, and
  // Arrive then does nothing.
  targetOwner_ = platform::Ref<platform::Component>(dynamic_cast<platform::Component*>(target));
  Invoke("Arrive", _flightTime);
}

void GuardsDemoRobber::Arrive() {
  if (targetOwner_ && target_) target_->StartBlow();
  target_ = nullptr;
  targetOwner_.reset();
}

// Needs _robber to be set, which Update checks before calling.
bool GuardsDemoRobber::RunTo(const Vec3& target, float stopAt) {
  platform::Transform* t = _robber->transform();
  Vec3 to = target - t->position();
  // Height is dropped, so distance and heading are measured over the ground.
  to.y = 0;
  const float dist = glm::length(to);
  auto* anim = _robber->_animationController.get();
  if (dist <= stopAt) {
    if (anim) anim->SetSpeed(0);
    return true;
  }
  // Capped so he stops exactly at stopAt: at speed 4 and a 0.02 s frame a step is 0.08, but from
  // 0.15 with stopAt 0.1 it is 0.05.
  const float step = std::min(dist - stopAt, _runSpeed * platform::Time::deltaTime());
  const Vec3 dir = to / dist;
  t->setPosition(t->position() + dir * step);
  t->setRotation(platform::RotateTowards(t->rotation(), platform::LookRotation(dir), 720 * platform::Time::deltaTime()));
  if (anim) anim->SetSpeed(_runSpeed / _robber->_maxMoveSpeed);
  return false;
}

void GuardsDemoRobber::Update() {
  if (!_robber || !_guard) return;
  game::guards::EnemyController& g = *_guard;
  switch (phase_) {
    case Phase::WaitForShot:
      if (_robber->Shocked()) phase_ = Phase::Down;
      break;
    case Phase::Down:
      if (!_robber->Shocked()) {
        // Up again: the nozzle is back in his hand.
        _robber->GetAttachPoint();
        phase_ = Phase::Hide;
      }
      break;
    case Phase::Hide:
      // Without a hiding point he starts lurking where he stands.
      if (!_hidePoint || RunTo(_hidePoint->position(), 0.1f)) phase_ = Phase::Lurk;
      break;
    case Phase::Lurk: {
      // Out of sight until the guard walks away from him.
      const Vec3 away = _robber->transform()->position() - g.transform()->position();
      // A negative dot product puts the robber behind the guard: a guard at the origin facing +z
      // and a robber at z = -3 give -3. The speed test rules out a guard merely standing turned
      // away.
      const bool walkingAway = glm::length(g._agent->velocity()) > 1 && glm::dot(g.transform()->forward(), away) < 0;
      if (walkingAway) phase_ = Phase::Approach;
      break;
    }
    case Phase::Approach:
      if (g.State() != game::heist::BlowState::NotBlow) {
        if (auto* anim = _robber->_animationController.get()) anim->SetSpeed(0);
        phase_ = Phase::Done;
        break;
      }
      // Right behind the guard, inside reach of the hose.
      RunTo(g.transform()->position() - g.transform()->forward() * 0.8f, 0.05f);
      break;
    case Phase::Done:
      break;
  }
}

void RegisterGuardsDemoTypes() { platform::TypeRegistry::get().Component<GuardsDemoRobber>("GuardsDemoRobber"); }

}  // namespace sandbox
