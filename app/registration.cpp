/*
 * Prepares what a run needs before a scene can load, in two steps of different scope. The first
 * registers the types of the platform, the sandboxes and the game, and takes no world. The second
 * sets up one given world and is repeated for each new one: CheckLevels registers once, then
 * installs modules into a fresh World for every level it places.
 */
#include "app/registration.h"

#include "app/sandbox/guards_demo.h"
#include "app/sandbox/sandbox.h"
#include "app/sandbox/tools_sandbox.h"
#include "game/actions/executor.h"
#include "game/apps/apps_integration.h"
#include "game/camera/controller_virtual_cameras.h"
#include "game/diagnostics/fps_display.h"
#include "game/flow/manager/game_manager.h"
#include "game/guards/register.h"
#include "game/heist/register.h"
#include "game/input/input_system.h"
#include "game/level/scene/level.h"
#include "game/level/flow_core_types.h"
#include "platform/gui/imgui/imgui_backend.h"
#include "game/ui/register.h"
#include "platform/anim/animator.h"
#include "platform/anim/register.h"
#include "platform/fx/register.h"
#include "platform/input/register.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/render/register.h"
#include "platform/rope/physics/physics_link.h"
#include "platform/rope/render/render_link.h"
#include "platform/rope/solver.h"
#include "platform/runtime/frame_stats.h"
#include "platform/timeline/register.h"
#include "platform/ui/register.h"

namespace app {

// Nothing here discovers types: a new area's registration function has to be added to this list by
// hand.
void RegisterAllTypes() {
  platform::RegisterPhysicsTypes();
  platform::RegisterNavTypes();
  platform::RegisterRenderTypes();
  platform::RegisterInputTypes();
  platform::RegisterUITypes();
  platform::RegisterFxTypes();
  platform::RegisterAnimTypes();
  platform::RegisterTimelineTypes();
  sandbox::RegisterSandboxTypes();
  sandbox::RegisterGuardsDemoTypes();
  sandbox::RegisterToolsSandboxTypes();
  game::RegisterFlowCoreTypes();
  apps::RegisterAppsTypes();
  RegisterGameManagerTypes();
  game::level::RegisterLevelTypes();
  game::heist::RegisterHeistTypes();
  game::guards::RegisterGuardsTypes();
  // A different function from platform::RegisterInputTypes above, despite the shared name; both
  // are needed.
  engine::input::RegisterInputTypes();
  engine::camera::RegisterCameraTypes();
  InspectorProgramming::RegisterActionTypes();
  engine::RegisterDiagnosticsTypes();
  game::ui::RegisterScreenTypes();
}

void InstallModules(platform::World& world) {
  // Which system each facility's frame time counts to in the diagnostics overlay.
  using platform::FrameStats;
  using platform::FrameSystem;
  // These take the module's type rather than an instance, so they can run before this world's
  // modules are asked for.
  FrameStats::NameModule<platform::PhysicsWorld>(FrameSystem::Physics);
  FrameStats::NameModule<platform::NavWorld>(FrameSystem::Navigation);
  FrameStats::NameModule<platform::RopeWorld>(FrameSystem::Rope);
  FrameStats::NameModule<platform::AnimationModule>(FrameSystem::Animation);
  FrameStats::NameModule<platform::gui::ImGuiPassModule>(FrameSystem::Rendering);
  // The results are dropped, as the calls are made for their effect on the world.
  platform::PhysicsWorld::Of(world);
  platform::NavWorld::Of(world);
  platform::RopeWorld::Of(world);
  platform::AnimationModule::Of(world);
  // The two links take no world, yet run again with each one, so they must stand being repeated.
  platform::LinkRopeToPhysics();
  platform::LinkRopeToRenderer();
  // CheckLevels loads the scene only after this function returns, so this is set up in time for
  // that load.
  InspectorProgramming::CheckActionsOnSceneLoad(world);
}

}  // namespace app
