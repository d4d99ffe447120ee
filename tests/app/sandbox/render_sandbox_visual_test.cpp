#include <gtest/gtest.h>

#include <cstdlib>

#include "app/sandbox/sandbox.h"
#include "platform/assets/asset_database.h"
#include "platform/fx/particles.h"
#include "platform/fx/register.h"
#include "platform/input/input.h"
#include "platform/core/screen.h"
#include "platform/render/camera.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/renderer.h"
#include "platform/ui/register.h"
#include "platform/ui/ui.h"
#include "platform/window/window.h"
#include "tests/testkit/picture.h"

using namespace platform;

namespace {

using testkit::Pixel;

// The render sandbox drawn off-screen at 540 x 960.
class SandboxPicture : public testkit::PictureTest {
 protected:
  void SetUp() override {
    HEIST_OPEN_GL_OR_SKIP();
    RegisterUITypes();
    RegisterFxTypes();
    sandbox::RegisterSandboxTypes();
    AssetDatabase::get().setRoot(testkit::AssetDir());
    tw = std::make_unique<testkit::TestWorld>(1.f / 60.f);
    AssetDatabase::get().InstallSceneBuilder(tw->world());
    tw->world().LoadScene("RenderSandbox");
    ASSERT_EQ(tw->world().lastLoadError(), "");
    tw->Step(20);
    Draw();
  }
  UIRect* Rect(const char* path) const {
    auto* canvas = tw->world().FindByName("Canvas");
    return canvas->transform()->Find(path)->sceneObject()->GetComponent<UIRect>();
  }
};

TEST_F(SandboxPicture, ALitBoxShowsItsColourOnTop) {
  // The top of the red box (2 units, centred at (-3, 1, 3)).
  const Pixel top = AtWorld({-2.6f, 2.f, 2.6f});
  EXPECT_GT(top.r, 150);
  EXPECT_LT(top.g, 110);
  EXPECT_LT(top.b, 110);
  // The face turned away from the light is darker than the top.
  const Pixel away = AtWorld({-2.f, 1.f, 2.7f});
  EXPECT_LT(Brightness(away), Brightness(top));
}

TEST_F(SandboxPicture, TheBoxCastsAShadowAwayFromTheLight) {
  const Vec3 light = Light::main()->direction();
  // From the top of the red box along the light to the ground: inside its shadow.
  const Vec3 topCentre{-3, 2, 3};
  const Vec3 onGround = topCentre + light * (-topCentre.y / light.y);
  const Vec3 shadowed = glm::mix(Vec3(-3, 0, 3), onGround, 0.85f) + Vec3(0, 0.01f, 0);
  // The same distance on the lit side of the box.
  const Vec3 lit = Vec3(-3, 0.01f, 3) - (onGround - Vec3(-3, 0, 3)) * 0.85f;
  const Pixel s = AtWorld(shadowed), l = AtWorld(lit);
  EXPECT_LT(Brightness(s) + 60, Brightness(l)) << "shadow " << s.r << "," << s.g << "," << s.b << " lit " << l.r
                                                << "," << l.g << "," << l.b;
  // Both are ground: greenish.
  EXPECT_GT(l.g, l.b);
}

TEST_F(SandboxPicture, TheButtonIsDrawnInItsColourWithItsCaptionInWhite) {
  auto* button = Rect("Button");
  const auto c = button->ScreenCorners();
  // Left part of the button, clear of the caption.
  const Pixel p = At(glm::mix(c[0], c[2], Vec2(0.1f, 0.5f)));
  EXPECT_LT(p.r, 90);
  EXPECT_GT(p.b, 200);
  // The caption has white pixels in the middle band.
  int white = 0;
  for (float x = 0.3f; x <= 0.7f; x += 0.005f) {
    const Pixel q = At(glm::mix(c[0], c[2], Vec2(x, 0.5f)));
    if (q.r > 230 && q.g > 230 && q.b > 230) ++white;
  }
  EXPECT_GT(white, 4);
}

TEST_F(SandboxPicture, TheTextLabelHasDarkGlyphPixelsOnTheGround) {
  auto* label = Rect("Title");
  const auto c = label->ScreenCorners();
  int dark = 0, samples = 0;
  for (float y = 0.3f; y <= 0.7f; y += 0.05f)
    for (float x = 0.1f; x <= 0.9f; x += 0.01f) {
      ++samples;
      if (Brightness(At(glm::mix(c[0], c[2], Vec2(x, y)))) < 200) ++dark;
    }
  EXPECT_GT(dark, samples / 20);
  EXPECT_LT(dark, samples * 3 / 4);
}

TEST_F(SandboxPicture, PressingTheButtonTintsIt) {
  auto* button = Rect("Button");
  const auto c = button->ScreenCorners();
  const Vec2 where = glm::mix(c[0], c[2], Vec2(0.1f, 0.5f));
  const Pixel before = At(where);
  Input::BeginFrame();
  Input::SetPointer(true, glm::mix(c[0], c[2], Vec2(0.5f, 0.5f)));
  tw->Step();
  Draw();
  EXPECT_LT(Brightness(At(where)), Brightness(before) - 30);
}

TEST_F(SandboxPicture, DraggingTheJoystickRunsThePlayerWithTheCameraAndShowsTheStick) {
  auto* player = tw->world().FindByName("Player")->transform();
  const Vec3 start = player->position();
  const Vec2 landing{70, 480};
  Input::BeginFrame();
  Input::SetPointer(true, landing);
  tw->Step();
  for (int i = 0; i < 40; ++i) {
    Input::BeginFrame();
    Input::SetPointer(true, landing + Vec2(200, 0));
    tw->Step();
  }
  Draw();
  if (const char* out = std::getenv("HEIST_VISUAL_OUT")) {
    std::string error;
    renderer->WriteScreenshot(std::string(out) + "/joystick.png", error);
  }
  EXPECT_GT(player->position().x, start.x + 2);
  // The camera keeps the player near the middle of the picture.
  const Vec3 s = Camera::main()->WorldToScreenPoint(player->position());
  EXPECT_NEAR(s.x, w / 2.f, w * 0.15f);
  // The ring (radius 160 at 1920 high, so 80 here; its band from 57 to 76) is drawn
  // half-white over the ground; its inside is clear.
  const Pixel ring = At(landing + Vec2(0, 66));
  const Pixel inside = At(landing + Vec2(0, 30));
  EXPECT_GT(Brightness(ring), Brightness(inside) + 60) << ring.r << "," << ring.g << "," << ring.b << " vs " << inside.r
                                                        << "," << inside.g << "," << inside.b;
}

TEST_F(SandboxPicture, ParticlesAreDrawnAndMeshesOutOfViewAreSkipped) {
  EXPECT_GT(renderer->stats().particles, 0);
  EXPECT_GT(renderer->stats().shadowCasters, 0);
  const int drawn = renderer->stats().meshes;
  tw->world().FindByName("Blue Box")->transform()->setPosition({300, 0, 300});
  Draw();
  EXPECT_EQ(renderer->stats().meshes, drawn - 1);
  // A disabled renderer is not drawn either.
  tw->world().FindByName("Red Box")->GetComponent<MeshRenderer>()->setEnabled(false);
  Draw();
  EXPECT_EQ(renderer->stats().meshes, drawn - 2);
}

}  // namespace
