// The selected looks worn in the level, and the gameplay events heard as sounds.
#include <gtest/gtest.h>

#include <memory>

#include "game/heist/character_controller.h"
#include "game/heist/hose.h"
#include "game/senser/game_sounds.h"
#include "game/senser/senser_info.h"
#include "platform/audio/audio.h"
#include "game/store/skin_product.h"
#include "game/ui/skin_wearer.h"
#include "game/ui/sound_hooks.h"
#include "platform/render/renderer.h"
#include "tests/game/ui/screens_fixture.h"

using game::store::SkinProduct;

namespace {

// Checks that products selected in the stores recolour the robber and the hoses, and that gameplay
// events reach the audio mixer as sounds. The Looks tests fill two stores with coloured products,
// select one, let a SkinWearer run a frame and read back the drawn colours. The Hooks tests open
// real audio on SDL's disk driver, raise events on a level, a pump and the player, and ask the
// mixer what plays. Both rest on the shared screen fixture for the world and its canvas.
platform::Color Hex(const char* h) {
  // Takes the two digits after the '#' at offset 2 * i: for "#FF7A1A", byte(1) reads "7A", which
  // is 122, and returns 122 / 255, about 0.478.
  auto byte = [&](int i) { return static_cast<float>(std::stoi(std::string(h + 1 + 2 * i, 2), nullptr, 16)) / 255.f; };
  return {byte(0), byte(1), byte(2), 1};
}

class Looks : public screens_test::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    Fill(outfits, 16300, {{"Classic", "#2B2D42", "#FFFFFF"}, {"Convict", "#FF7A1A", "#101010"}});
    Fill(hoses, 16400, {{"Red", "#E63946", "#C8A24A"}, {"Ocean", "#1D8CF0", "#C8A24A"}});
    robber = tw.Create("Robber");
    robber->AddComponent<game::heist::CharacterController>();
    for (const char* part : {"ChestMesh", "BeanieMesh", "HeadMesh"})
      tw.Create(part, robber->transform())->AddComponent<platform::MeshRenderer>();
  }
  struct Look {
    const char *title, *color, *accent;
  };
  // Gives the store the id passed in and its products the ids that follow, so 16300 yields 16301
  // and 16302. The store only refers to the products; the fixture's vector owns them, and since it
  // holds pointers, its growth does not move them.
  void Fill(engine::store::Store& store, int id, std::vector<Look> looks) {
    store.setInstanceId(id);
    for (size_t i = 0; i < looks.size(); ++i) {
      auto p = std::make_unique<SkinProduct>();
      p->setInstanceId(id + 1 + static_cast<int>(i));
      p->_title = looks[i].title;
      p->_color = Hex(looks[i].color);
      p->_accent = Hex(looks[i].accent);
      store._products.emplace_back(p.get());
      products.push_back(std::move(p));
    }
    // One true flag per look, so the flags match the product list in length. Awake is called by
    // hand, after both are filled, because the store is a plain member here and not part of a
    // scene.
    store._data = {0, std::vector<bool>(looks.size(), true)};
    store.Awake();
  }
  // Finds the part by object name among the robber's renderers. An unknown name returns a default
  // colour and does not fail by itself, so a misspelt part shows up only as a colour mismatch.
  platform::Color Drawn(const char* part) const {
    for (auto* r : robber->GetComponentsInChildren<platform::MeshRenderer>())
      if (r->sceneObject()->name() == part) return r->drawColor();
    return {};
  }
  game::ui::SkinWearer* Wearer() {
    platform::SceneObject* o = Inactive("Looks");
    auto* w = o->AddComponent<game::ui::SkinWearer>();
    w->_outfits = platform::Ref<engine::store::Store>(&outfits);
    w->_hoses = platform::Ref<engine::store::Store>(&hoses);
    w->_outfitParts = {"ChestMesh"};
    w->_accentParts = {"BeanieMesh"};
    o->SetActive(true);
    // One frame for the wearer to start and apply the selected looks. Selections made before this
    // call test the start; later ones test that it follows the store.
    tw.Step();
    return w;
  }
  engine::store::Store outfits, hoses;
  std::vector<std::unique_ptr<SkinProduct>> products;
  platform::SceneObject* robber = nullptr;
};

TEST_F(Looks, TheSelectedOutfitIsWornWhenTheLevelStartsAndFollowsTheShop) {
  outfits.SelectProduct(1);
  Wearer();
  EXPECT_EQ(Drawn("ChestMesh"), Hex("#FF7A1A"));
  EXPECT_EQ(Drawn("BeanieMesh"), Hex("#101010"));
  // Parts not named keep their own colour.
  EXPECT_EQ(Drawn("HeadMesh"), platform::Color::white());
  outfits.SelectProduct(0);
  // Read without stepping a frame, so the outfit must change during the selection itself.
  EXPECT_EQ(Drawn("ChestMesh"), Hex("#2B2D42"));
}

