/*
 * Checks how the on-screen joystick turns pointer, keys and gamepad into one direction of length
 * at most 1. A test puts input into the static Input state and steps the world once, which lets
 * the joystick read it. A press first lands and sets the centre, and later frames with the pointer
 * held move the knob, so a drag takes at least two frames. Input, screen size and the press filter
 * are shared by the process and are put back after each test.
 */
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/input/joystick.h"
#include "platform/input/playback.h"
#include "platform/core/screen.h"
#include "platform/render/register.h"
#include "tests/testkit/test_world.h"

using namespace platform;

namespace {

// A joystick of radius 100 px on a 1080 x 1920 screen, fed by hand each frame.
class JoystickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRenderTypes();
    Input::Reset();
    Screen::SetSize(1080, 1920);
    stick = tw.Create("Stick")->AddComponent<Joystick>();
    stick->_radius = 100;
  }
  void TearDown() override {
    // The filter is static and would otherwise go on claiming presses in later tests.
    Joystick::SetPressFilter(nullptr);
    Input::Reset();
    Screen::SetSize(Screen::DefaultWidth, Screen::DefaultHeight);
  }
  // One frame with the pointer as given.
  void Frame(bool down, Vec2 at) {
    // The order matters: the new input frame begins first, then receives its pointer, and the step
    // reads it last. A press is the change from up to down between two such frames.
    Input::BeginFrame();
    Input::SetPointer(down, at);
    tw.Step();
  }
  void Keys(std::vector<std::string> keys) {
    Input::BeginFrame();
    // Starting from the captured state replaces the keys alone, so a gamepad stick set earlier is
    // still there when the state is applied.
    InputState s = Input::Capture();
    s.keys = std::move(keys);
    Input::Apply(s);
    tw.Step();
  }
  testkit::TestWorld tw;
  Joystick* stick = nullptr;
};

struct DragCase {
  const char* name;
  Vec2 offset;
  Vec2 direction;
  Vec2 knobOffset;
};
void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class JoystickDrag : public JoystickTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(JoystickDrag, DirectionIsKnobOffsetOverRadiusAndKnobStaysInRing) {
  const DragCase& c = GetParam();
  const Vec2 landing{400, 600};
  // The first frame fixes the centre at the landing point. The offset of the second is then
  // measured from there.
  Frame(true, landing);
  EXPECT_TRUE(stick->isDragging());
  EXPECT_EQ(stick->center(), landing);
  Frame(true, landing + c.offset);
  EXPECT_NEAR(stick->direction().x, c.direction.x, 1e-4f);
  EXPECT_NEAR(stick->direction().y, c.direction.y, 1e-4f);
  EXPECT_LE(glm::length(stick->direction()), 1.f + 1e-5f);
  EXPECT_NEAR(stick->knob().x - landing.x, c.knobOffset.x, 1e-3f);
  EXPECT_NEAR(stick->knob().y - landing.y, c.knobOffset.y, 1e-3f);
  EXPECT_TRUE(stick->isDragging());
}

