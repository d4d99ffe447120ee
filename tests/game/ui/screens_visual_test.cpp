// Every screen drawn at 540 x 960 and at 1080 x 1920 from the game's own canvas: the same
// layout at both sizes, and every text inside its box (and inside the box around it).
#include <gtest/gtest.h>

#include <algorithm>

#include "app/registration.h"
#include "game/ui/level_panels.h"
#include "game/ui/settings_view.h"
#include "game/ui/store_screens.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/gui/font.h"
#include "platform/window/window.h"
#include "tests/game/ui/screens_fixture.h"

using namespace platform;

namespace {

// Draws the game's own screens in a hidden GL window at two sizes and checks them both as layout
// and as pixels. SetUp loads the Screens scene on real assets, and each test then brings up a
// screen and calls Look. Look draws a frame, saves a picture, and checks that texts and buttons
// fit. At then samples that same picture in reference units, so one set of coordinates serves both
// sizes. Where no window or usable GL can be had, the tests are skipped.
struct Pixel {
  int r, g, b;
};

struct Size {
  int w, h;
};

class Screens : public ::testing::TestWithParam<Size> {
 protected:
  // The window comes before the renderer, which needs its GL context, and the asset root and scene
  // builder come before the scene load that uses them. A skip leaves early, so TearDown must cope
  // with a missing window or renderer.
  void SetUp() override {
    app::RegisterAllTypes();
    Application::setPersistentDataPath(data.path());
    GameManager::ResetStatics();
    engine::input::ControllerInputs::Reset();
    apps::EventsLogger::ClearEvents();
    apps::ADSManager::ResetState();
    std::string why;
    WindowOptions o;
    o.width = GetParam().w;
    o.height = GetParam().h;
    o.hidden = true;
    window = Window::Open(o, why);
    if (!window) GTEST_SKIP() << "no GL window: " << why;
    renderer = std::make_unique<GLRenderer>();
    if (!renderer->Init(why)) GTEST_SKIP() << "no usable GL: " << why;
    // Uses the size the window really got, which need not be the one asked for.
    Screen::SetSize(window->width(), window->height());
    auto& db = AssetDatabase::get();
    db.Clear();
    db.setRoot(testkit::AssetDir());
    db.InstallSceneBuilder(tw.world());
    app::InstallModules(tw.world());
    tw->LoadScene("Screens");
    ASSERT_TRUE(tw->lastLoadError().empty()) << tw->lastLoadError();
    tw.Step(2);
    canvas = tw->FindFirst<game::ui::MainCanvasManager>();
    ASSERT_NE(canvas, nullptr);
  }
  void TearDown() override {
    // The renderer goes first, while the window that holds its GL context still exists.
    renderer.reset();
    window.reset();
    GameManager::ResetStatics();
    Screen::SetSize(Screen::DefaultWidth, Screen::DefaultHeight);
    AssetDatabase::get().Clear();
  }
  // Carries the size, so the two runs do not overwrite each other's pictures: "menu" at the small
  // size gives screens_menu_540x960.png.
  std::string Name(const std::string& screen) const {
    return "screens_" + screen + "_" + std::to_string(GetParam().w) + "x" + std::to_string(GetParam().h) + ".png";
  }
  // Draws, keeps the picture beside the build, and checks every text on screen.
  void Look(const std::string& screen) {
    tw.Step();
    renderer->Render(tw.world(), window->width(), window->height());
    // Fills px, w and h, which At reads later. A failure here leaves only Look, not the calling
    // test.
    ASSERT_TRUE(renderer->ReadPixels(px, w, h));
    std::string error;
    EXPECT_TRUE(renderer->WriteScreenshot(std::string(HEIST_BINARY_DIR) + "/" + Name(screen), error)) << error;
    int texts = 0;
    for (Text* t : tw->FindAll<Text>()) {
      if (!t->isActiveAndEnabled() || t->text().empty()) continue;
      // Skips texts that sit under no canvas or under another one, as their boxes are not laid out
      // on this screen.
      if (!t->GetComponentInParent<Canvas>() || t->GetComponentInParent<Canvas>() != canvas->GetComponent<Canvas>())
        continue;
      ++texts;
      auto* r = t->GetComponent<UIRect>();
      const UIBox box = r->canvasBox();
      // Two separate checks follow. The measured text must fit the label's own box within half a
      // unit, then each glyph, laid out centred, must fit the parent's box within one unit. The
      // second catches a label whose own box sticks out of the button or card behind it.
      const Vec2 need = Font::get().Measure(t->text(), t->fontSize(), t->_bold);
      EXPECT_LE(need.x, box.size.x + 0.5f) << screen << ": \"" << t->text() << "\" is wider than its box";
      EXPECT_LE(need.y, box.size.y + 0.5f) << screen << ": \"" << t->text() << "\" is taller than its box";
      std::vector<PlacedGlyph> glyphs;
      Font::get().Layout(t->text(), t->fontSize(), t->_bold, box.min, box.size, {0.5f, 0.5f}, glyphs);
      // The box the label sits on (a button's face, a pill, a card).
      UIRect* around = r->parentRect();
      const UIBox outer = around ? around->canvasBox() : box;
      for (const PlacedGlyph& g : glyphs) {
        const bool inside = g.min.x >= outer.min.x - 1 && g.max.x <= outer.max().x + 1 && g.min.y >= outer.min.y - 1 &&
                            g.max.y <= outer.max().y + 1;
        EXPECT_TRUE(inside) << screen << ": a glyph of \"" << t->text() << "\" lies outside the box around it";
        // One report per text is enough, so the first stray glyph ends the loop.
        if (!inside) break;
      }
    }
    // Without this, a screen that failed to appear would pass, having no text to check.
    EXPECT_GT(texts, 0) << screen;
    // Every button on screen lies whole inside the screen.
    const Vec2 screenBox = canvas->GetComponent<Canvas>()->canvasSize();
    for (Button* b : tw->FindAll<Button>()) {
      if (!b->isActiveAndEnabled() || b->GetComponentInParent<Canvas>() != canvas->GetComponent<Canvas>()) continue;
      const UIBox box = b->GetComponent<UIRect>()->canvasBox();
      EXPECT_TRUE(box.min.x >= -0.5f && box.min.y >= -0.5f && box.max().x <= screenBox.x + 0.5f &&
                  box.max().y <= screenBox.y + 0.5f)
          << screen << ": the button " << b->sceneObject()->name() << " reaches off the screen";
    }
  }
  // The colour at a point given in the canvas's reference units (1080 x 1920, y up).
  Pixel At(float x, float y) const {
    // Scales by width alone, which works because both sizes share the 9:16 shape of 1080 x 1920.
    // The picture's rows run from the top while y runs up, hence the flip: at 540 x 960, At(540,
    // 530) reads column 270 and row 959 - 265 = 694. Needs a Look first, since w and h are zero
    // until then.
    const float k = static_cast<float>(w) / 1080.f;
    const int px_ = std::clamp(static_cast<int>(x * k), 0, w - 1);
    const int py = std::clamp(h - 1 - static_cast<int>(y * k), 0, h - 1);
    const uint8_t* p = &px[(static_cast<size_t>(py) * w + px_) * 4];
    return {p[0], p[1], p[2]};
  }
  // Compares channels with each other and not with one exact colour, so shading and smoothed edges
  // still pass: (60, 200, 90) counts as green, (200, 200, 200) does not.
  static bool Greenish(Pixel p) { return p.g > 150 && p.g > p.r + 60 && p.g > p.b + 40; }
  static bool Golden(Pixel p) { return p.r > 200 && p.g > 150 && p.b < 110; }

