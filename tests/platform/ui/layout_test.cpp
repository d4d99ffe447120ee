/*
 * Checks UI layout by comparing computed boxes with numbers worked out by hand, from the canvas
 * scale, through a rectangle's anchors, to the layout groups that place children. Boxes are in
 * canvas units with y pointing up, so a top row has the largest y. Group tests set the fields,
 * call UILayout::Rebuild and then read the boxes, except for one that leaves the work to a world
 * step. Text measuring is tested on the font alone, without a world.
 */
#include "tests/platform/ui/ui_fixture.h"

using namespace platform;

namespace {

TEST_F(UITest, CanvasScalesItsReferenceResolutionToTheScreen) {
  // Both ratios agree here: 540 / 1080 and 960 / 1920 are 0.5. The scale is read without a step in
  // between, so it must follow the screen size and _match at the time of the call.
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
  EXPECT_EQ(canvas->canvasSize(), Vec2(1080, 1920));
  Screen::SetSize(1080, 1920);
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.f);
  // A wider screen: width-matching gives 2, height-matching 1, the blend sqrt(2).
  Screen::SetSize(2160, 1920);
  canvas->_match = 0;
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.f);
  canvas->_match = 1;
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.f);
  canvas->_match = 0.5f;
  // The blend is geometric, 2^0.5 * 1^0.5, about 1.414. A plain average would give 1.5.
  EXPECT_NEAR(canvas->scaleFactor(), std::sqrt(2.f), 1e-5f);
}

struct RectCase {
  const char* name;
  Vec2 anchorMin, anchorMax, pivot, size, position;
  UIBox expected;  // in a 1000 x 500 parent at (100, 50)
};
void PrintTo(const RectCase& c, std::ostream* os) { *os << c.name; }

class RectLayout : public ::testing::TestWithParam<RectCase> {};

