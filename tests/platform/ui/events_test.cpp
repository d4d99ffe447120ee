/*
 * Feeds pointer positions to a small UI scene and checks which object they reach and what that
 * object then does. The raycast tests call the raycasters directly and read the hit list, front
 * element first. The button, slider and joystick tests go through Frame or Tap instead, so input
 * passes through a world step before the component reacts. Press and release are separate frames,
 * which lets a test look at the state in between.
 */
#include "tests/platform/ui/ui_fixture.h"

using namespace platform;

namespace {

// Canvas units are twice screen pixels here: an element at canvas position p from the
// centre is at screen (270, 480) + p / 2.
Vec2 Screen(Vec2 canvasOffset) { return Vec2(270, 480) + canvasOffset * 0.5f; }

TEST_F(UITest, TheRaycasterListsElementsUnderThePointTopMostFirst) {
  auto* back = Element("Back", {600, 600}, {0, 0});
  auto* middle = Element("Middle", {300, 300}, {0, 0});
  auto* front = Element("Front", {100, 100}, {0, 0}, middle->transform());
  // Aside spans 200 to 300 on both axes. Its centre therefore lies inside Back, which reaches 300,
  // but outside Middle, which ends at 150, so the second raycast finds two elements.
  auto* aside = Element("Aside", {100, 100}, {250, 250});
  std::vector<UIRaycastResult> hits;
  ASSERT_EQ(UIRaycaster::current(), raycaster);
  raycaster->Raycast(Screen({0, 0}), hits);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].object, front->sceneObject());
  EXPECT_EQ(hits[1].object, middle->sceneObject());
  EXPECT_EQ(hits[2].object, back->sceneObject());
  EXPECT_GT(hits[0].depth, hits[1].depth);
  hits.clear();
  raycaster->Raycast(Screen({250, 250}), hits);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].object, aside->sceneObject());
  hits.clear();
  // Screen (1, 1) is canvas offset (-538, -958), well outside Back.
  raycaster->Raycast({1, 1}, hits);
  EXPECT_TRUE(hits.empty());
}

// Four equal elements lie on the same spot, and B, C and D are each ruled out for a different
// reason. A is the rearmost, so finding it alone also shows that the skipped ones do not hide what
// is behind them.
TEST_F(UITest, RaycastsSkipNonTargetsInactiveObjectsAndGroupsThatDoNotBlock) {
  auto* a = Element("A", {200, 200}, {0, 0});
  auto* b = Element("B", {200, 200}, {0, 0});
  b->GetComponent<Image>()->setRaycastTarget(false);
  auto* c = Element("C", {200, 200}, {0, 0});
  c->sceneObject()->SetActive(false);
  auto* d = Element("D", {200, 200}, {0, 0});
  d->sceneObject()->AddComponent<CanvasGroup>()->setBlocksRaycasts(false);
  std::vector<UIRaycastResult> hits;
  raycaster->Raycast(Screen({0, 0}), hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].object, a->sceneObject());
}

TEST_F(UITest, LaterCanvasesBySortingOrderAreOnTop) {
  auto* low = Element("Low", {200, 200}, {0, 0});
  auto* top = tw.Create("Overlay");
  top->AddComponent<UIRect>();
  top->AddComponent<Canvas>()->_sortingOrder = 5;
  top->AddComponent<GraphicRaycaster>();
  auto* high = Element("High", {200, 200}, {0, 0}, top->transform());
  std::vector<UIRaycastResult> hits;
  // The two elements belong to different canvases, each with its own raycaster, so the static
  // RaycastAll is needed to get one ordered list.
  GraphicRaycaster::RaycastAll(Screen({0, 0}), hits);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].object, high->sceneObject());
  EXPECT_EQ(hits[1].object, low->sceneObject());
}

// Adds a 300 x 120 button with a label of the same size as its child. The label covers the whole
// button, so a pointer on the button meets the label first and the click has to find its way to
// the parent.
class ButtonTest : public UITest {
 protected:
  void SetUp() override {
    // The base set-up must run first, because Element hangs new objects under the canvas it
    // creates.
    UITest::SetUp();
    rect = Element("Button", {300, 120}, {0, 0});
    button = rect->sceneObject()->AddComponent<Button>();
    label = Element("Label", {300, 120}, {0, 0}, rect->transform());
    label->sceneObject()->AddComponent<Text>()->setText("Play");
    button->onClick.Add([this] { ++clicks; });
  }
  UIRect* rect = nullptr;
  UIRect* label = nullptr;
  Button* button = nullptr;
  int clicks = 0;
};