// The offset is divided by the radius of 100 and cut to length 1. 300 to the right gives direction
// 1 with the knob held at 100. (200, 200) has length 282.8 and is shortened to 100, which leaves
// 70.7 on each axis and keeps the angle.
INSTANTIATE_TEST_SUITE_P(
    Cases, JoystickDrag,
    ::testing::Values(DragCase{"Still", {0, 0}, {0, 0}, {0, 0}},
                      DragCase{"HalfRight", {50, 0}, {0.5f, 0}, {50, 0}},
                      DragCase{"PastTheRing", {300, 0}, {1, 0}, {100, 0}},
                      DragCase{"Down", {0, -100}, {0, -1}, {0, -100}},
                      DragCase{"DiagonalPastTheRing", {200, 200}, {0.70710677f, 0.70710677f}, {70.710677f, 70.710677f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JoystickTest, ReleaseEndsTheDragAndZeroesTheDirection) {
  Frame(true, {500, 500});
  Frame(true, {560, 500});
  // 60 of 100 px gives 0.6. This makes sure there was a direction for the release to clear.
  ASSERT_GT(stick->direction().x, 0.5f);
  Frame(false, {560, 500});
  EXPECT_FALSE(stick->isDragging());
  EXPECT_FALSE(stick->isTouchDragging());
  EXPECT_EQ(stick->direction(), Vec2(0));
}

TEST_F(JoystickTest, TheStickFloatsToWhereEachPressLands) {
  Frame(true, {100, 100});
  Frame(false, {100, 100});
  Frame(true, {800, 1200});
  EXPECT_EQ(stick->center(), Vec2(800, 1200));
  // The offset counts from the new centre: 50 of 100 px gives 0.5. Measured from the first landing
  // it would be at full length.
  Frame(true, {800, 1250});
  EXPECT_NEAR(stick->direction().y, 0.5f, 1e-5f);
}

TEST_F(JoystickTest, RadiusScalesWithScreenHeight) {
  Screen::SetSize(540, 960);
  // The radius of 100 is meant for a height of 1920, so at 960 it becomes 50 px, and a drag of 25
  // px gives 0.5.
  EXPECT_FLOAT_EQ(stick->radiusPixels(), 50.f);
  Frame(true, {200, 200});
  Frame(true, {225, 200});
  EXPECT_NEAR(stick->direction().x, 0.5f, 1e-5f);
}

TEST_F(JoystickTest, DisablingDropsTheDragAndAHeldPointerDoesNotResumeIt) {
  Frame(true, {300, 300});
  Frame(true, {380, 300});
  stick->setEnabled(false);
  // The drag ends at once, with no frame in between.
  EXPECT_FALSE(stick->isDragging());
  EXPECT_EQ(stick->direction(), Vec2(0));
  stick->setEnabled(true);
  // The pointer never went up, so this frame holds no new press, and without one a drag cannot
  // start.
  Frame(true, {390, 300});
  EXPECT_FALSE(stick->isDragging());
  EXPECT_EQ(stick->direction(), Vec2(0));
}

TEST_F(JoystickTest, PressesThatTheFilterClaimsStartNoDrag) {
  Joystick::SetPressFilter([](const Vec2& p) { return p.y > 1000; });
  Frame(true, {300, 1500});
  // The claim is made where the press lands, and holding or moving the pointer afterwards starts
  // no drag either. It takes a release and a new press at y = 500, outside the claimed area, to
  // begin one.
  Frame(true, {380, 1500});
  EXPECT_FALSE(stick->isDragging());
  Frame(false, {380, 1500});
  Frame(true, {300, 500});
  EXPECT_TRUE(stick->isDragging());
}

// The field stick is the gamepad's own position, fed beside the keys. It is not the joystick under
// test.
struct KeyCase {
  const char* name;
  std::vector<std::string> keys;
  Vec2 stick;
  Vec2 direction;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class JoystickKeys : public JoystickTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(JoystickKeys, KeysAndGamepadFeedTheSameDirection) {
  const KeyCase& c = GetParam();
  // This must come before Keys, which captures the state and steps the world.
  Input::SetGamepadStick(c.stick);
  Keys(c.keys);
  EXPECT_NEAR(stick->direction().x, c.direction.x, 1e-4f);
  EXPECT_NEAR(stick->direction().y, c.direction.y, 1e-4f);
  // isDragging follows the direction from keys and gamepad as well, not just the pointer.
  EXPECT_EQ(stick->isDragging(), c.direction != Vec2(0));
}

// The keys add up: w and d give (1, 1), shortened to 0.707 on each axis, and a and d cancel. A
// stick at (0.1, 0.05), length about 0.11, counts as zero, while 0.5 passes through unscaled. With
// a key held the stick is ignored, not added.
INSTANTIATE_TEST_SUITE_P(
    Cases, JoystickKeys,
    ::testing::Values(KeyCase{"Nothing", {}, {0, 0}, {0, 0}}, KeyCase{"W", {"w"}, {0, 0}, {0, 1}},
                      KeyCase{"ArrowLeft", {"left"}, {0, 0}, {-1, 0}},
                      KeyCase{"WAndDIsUnitDiagonal", {"w", "d"}, {0, 0}, {0.70710677f, 0.70710677f}},
                      KeyCase{"OppositeKeysCancel", {"a", "d"}, {0, 0}, {0, 0}},
                      KeyCase{"GamepadHalfRight", {}, {0.5f, 0}, {0.5f, 0}},
                      KeyCase{"GamepadDeadZone", {}, {0.1f, 0.05f}, {0, 0}},
                      KeyCase{"KeysWinOverGamepad", {"s"}, {1, 0}, {0, -1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JoystickTest, ATouchDragWinsOverKeys) {
  Input::SetKey("w", true);
  Frame(true, {500, 500});
  Frame(true, {600, 500});
  EXPECT_NEAR(stick->direction().x, 1.f, 1e-5f);
  // The held w alone would give (0, 1), so a y of zero shows that the key is left out and not
  // mixed with the drag.
  EXPECT_NEAR(stick->direction().y, 0.f, 1e-5f);
}

TEST_F(JoystickTest, InstanceIsTheLiveJoystickAndClearsOnDestroy) {
  EXPECT_EQ(Joystick::instance(), stick);
  // Destroying takes effect without a frame, so the static instance must be cleared within this
  // call and not left dangling.
  tw->DestroyImmediate(stick->sceneObject());
  EXPECT_EQ(Joystick::instance(), nullptr);
}

}  // namespace
