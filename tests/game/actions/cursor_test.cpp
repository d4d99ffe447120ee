/*
 * Tests how CursorReplacement drives the cursor state kept in Input. TurnCursor flips the hiding
 * flag and the component's enabled state together, and while enabled the component hides the
 * cursor again on each stepped frame. Input is static, so it is reset before and after each test.
 */
#include "tests/game/actions/actions_fixture.h"

#include "game/actions/cursor_replacement.h"
#include "platform/input/input.h"

using namespace actions_test;
using InspectorProgramming::CursorReplacement;
using platform::Input;

namespace {

class Cursor : public ActionsTest {
 protected:
  void SetUp() override { Input::Reset(); }
  void TearDown() override { Input::Reset(); }
  // The object stays inactive while the fields are filled, so the component wakes with its flag
  // and texture already set. The fixture owns the sprite, which keeps the texture pointer valid
  // after this returns.
  CursorReplacement* Make(bool hide) {
    auto* o = tw.Create("Cursor");
    o->SetActive(false);
    auto* c = o->AddComponent<CursorReplacement>();
    c->_isHideCursor = hide;
    auto sprite = std::make_unique<platform::Sprite>(platform::SpriteShape::Circle, 16);
    c->_cursorTexture = sprite.get();
    sprites.push_back(std::move(sprite));
    o->SetActive(true);
    return c;
  }
  std::vector<std::unique_ptr<platform::Sprite>> sprites;
};

TEST_F(Cursor, ItStartsSwitchedOffAndHidesOnlyOnceTurnedOn) {
  auto* c = Make(false);
  EXPECT_EQ(c->_cursorReplacement.get(), c);
  EXPECT_FALSE(c->enabled());
  tw.Step();
  EXPECT_TRUE(Input::cursorVisible());
  c->TurnCursor();
  EXPECT_TRUE(c->_isHideCursor);
  EXPECT_TRUE(c->enabled());
  tw.Step();
  EXPECT_FALSE(Input::cursorVisible());
  // Something shows the cursor again: it is hidden again on the next frame.
  Input::setCursorVisible(true);
  tw.Step();
  EXPECT_FALSE(Input::cursorVisible());
}

TEST_F(Cursor, TurningHidingOffStopsRehidingButDoesNotShowTheCursor) {
  auto* c = Make(false);
  c->TurnCursor();
  tw.Step();
  // The second call turns hiding off, but the cursor stays hidden until something else shows it.
  c->TurnCursor();
  EXPECT_FALSE(c->enabled());
  tw.Step();
  EXPECT_FALSE(Input::cursorVisible());
  Input::setCursorVisible(true);
  tw.Step();
  EXPECT_TRUE(Input::cursorVisible());
}

TEST_F(Cursor, SetTextureSwitchesHidingOffFirstThenSetsThePicture) {
  auto* c = Make(false);
  c->TurnCursor();
  const uint64_t before = Input::cursorVersion();
  // Called by name, the way an authored event reaches it.
  EXPECT_TRUE(c->sceneObject()->SendMessage("SetTextureToCursor"));
  EXPECT_FALSE(c->_isHideCursor);
  EXPECT_FALSE(c->enabled());
  EXPECT_GT(Input::cursorVersion(), before);
  const auto& img = Input::cursorImage();
  EXPECT_EQ(img.width, 16);
  EXPECT_EQ(img.height, 16);
  EXPECT_EQ(img.hotX, 0);
  EXPECT_EQ(img.hotY, 0);
  // The disc's centre is opaque, its corner clear: alpha is the top byte of an RGBA pixel.
  ASSERT_EQ(img.rgba.size(), 256u);
  // Row 8, column 8 of the 16 by 16 picture is index 136; shifting by 24 bits leaves its alpha.
  EXPECT_EQ(img.rgba[8 * 16 + 8] >> 24, 255u);
  EXPECT_EQ(img.rgba[0] >> 24, 0u);
}

}  // namespace
