/*
 * Binds nine guard component types to string names in the one registry that TypeRegistry::get()
 * hands out. Each string spells its class name without the namespace, so renaming a class does not
 * change its registered name.
 */
#include "game/guards/register.h"

#include "game/guards/alert_cone.h"
#include "game/guards/bullet.h"
#include "game/guards/enemy_controller.h"
#include "game/guards/vision/field_of_view.h"
#include "game/guards/hat.h"
#include "game/guards/ragdoll_helper.h"
#include "game/guards/weapon.h"

namespace game::guards {

void RegisterGuardsTypes() {
  auto& r = platform::TypeRegistry::get();
  r.Component<FieldOfView>("FieldOfView");
  r.Component<Bullet>("Bullet");
  r.Component<Weapon>("Weapon");
  r.Component<Hat>("Hat");
  r.Component<RagdollHelper>("RagdollHelper");
  r.Component<EnemyAnimationController>("EnemyAnimationController");
  r.Component<AgroSign>("AgroSign");
  r.Component<EnemyController>("EnemyController");
  r.Component<AlertCone>("AlertCone");
}

}  // namespace game::guards
