#include "app/registration.h"

#include "app/sandbox/guards_demo.h"
#include "app/sandbox/sandbox.h"
#include "game/apps/apps_integration.h"
#include "game/flow/game_manager.h"
#include "game/guards/register.h"
#include "game/heist/register.h"
#include "game/level/level.h"
#include "game/level/flow_core_types.h"
#include "platform/anim/animator.h"
#include "platform/anim/register.h"
#include "platform/fx/register.h"
#include "platform/input/register.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/render/register.h"
#include "platform/rope/physics_link.h"
#include "platform/rope/render_link.h"
#include "platform/rope/sandbox.h"
#include "platform/rope/solver.h"
#include "platform/timeline/register.h"
#include "platform/ui/register.h"

namespace app {

void RegisterAllTypes() {
  platform::RegisterPhysicsTypes();
  platform::RegisterNavTypes();
  platform::RegisterRenderTypes();
  platform::RegisterInputTypes();
  platform::RegisterUITypes();
  platform::RegisterFxTypes();
  platform::RegisterAnimTypes();
  platform::RegisterTimelineTypes();
  platform::RegisterRopeSandboxTypes();
  sandbox::RegisterSandboxTypes();
  sandbox::RegisterGuardsDemoTypes();
  game::RegisterFlowCoreTypes();
  apps::RegisterAppsTypes();
  RegisterGameManagerTypes();
  game::level::RegisterLevelTypes();
  game::heist::RegisterHeistTypes();
  game::guards::RegisterGuardsTypes();
}

void InstallModules(platform::World& world) {
  platform::PhysicsWorld::Of(world);
  platform::NavWorld::Of(world);
  platform::RopeWorld::Of(world);
  platform::AnimationModule::Of(world);
  platform::LinkRopeToPhysics();
  platform::LinkRopeToRenderer();
}

}  // namespace app