TEST_P(RectLayout, AnchorsPivotSizeAndPositionGiveTheBox) {
  const auto& c = GetParam();
  UIRect r;
  r._anchorMin = c.anchorMin;
  r._anchorMax = c.anchorMax;
  r._pivot = c.pivot;
  r._size = c.size;
  r._position = c.position;
  // BoxIn needs only the rectangle's fields and the parent box, so a bare UIRect without an object
  // or world will do. The size is the anchor span plus _size, and the pivot point sits at the
  // anchor plus _position. For TopLeftCornerPivot the anchor is (100, 550), the pivot point (120,
  // 520), and taking off the height of 100 gives a minimum of (120, 420).
  const UIBox b = r.BoxIn(UIBox{{100, 50}, {1000, 500}});
  EXPECT_NEAR(b.min.x, c.expected.min.x, 1e-3f);
  EXPECT_NEAR(b.min.y, c.expected.min.y, 1e-3f);
  EXPECT_NEAR(b.size.x, c.expected.size.x, 1e-3f);
  EXPECT_NEAR(b.size.y, c.expected.size.y, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RectLayout,
    ::testing::Values(
        RectCase{"CentredBox", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}, {{500, 250}, {200, 100}}},
        RectCase{"MovedFromCentre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {10, -20}, {{510, 230}, {200, 100}}},
        RectCase{"TopLeftCornerPivot", {0, 1}, {0, 1}, {0, 1}, {200, 100}, {20, -30}, {{120, 420}, {200, 100}}},
        RectCase{"StretchedFull", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {{100, 50}, {1000, 500}}},
        RectCase{"StretchedWithMargins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -20}, {0, 0}, {{120, 60}, {960, 480}}},
        RectCase{"BottomBar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 80}, {0, 10}, {{100, 60}, {1000, 80}}},
        RectCase{"RightPivot", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {100, 100}, {0, 0}, {{1000, 250}, {100, 100}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UITest, NestedBoxesAndScreenCornersFollowTheCanvasScale) {
  auto* panel = Element("Panel", {400, 400}, {0, 0});
  auto* child = Element("Child", {100, 50}, {0, 0}, panel->transform());
  child->_anchorMin = child->_anchorMax = child->_pivot = Vec2(0, 0);
  const UIBox b = child->canvasBox();
  EXPECT_EQ(b.min, Vec2(340, 760));  // panel from (340, 760) to (740, 1160)
  const auto corners = child->ScreenCorners();
  EXPECT_EQ(corners[0], Vec2(170, 380));
  // Corner 2 is opposite corner 0: canvas (440, 810), halved.
  EXPECT_EQ(corners[2], Vec2(220, 405));
  EXPECT_TRUE(child->ContainsScreenPoint({200, 390}));
  // x = 230 is past the child's edge at 220 but still inside the panel, which ends at 370, so the
  // child's own box decides.
  EXPECT_FALSE(child->ContainsScreenPoint({230, 390}));
}

class LayoutGroups : public UITest {
 protected:
  // Anchors and pivot at zero put the group's lower-left corner at the canvas origin, so the
  // children's canvas boxes can be read as positions within the group.
  UIRect* Group(Vec2 size) {
    auto* g = Element("Group", size, {0, 0});
    g->_anchorMin = g->_anchorMax = g->_pivot = Vec2(0, 0);
    return g;
  }
  std::vector<UIRect*> Kids(UIRect* g, int n, Vec2 size) {
    std::vector<UIRect*> out;
    for (int i = 0; i < n; ++i) out.push_back(Element("Kid", size, {0, 0}, g->transform()));
    return out;
  }
};

TEST_F(LayoutGroups, HorizontalPlacesChildrenLeftToRightWithSpacingAndPadding) {
  auto* g = Group({1000, 200});
  auto* h = g->sceneObject()->AddComponent<HorizontalLayoutGroup>();
  h->_spacing = 10;
  h->_padding = {20, 0, 30, 0};
  h->_childAlignment = TextAlignment::UpperLeft;
  auto kids = Kids(g, 3, {100, 50});
  kids[1]->_size = {200, 50};
  UILayout::Rebuild(*g);
  // The top padding of 30 and the height of 50 come off 200, which leaves y = 120. Along x the
  // starts are 20, then 20 + 100 + 10 = 130, then 130 + 200 + 10 = 340.
  EXPECT_EQ(kids[0]->canvasBox().min, Vec2(20, 120));
  EXPECT_EQ(kids[1]->canvasBox().min, Vec2(130, 120));
  EXPECT_EQ(kids[2]->canvasBox().min, Vec2(340, 120));
  // Centred: the 420-wide row sits in the middle of the 980 inner width.
  h->_childAlignment = TextAlignment::MiddleCenter;
  UILayout::Rebuild(*g);
  // The vertical centring also leaves out the padding: (170 - 50) / 2 = 60.
  EXPECT_EQ(kids[0]->canvasBox().min, Vec2(20 + 280, 60));
}

TEST_F(LayoutGroups, VerticalStacksFromTheTopAndSkipsInactiveChildren) {
  auto* g = Group({300, 1000});
  auto* v = g->sceneObject()->AddComponent<VerticalLayoutGroup>();
  v->_spacing = 5;
  v->_controlChildWidth = true;
  auto kids = Kids(g, 3, {100, 100});
  kids[1]->sceneObject()->SetActive(false);
  UILayout::Rebuild(*g);
  EXPECT_EQ(kids[0]->canvasBox().min, Vec2(0, 900));
  EXPECT_EQ(kids[0]->canvasBox().size, Vec2(300, 100));
  // The inactive child takes neither a slot nor a spacing: 900 - 5 - 100 = 795.
  EXPECT_EQ(kids[2]->canvasBox().min, Vec2(0, 795));
}

TEST_F(LayoutGroups, GridFillsRowsAndWrapsAtTheWidth) {
  auto* g = Group({350, 1000});
  auto* grid = g->sceneObject()->AddComponent<GridLayoutGroup>();
  grid->_cellSize = {100, 80};
  grid->_spacing = {10, 20};
  auto kids = Kids(g, 5, {1, 1});
  UILayout::Rebuild(*g);
  // 3 columns fit in 350.
  EXPECT_EQ(kids[0]->canvasBox().min, Vec2(0, 920));
  EXPECT_EQ(kids[2]->canvasBox().min, Vec2(220, 920));
  EXPECT_EQ(kids[3]->canvasBox().min, Vec2(0, 820));
  EXPECT_EQ(kids[4]->canvasBox().size, Vec2(100, 80));
  grid->_columns = 2;
  UILayout::Rebuild(*g);
  EXPECT_EQ(kids[2]->canvasBox().min, Vec2(0, 820));
}

TEST_F(LayoutGroups, GroupsApplyThemselvesAfterTheFrame) {
  auto* g = Group({1000, 200});
  g->sceneObject()->AddComponent<HorizontalLayoutGroup>();
  auto kids = Kids(g, 2, {100, 50});
  // No Rebuild is called, so the positions have to come from the step.
  tw.Step();
  EXPECT_EQ(kids[1]->canvasBox().min.x, 100);
}

TEST(TextMeasure, LongerTextsAreWiderAndWrappingAddsLines) {
  auto& f = Font::get();
  const Vec2 a = f.Measure("Hi", 48, false), b = f.Measure("Hello there", 48, false);
  EXPECT_GT(b.x, a.x);
  EXPECT_FLOAT_EQ(a.y, 48);
  EXPECT_FLOAT_EQ(f.Measure("one\ntwo", 48, false).y, 96);
  // The wrap width is that of "Hello there", too narrow for this text on one line.
  const Vec2 wrapped = f.Measure("many words that will not fit", 48, false, b.x);
  EXPECT_GT(wrapped.y, 48);
  EXPECT_LE(wrapped.x, b.x + 1);
  EXPECT_GT(f.Measure("Bold", 48, true).x, f.Measure("Bold", 48, false).x);
}

}  // namespace
