/*
 * Loads sprites through the asset database from small JSON files and a PNG written into a
 * temporary folder. The database is one global object, so the fixture points its root at that
 * folder and puts the old root back afterwards; tests write their own asset file and then load it
 * by its path without the extension. Pixel values are compared for good files and the error for
 * bad ones.
 */
#include <gtest/gtest.h>

#include "platform/assets/asset_database.h"
#include "platform/render/png.h"
#include "platform/render/register.h"
#include "platform/render/sprite.h"
#include "tests/testkit/test_world.h"

using namespace platform;

namespace {

class SpriteFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRenderTypes();
    saved = AssetDatabase::get().root();
    // Emptied before the root changes, here and in TearDown, so that sprites loaded under one root
    // do not linger under another where the same path means a different file.
    AssetDatabase::get().Clear();
    AssetDatabase::get().setRoot(dir.path());
    std::filesystem::create_directories(dir.path() / "pics");
    // 2 x 2: red, green / blue, half-clear white.
    const uint8_t px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    std::string error;
    // The bytes are RGBA with the top row first. A failure here is fatal, so GoogleTest skips the
    // test body but still runs TearDown, which restores the root.
    ASSERT_TRUE(WritePng((dir.path() / "pics" / "p.png").string(), 2, 2, px, error)) << error;
  }
  void TearDown() override {
    AssetDatabase::get().Clear();
    AssetDatabase::get().setRoot(saved);
  }
  testkit::TempDir dir;
  std::filesystem::path saved;
};

TEST_F(SpriteFiles, AnImageSpriteReadsItsPngFromTheAssetFolder) {
  // The image path starts at the asset root, not at the folder of the file that names it: pics
  // lies next to sprites.
  dir.Write("sprites/Pic.asset.json", R"({"type": "Sprite", "fields": {"_shape": "Image", "_image": "pics/p.png"}})");
  auto* s = AssetDatabase::get().Load<Sprite>("sprites/Pic");
  ASSERT_EQ(s->width(), 2);
  ASSERT_EQ(s->height(), 2);
  // A channel sits at 4 * (2 * y + x) + c, so 5 is the green of pixel 1 and 15 the alpha of pixel
  // 3.
  const auto& px = s->pixels();
  EXPECT_EQ(px[0], 255);   // top-left red
  EXPECT_EQ(px[5], 255);   // top-right green
  EXPECT_EQ(px[10], 255);  // bottom-left blue
  EXPECT_EQ(px[15], 128);  // bottom-right half clear
  // AlphaAt counts y from the bottom while the pixels start at the top, so (0.9, 0.1) lands in the
  // half-clear pixel.
  EXPECT_NEAR(s->AlphaAt(0.9f, 0.1f), 128 / 255.f, 1e-3f);
}

struct BadPath {
  const char* name;
  const char* json;
};
void PrintTo(const BadPath& c, std::ostream* os) { *os << c.name; }

// Uses WithParamInterface because SpriteFiles already derives from Test; TestWithParam would bring
// in a second Test base.
class SpritePaths : public SpriteFiles, public ::testing::WithParamInterface<BadPath> {};

TEST_P(SpritePaths, AreRefusedWithTheFieldNamed) {
  dir.Write("sprites/Bad.asset.json", GetParam().json);
  try {
    AssetDatabase::get().Load<Sprite>("sprites/Bad");
    // Reached only if the load succeeds. An exception of another type passes the handler and fails
    // the test as well.
    FAIL() << "loaded";
  } catch (const AssetError& e) {
    EXPECT_NE(std::string(e.what()).find("_image"), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpritePaths,
    ::testing::Values(BadPath{"Missing", R"({"type": "Sprite", "fields": {"_shape": "Image"}})"},
                      BadPath{"OutsideTheFolder", R"({"type": "Sprite", "fields": {"_shape": "Image", "_image": "../p.png"}})"},
                      BadPath{"Absolute", R"({"type": "Sprite", "fields": {"_shape": "Image", "_image": "/etc/passwd"}})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpriteFiles, AnUnreadablePngIsAnAssetError) {
  dir.Write("pics/broken.png", "not a png");
  dir.Write("sprites/Broken.asset.json", R"({"type": "Sprite", "fields": {"_shape": "Image", "_image": "pics/broken.png"}})");
  EXPECT_THROW(AssetDatabase::get().Load<Sprite>("sprites/Broken"), AssetError);
}

// Files name the banded disc by its name, by the name files used before it had a neutral one,
// or by its number; all three draw the same shape.
class BandedDiscNames : public SpriteFiles, public ::testing::WithParamInterface<const char*> {};

TEST_P(BandedDiscNames, ReadTheSameShape) {
  // The parameter is pasted into the JSON unchanged, so the names bring their own quotes and the
  // number has none.
  dir.Write("sprites/Disc.asset.json",
            std::string(R"({"type": "Sprite", "fields": {"_resolution": 32, "_shape": )") + GetParam() + "}}");
  auto* s = AssetDatabase::get().Load<Sprite>("sprites/Disc");
  EXPECT_EQ(s->_shape, SpriteShape::BandedDisc);
  EXPECT_EQ(s->pixels(), Sprite(SpriteShape::BandedDisc, 32).pixels());
}

// The 7 ties files to the enum's numeric value: renumbering SpriteShape would change what they
// draw.
INSTANTIATE_TEST_SUITE_P(Names, BandedDiscNames, ::testing::Values(R"("BandedDisc")", R"("Coin")", "7"));

}  // namespace