TEST_F(Looks, APumpedHoseRunsToTheSelectedHoseColour) {
  hoses.SelectProduct(1);
  // Two decoys: a pump without a rope, and a rope without a pump on another object of the same
  // name. Only the object made below with both should take the colour.
  auto* pump = tw.Create("Hose")->AddComponent<game::heist::HosePump>();
  tw.Create("Hose")->AddComponent<platform::Rope>();
  // The pump and its rope on one object, as the main scene has them.
  platform::SceneObject* hose = tw.Create("Pumped Hose");
  hose->AddComponent<platform::Rope>();
  auto* pumped = hose->AddComponent<game::heist::HosePump>();
  Wearer();
  EXPECT_EQ(pumped->bulgeColor, Hex("#1D8CF0"));
  EXPECT_NE(pump->bulgeColor, Hex("#1D8CF0")) << "a pump without a rope is no hose";
  hoses.SelectProduct(0);
  tw.Step();
  EXPECT_EQ(pumped->bulgeColor, Hex("#E63946"));
}

TEST_F(Looks, NoSelectedOutfitLeavesTheRobberAsHeIs) {
  outfits.DeselectProduct();
  Wearer();
  // White is what an untouched renderer draws, as the head does in the outfit test.
  EXPECT_EQ(Drawn("ChestMesh"), platform::Color::white());
}

}  // namespace

namespace {

// The gameplay's events heard through the mixer (SDL's disk driver stands in for a sound card).
class Hooks : public screens_test::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    // SDL picks its driver from the environment when audio starts, so these are set before
    // anything plays. Closing the mixer below ends any earlier session that would have kept its
    // old driver.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (data.path() / "out.raw").string().c_str(), 1);
    platform::Application::setHeadless(false);
    platform::Audio::Close();
    // The base set-up has already loaded its scene from the temporary assets; from here on lookups
    // go to the project's asset folder.
    platform::AssetDatabase::get().setRoot(testkit::AssetDir());
    sound.setInstanceId(16500);
    vibration.setInstanceId(16501);
    game::senser::GameSounds::Use(&sound, &vibration);
  }
  void TearDown() override {
    // Use was handed pointers to this fixture's two settings, so they are let go before the
    // fixture is destroyed.
    game::senser::GameSounds::Reset();
    platform::Audio::Close();
    platform::Application::setHeadless(true);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    ScreensTest::TearDown();
  }
  engine::senser::SenserInfo sound, vibration;
};

TEST_F(Hooks, BlowBankAndShockAreHeard) {
  game::level::Level* level = MakeCurrentLevel({10});
  platform::SceneObject* robber = tw.Create("Robber");
  auto* player = robber->AddComponent<game::heist::CharacterController>();
  tw.Create("Sounds")->AddComponent<game::ui::SoundHooks>();
  tw.Step();
  game::heist::ATM* atm = level->atms().front().get();
  atm->OnStartBlow().Invoke();
  EXPECT_TRUE(platform::Audio::IsPlaying("blow"));
  // The jet runs while the hose pumps.
  auto* pump = tw.Create("Hose")->AddComponent<game::heist::HosePump>();
  tw.Step();
  EXPECT_FALSE(platform::Audio::IsPlaying("hose"));
  pump->setActivated(true);
  tw.Step();
  EXPECT_TRUE(platform::Audio::IsPlaying("hose"));
  // Thirty more frames check that the jet keeps sounding while the pump stays active.
  tw.Step(30);
  EXPECT_TRUE(platform::Audio::IsPlaying("hose"));
  pump->setActivated(false);
  tw.Step();
  EXPECT_FALSE(platform::Audio::IsPlaying("hose"));
  level->CollectMoney(1);
  EXPECT_EQ(platform::Audio::lastPlayed(), "coin");
  tw.Step();
  player->OnShocked.Invoke();
  EXPECT_EQ(platform::Audio::lastPlayed(), "shock");
  // Switched off, none of them plays.
  sound.SetEnable(false);
  // A count is compared because the last name could not tell: a second "shock" would leave it
  // unchanged.
  const int64_t played = platform::Audio::playedCount();
  tw.Step();
  atm->OnStartBlow().Invoke();
  level->CollectMoney(1);
  player->OnShocked.Invoke();
  EXPECT_EQ(platform::Audio::playedCount(), played);
}

}  // namespace
