#pragma once
// Shared set-up of the screen tests: the game's types, a saved-data folder, a world, and
// small builders of UI objects.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/apps/ads.h"
#include "game/apps/events.h"
#include "game/flow/manager/game_manager.h"
#include "game/heist/atm.h"
#include "game/input/controller_inputs.h"
#include "game/input/input_events.h"
#include "game/input/input_system.h"
#include "game/level/scene/level.h"
#include "game/ui/panels.h"
#include "game/ui/register.h"
#include "platform/core/application.h"
#include "platform/input/input.h"
#include "platform/core/screen.h"
#include "platform/ui/ui.h"
#include "tests/game/gameplay_fixture.h"
#include "tests/testkit/test_world.h"

namespace screens_test {

// A panel that writes what the canvas asks of it into a shared journal.
class JournalPanel : public game::ui::Panel {
 public:
  std::vector<std::string>* journal = nullptr;
  void Show() override {
    if (journal) journal->push_back("show " + sceneObject()->name());
    Panel::Show();
  }
  void Hide() override {
    if (journal) journal->push_back("hide " + sceneObject()->name());
    Panel::Hide();
  }
};

// Loader stand-in that makes a level current the way the loader does.
class TestLoader : public game::level::LevelsManager {
 public:
  using LevelsManager::DefineCurrentLevel;
};

class ScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gameplay_test::RegisterGameTypes();
    game::ui::RegisterScreenTypes();
    platform::Application::setPersistentDataPath(data.path());
    platform::Input::Reset();
    platform::Screen::SetSize(540, 960);
    GameManager::ResetStatics();
    engine::input::ControllerInputs::Reset();
    engine::input::InputEvents::Reset();
    apps::EventsLogger::ClearEvents();
    apps::ADSManager::ResetState();
    coins.setInstanceId(14210);
    assets.dir.Write("settings/LevelsData.asset.json",
                     R"({"type": "LevelsData", "instanceId": 14202, "fields": {"_data": {"playerLevel": 1}}})");
    assets.dir.Write("scenes/Base.scene.json", R"({"objects": [{"name": "Game Manager", "components": [
        {"type": "GameManager", "fields": {"_levelsData": {"asset": "settings/LevelsData"}}}]}]})");
    platform::AssetDatabase::get().InstallSceneBuilder(tw.world());
    tw->LoadScene("Base");
    gameManagerObj = tw->FindByName("Game Manager");
    progress = gameManagerObj->GetComponent<GameManager>()->levelsData();
    canvasObj = tw.Create("Canvas");
    canvasObj->AddComponent<platform::UIRect>();
    canvasObj->AddComponent<platform::Canvas>();
    auto* raycaster = canvasObj->AddComponent<platform::GraphicRaycaster>();
    // The pointer reaches the UI through the input system, as in the game's scenes.
    platform::SceneObject* inputObj = tw.Create("Input");
    inputObj->SetActive(false);
    input = inputObj->AddComponent<engine::input::InputSystem>();
    input->_mainGraphicRaycaster = platform::Ref<platform::GraphicRaycaster>(raycaster);
    input->_passThroughUI = false;
    input->_smoothDrag = 12;
    inputObj->SetActive(true);
  }
  void TearDown() override {
    engine::input::InputEvents::Reset();
    engine::input::ControllerInputs::Reset();
    GameManager::ResetStatics();
    platform::Input::Reset();
    platform::Screen::SetSize(platform::Screen::DefaultWidth, platform::Screen::DefaultHeight);
  }

  // An object under `parent` (the canvas by default), created inactive so that authored
  // fields can be set before its components wake.
  platform::SceneObject* Inactive(const std::string& name, platform::Transform* parent = nullptr) {
    platform::SceneObject* o = tw.Create(name, parent ? parent : canvasObj->transform());
    o->SetActive(false);
    o->AddComponent<platform::UIRect>();
    return o;
  }
  platform::Text* Label(const std::string& name, platform::Transform* parent) {
    platform::SceneObject* o = tw.Create(name, parent);
    o->AddComponent<platform::UIRect>();
    return o->AddComponent<platform::Text>();
  }
  platform::Button* MakeButton(const std::string& name, platform::Transform* parent = nullptr) {
    platform::SceneObject* o = tw.Create(name, parent ? parent : canvasObj->transform());
    o->AddComponent<platform::UIRect>();
    auto* img = o->AddComponent<platform::Image>();
    auto* b = o->AddComponent<platform::Button>();
    b->setTargetGraphic(img);
    return b;
  }
  // The centre of a UI element on screen.
  static platform::Vec2 Centre(const platform::Component& c) {
    const auto corners = c.GetComponent<platform::UIRect>()->ScreenCorners();
    return (corners[0] + corners[2]) * 0.5f;
  }
  // A finger's path: pressed at the first point, held over the others, lifted at the last.
  void Touch(const std::vector<platform::Vec2>& path) {
    for (size_t i = 0; i < path.size(); ++i) {
      platform::Input::BeginFrame();
      platform::Input::SetPointer(i + 1 < path.size() || path.size() == 1, path[i]);
      tw.Step();
    }
    if (path.size() == 1) {
      platform::Input::BeginFrame();
      platform::Input::SetPointer(false, path[0]);
      tw.Step();
    }
  }
  // A game manager over the progress asset, as the main scene has it.
  GameManager* MakeGameManager() {
    gameManagerObj->SetActive(true);
    return gameManagerObj->GetComponent<GameManager>();
  }
  // A live level with machines of the given money counts, made current as the loader does.
  game::level::Level* MakeCurrentLevel(const std::vector<int>& counts) {
    platform::SceneObject* root = tw.Create("Level_T");
    auto* level = root->AddComponent<game::level::Level>();
    for (int c : counts) {
      auto* atm = tw.Create("ATM", root->transform())->AddComponent<game::heist::ATM>();
      atm->_moneyCount = c;
      level->_atms.emplace_back(atm);
    }
    level->_coinsData = platform::Ref<engine::coin::CoinsData>(&coins);
    platform::SceneObject* loader = tw.Create("Loader");
    loader->SetActive(false);
    loader->AddComponent<TestLoader>()->DefineCurrentLevel(level);
    return level;
  }

  testkit::TempDir data;
  testkit::TempAssets assets;
  testkit::TestWorld tw;
  platform::SceneObject* gameManagerObj = nullptr;
  game::level::LevelsData* progress = nullptr;
  engine::coin::CoinsData coins;
  platform::SceneObject* canvasObj = nullptr;
  engine::input::InputSystem* input = nullptr;
};

}  // namespace screens_test