  template <class T>
  T* Find() {
    for (T* c : tw->FindAll<T>(true)) return c;
    return nullptr;
  }
  // A level worth 10, current as the loader makes it.
  game::level::Level* Level() {
    SceneObject* root = tw.Create("Level_T");
    auto* level = root->AddComponent<game::level::Level>();
    auto* atm = tw.Create("ATM", root->transform())->AddComponent<game::heist::ATM>();
    atm->_moneyCount = 10;
    level->_atms.emplace_back(atm);
    level->_coinsData = Ref<engine::coin::CoinsData>(AssetDatabase::get().Load<engine::coin::CoinsData>("settings/CoinsData"));
    SceneObject* loader = tw.Create("Loader");
    // The loader is switched off before its component is added, so it does not wake and only
    // serves to make this level current.
    loader->SetActive(false);
    loader->AddComponent<screens_test::TestLoader>()->DefineCurrentLevel(level);
    return level;
  }

  testkit::TempDir data;
  testkit::TestWorld tw;
  std::unique_ptr<Window> window;
  std::unique_ptr<GLRenderer> renderer;
  game::ui::MainCanvasManager* canvas = nullptr;
  std::vector<uint8_t> px;
  int w = 0, h = 0;
};

TEST_P(Screens, MenuPlayWinAndLose) {
  game::level::Level* level = Level();
  Look("menu");
  EXPECT_TRUE(Greenish(At(540, 960 - 430))) << "the play button";
  canvas->StartGame();
  tw.Step();
  // 9 of the level's 10 is 90 %, past the last star's mark at 85 %, so all three stars are due.
  level->CollectMoney(9);
  tw.StepSeconds(0.5f);
  Look("play");
  EXPECT_EQ(level->Stars, 3);
  // The bar's stars stand at 40, 65 and 85 % of its width (820 wide at the top).
  for (float f : {0.4f, 0.65f, 0.85f}) EXPECT_TRUE(Golden(At(540 - 410 + 820 * f, 1920 - 250 + 40))) << f;
  GameManager::Instance->MakeCompleted();
  // The canvas waits two seconds before it switches; the other 2.7 let the win panel settle before
  // its stars are sampled.
  tw.StepSeconds(2 + 1.5f + 1.2f);
  Look("win");
  for (float x : {540.f - 250, 540.f, 540.f + 250}) EXPECT_TRUE(Golden(At(x, 960 + 40 + 230))) << "win star at " << x;
  EXPECT_TRUE(Greenish(At(540, 960 + 40 - 330))) << "the next button";
  // Losing is a new scene load, as in the game.
  tw->LoadScene("Screens");
  tw.Step(2);
  // The reload replaces the scene's objects, so the old canvas pointer must not be used again, and
  // the level has to be made anew.
  canvas = tw->FindFirst<game::ui::MainCanvasManager>();
  Level();
  canvas->StartGame();
  GameManager::Instance->MakeFailed();
  tw.StepSeconds(2.2f);
  Look("lose");
}

TEST_P(Screens, StoreTabsAndLottery) {
  auto* market = Find<game::store::MarketViewPanel>();
  ASSERT_NE(market, nullptr);
  market->Show();
  Look("store_outfits");
  // Samples at height 385, off the label, so that the button's face is read and not a letter.
  EXPECT_TRUE(Golden(At(540, 960 - 20 - 620 + 65))) << "the random-buy button, above its label";
  market->ShowStore(1);
  Look("store_hoses");
  market->ShowStore(0);
  market->OnClickRandomBuy();
  // Long enough for the draw to have a product picked out, but the picture must still catch it
  // hovered.
  tw.StepSeconds(1.3f);
  Look("store_lottery");
  // Fatal, because the next line follows this pointer.
  ASSERT_NE(market->currentPanelView()->productView(), nullptr);
  EXPECT_TRUE(market->currentPanelView()->productView()->hovered());
}

TEST_P(Screens, Settings) {
  auto* settings = Find<game::ui::SettingsView>();
  ASSERT_NE(settings, nullptr);
  settings->Show();
  Look("settings");
  // The sound lamp: green while on, grey once switched off.
  const float lampX = 540 + 320 - 75, lampY = 960 + 90;
  EXPECT_TRUE(Greenish(At(lampX, lampY)));
  settings->SwitchAudio();
  Look("settings_sound_off");
  EXPECT_FALSE(Greenish(At(lampX, lampY)));
  // Turns the sound back on, leaving the setting as it was found.
  settings->SwitchAudio();
}

// The size also names each case, such as 540x960, using only letters and digits as the test
// framework requires.
INSTANTIATE_TEST_SUITE_P(Sizes, Screens, ::testing::Values(Size{540, 960}, Size{1080, 1920}),
                         [](const auto& i) { return std::to_string(i.param.w) + "x" + std::to_string(i.param.h); });

}  // namespace