TEST_F(ButtonTest, PressAndReleaseOverTheButtonClicksOnceEvenThroughItsLabel) {
  Frame(true, Screen({0, 0}));
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(button->isPressed());
  Frame(false, Screen({0, 0}));
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button->isPressed());
  // Offset (100, 40) is off centre but still within the button's half size of 150 x 60.
  Tap(Screen({100, 40}));
  EXPECT_EQ(clicks, 2);
}

struct TapCase {
  const char* name;
  Vec2 press, release;
  int clicks;
};
// GoogleTest finds this overload by argument type and prints the case name in failures instead of
// the raw bytes of the struct.
void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name; }

class ButtonTaps : public ButtonTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(ButtonTaps, ClickOnlyWhenPressedAndReleasedOverIt) {
  Frame(true, Screen(GetParam().press));
  // A held frame halfway makes this a drag rather than a jump. For DraggedOff it lies at (200, 0),
  // already past the button's edge at 150, and the release at (400, 0) gives no click.
  Frame(true, Screen((GetParam().press + GetParam().release) * 0.5f));
  Frame(false, Screen(GetParam().release));
  EXPECT_EQ(clicks, GetParam().clicks);
}

INSTANTIATE_TEST_SUITE_P(Cases, ButtonTaps,
                         ::testing::Values(TapCase{"Inside", {0, 0}, {10, 10}, 1},
                                           TapCase{"DraggedOff", {0, 0}, {400, 0}, 0},
                                           TapCase{"PressedOutside", {400, 0}, {0, 0}, 0},
                                           TapCase{"Outside", {0, 400}, {0, 400}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonTest, NonInteractableButtonsAndGroupsTakeNoClicksAndShowDisabled) {
  button->setInteractable(false);
  Tap(Screen({0, 0}));
  // Calling Click directly skips the pointer path, so the button itself has to refuse while it is
  // not interactable.
  button->Click();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(rect->GetComponent<Image>()->tint(), button->_disabledColor);
  // The button is made interactable again before the group is added, so the next refused tap can
  // only come from the group.
  button->setInteractable(true);
  auto* group = rect->sceneObject()->AddComponent<CanvasGroup>();
  group->setInteractable(false);
  Tap(Screen({0, 0}));
  EXPECT_EQ(clicks, 0);
  group->setInteractable(true);
  Tap(Screen({0, 0}));
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, APanelInFrontBlocksTheButton) {
  // Cover fills the canvas and is created after the button as its sibling, so it is in front. It
  // is not a child of the button, so unlike the label it does not pass the click on.
  Element("Cover", {1080, 1920}, {0, 0});
  Tap(Screen({0, 0}));
  EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, TintFollowsPressWithoutChangingTheGraphicColour) {
  auto* img = rect->GetComponent<Image>();
  img->setColor(Color(0, 1, 0, 1));
  Frame(true, Screen({0, 0}));
  EXPECT_EQ(img->tint(), button->_pressedColor);
  EXPECT_EQ(img->color(), Color(0, 1, 0, 1));
  Frame(false, Screen({0, 0}));
  // One more step runs before the tint is read. The check asks only that the tint has left the
  // pressed colour, not that it has reached a particular one.
  tw.Step();
  EXPECT_NE(img->tint(), button->_pressedColor);
}

TEST_F(ButtonTest, SpriteSwapShowsThePressedSpriteAndRestoresTheNormalOne) {
  Sprite normal(SpriteShape::RoundedBox), pressed(SpriteShape::Circle);
  auto* img = rect->GetComponent<Image>();
  img->setSprite(&normal);
  button->_transition = ButtonTransition::SpriteSwap;
  button->_pressedSprite = Ref<Sprite>(&pressed);
  Frame(true, Screen({0, 0}));
  EXPECT_EQ(img->sprite(), &pressed);
  Frame(false, Screen({0, 0}));
  EXPECT_EQ(img->sprite(), &normal);
}

TEST_F(ButtonTest, AButtonDestroyedWhilePressedIsNotCalled) {
  Frame(true, Screen({0, 0}));
  tw->Destroy(rect->sceneObject());
  // The step lets the destruction happen while the pointer is still down, so the release in the
  // next frame comes when the pressed object is gone. After this the test reads only the counter
  // and the event system.
  tw.Step();
  Frame(false, Screen({0, 0}));
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(events->pressedObject(), nullptr);
}

TEST_F(UITest, DraggingAnInteractableSliderSetsItsValue) {
  auto* r = Element("Slider", {800, 60}, {0, 0});
  auto* fill = Element("Fill", {0, 0}, {0, 0}, r->transform());
  // Both anchors have x = 0, so with a size of zero the fill starts with no width at the slider's
  // left edge, at full height. The slider widens it with its value.
  fill->_anchorMin = {0, 0};
  fill->_anchorMax = {0, 1};
  auto* s = r->sceneObject()->AddComponent<Slider>();
  s->_fillRect = Ref<UIRect>(fill);
  std::vector<float> seen;
  s->onValueChanged.Add([&](float v) { seen.push_back(v); });
  // Not interactable: a progress bar.
  Tap(Screen({0, 0}));
  EXPECT_EQ(s->value(), 0);
  s->setInteractable(true);
  Frame(true, Screen({-200, 0}));
  // The slider spans -400 to 400, so -200 is 200 of 800 units from the left, or 0.25.
  EXPECT_NEAR(s->value(), 0.25f, 1e-4f);
  // This point is beyond the slider and off the 540-wide screen. The drag goes on regardless, and
  // the value stops at 1.
  Frame(true, Screen({1000, 0}));
  EXPECT_FLOAT_EQ(s->value(), 1.f);
  Frame(false, Screen({1000, 0}));
  // The two values are 0.25 and 1. The refused tap and the release at an unchanged position report
  // nothing.
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_NEAR(fill->canvasBox().size.x, 800, 1e-3f);
  s->setValue(-3);
  EXPECT_EQ(s->value(), 0);
  EXPECT_NEAR(fill->canvasBox().size.x, 0, 1e-3f);
}

TEST_F(UITest, WorldSpaceCanvasesAreHitWhereTheCameraSeesThem) {
  auto* camObj = tw.Create("Camera");
  auto* cam = camObj->AddComponent<Camera>();
  camObj->transform()->setPosition({0, 0, -10});
  auto* w = tw.Create("Bar");
  w->transform()->setPosition({0, 0, 0});
  w->transform()->setLocalScale(Vec3(0.01f));
  auto* wr = w->AddComponent<UIRect>();
  wr->_size = {200, 100};  // 2 x 1 world units
  w->AddComponent<Canvas>()->_mode = CanvasMode::WorldSpace;
  w->AddComponent<GraphicRaycaster>();
  auto* fillObj = tw.Create("Fill", w->transform());
  auto* fr = fillObj->AddComponent<UIRect>();
  fr->_anchorMin = {0, 0};
  fr->_anchorMax = {1, 1};
  fr->_size = {0, 0};
  fillObj->AddComponent<Image>();
  std::vector<UIRaycastResult> hits;
  // The bar covers x from -1 to 1 and y from -0.5 to 0.5 in world units, so (0.9, 0.4) is just
  // inside and x = 1.2 is outside. RaycastAll also covers the fixture's own canvas, which holds no
  // elements here and so adds no hits.
  GraphicRaycaster::RaycastAll(Vec2(cam->WorldToScreenPoint({0.9f, 0.4f, 0})), hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].object, fillObj);
  hits.clear();
  GraphicRaycaster::RaycastAll(Vec2(cam->WorldToScreenPoint({1.2f, 0, 0})), hits);
  EXPECT_TRUE(hits.empty());
  // Behind the camera nothing is hit.
  camObj->transform()->setPosition({0, 0, 10});
  hits.clear();
  GraphicRaycaster::RaycastAll({270, 480}, hits);
  EXPECT_TRUE(hits.empty());
}

}  // namespace

namespace {

TEST_F(UITest, APressOnAUIElementStartsNoJoystickDragButOneOnTheGroundDoes) {
  Element("Button", {300, 120}, {0, 0})->sceneObject()->AddComponent<Button>();
  auto* stick = tw.Create("Stick")->AddComponent<Joystick>();
  Frame(true, {270, 480});
  Frame(true, {300, 480});
  EXPECT_FALSE(stick->isDragging());
  // The release ends the first press. Without it the pointer would only move to the ground while
  // held, and no new press would begin there.
  Frame(false, {300, 480});
  // Screen (100, 100) is canvas offset (-340, -760), far from the button. The next frame moves 30
  // pixels right, hence the positive x direction.
  Frame(true, {100, 100});
  Frame(true, {130, 100});
  EXPECT_TRUE(stick->isDragging());
  EXPECT_GT(stick->direction().x, 0);
}

}  // namespace
