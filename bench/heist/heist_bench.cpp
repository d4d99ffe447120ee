// One frame of the three-machine level while its 25 bundles fly onto the robber's back and stack,
// headless: every game component, physics and animation.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/registration.h"
#include "game/flow/manager/game_manager.h"
#include "game/heist/atm.h"
#include "game/heist/character_controller.h"
#include "game/heist/money.h"
#include "game/level/level.h"
#include "platform/assets/asset_database.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/input/joystick.h"
#include "platform/runtime/runtime.h"

using namespace platform;
using namespace game::heist;

namespace {

void BM_ThreeMachineLevelMoneyFlying(benchmark::State& state) {
  Log::ClearSinks();
  app::RegisterAllTypes();
  Application::setHeadless(true);
  const auto data = std::filesystem::temp_directory_path() / "heist-bench-data";
  Application::setPersistentDataPath(data);
  auto& db = AssetDatabase::get();
  db.Clear();
  db.setRoot(HEIST_ASSET_DIR);
  World world;
  db.InstallSceneBuilder(world);
  app::InstallModules(world);
  db.Load<game::level::LevelsData>("settings/LevelsData")->_data.idLevel = 1;
  world.LoadScene("Main");
  const float dt = 1.f / 60.f;
  world.Step(dt);
  auto* robber = world.FindFirst<CharacterController>();
  auto* level = game::level::LevelsManager::currentLevel();
  if (!robber || !level) {
    state.SkipWithError("the level did not load");
    return;
  }
  GameManager::Instance->MakeStarted();
  // Blow every machine at once and wait for the bundles to lie on the street.
  for (auto& atm : level->atms()) atm->StartBlow();
  for (int i = 0; i < 200; ++i) world.Step(dt);
  Collider* body = robber->sceneObject()->GetComponent<Collider>();
  Joystick* stick = Joystick::instance();
  // The bundles live on through pick-ups and scatters; the harness keeps their list.
  const std::vector<Money*> bundles = world.FindAll<Money>();
  int64_t frame = 0;
  for (auto _ : state) {
    // He runs in a circle; every frame one loose bundle he touches flies onto his back; a full
    // stack is knocked off again so the flights never stop.
    const float a = static_cast<float>(frame) * 0.02f;
    stick->SetScripted(Vec2(std::cos(a), std::sin(a)), true);
    for (Money* m : bundles) {
      if (!m->transform()->parent() && m->_trigger && m->_trigger->enabled()) {
        m->OnTriggerEnter(*body);
        break;
      }
    }
    if (robber->MoneyHolder()->count() == 25 && frame % 120 == 0) robber->MoneyHolder()->ScatterMoney(Vec3(0, 1, 0));
    world.Step(dt);
    ++frame;
  }
  state.counters["bundles carried"] = static_cast<double>(robber->MoneyHolder()->count());
  db.Clear();
}
BENCHMARK(BM_ThreeMachineLevelMoneyFlying)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace
