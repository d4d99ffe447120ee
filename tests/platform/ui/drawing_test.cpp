/*
 * Checks the geometry built for the UI without rendering it. The tests place elements on the
 * fixture's canvas, let BuildUIGeometry fill draw lists and measure the vertices: their alpha for
 * canvas groups, their covered area and extent for filled images, and their count and position for
 * text. Positions are in screen pixels, which are half the canvas units here, so expected sizes
 * are half of those given to the elements.
 */
#include "platform/ui/geometry.h"
#include "tests/platform/ui/ui_fixture.h"

using namespace platform;

namespace {

// The drawn alpha of the first vertex of each graphic, in drawing order.
std::vector<float> DrawnAlphas() {
  std::vector<UIDrawList> lists;
  BuildUIGeometry(nullptr, lists);
  std::vector<float> out;
  for (auto& l : lists)
    for (size_t i = 0; i < l.vertices.size(); i += 4) out.push_back(l.vertices[i].color.w);
  return out;
}

TEST_F(UITest, CanvasGroupsMultiplyOpacityOverTheirSubtree) {
  auto* outer = Element("Outer", {400, 400}, {0, 0});
  auto* inner = Element("Inner", {100, 100}, {0, 0}, outer->transform());
  auto* img = inner->GetComponent<Image>();
  img->setColor(Color(1, 1, 1, 0.8f));
  outer->sceneObject()->AddComponent<CanvasGroup>()->setAlpha(0.5f);
  auto* g2 = inner->sceneObject()->AddComponent<CanvasGroup>();
  g2->setAlpha(0.5f);
  // The effective alpha covers the groups only, 0.5 * 0.5. The image's own 0.8 is multiplied in
  // when drawing, which gives 0.2 below.
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*img), 0.25f);
  auto alphas = DrawnAlphas();
  ASSERT_EQ(alphas.size(), 2u);
  EXPECT_FLOAT_EQ(alphas[0], 0.5f);
  EXPECT_FLOAT_EQ(alphas[1], 0.8f * 0.25f);
  // Alpha 0 hides the subtree from drawing (not from raycasts).
  g2->setAlpha(0);
  EXPECT_EQ(DrawnAlphas().size(), 1u);
  std::vector<UIRaycastResult> hits;
  raycaster->Raycast({270, 480}, hits);
  EXPECT_EQ(hits.size(), 2u);
  // A disabled group has no effect.
  g2->setEnabled(false);
  // The disabled group still holds alpha 0, but only the outer 0.5 counts.
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*img), 0.5f);
}

struct FillCase {
  const char* name;
  FillMethod method;
  int origin;
  float amount;
  float area;  // drawn area as a fraction of the box
};
// Lets the test framework print a case by its name.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class ImageFill : public UITest, public ::testing::WithParamInterface<FillCase> {};

// Sums half the cross product of each triangle. The absolute value makes winding irrelevant, and
// overlapping triangles would count twice, so the sum equals the visible area only if the fill
// does not overlap itself.
float Area(const UIDrawList& l) {
  float a = 0;
  for (size_t i = 0; i < l.indices.size(); i += 3) {
    const Vec2 p0(l.vertices[l.indices[i]].position), p1(l.vertices[l.indices[i + 1]].position),
        p2(l.vertices[l.indices[i + 2]].position);
    a += std::fabs((p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y)) * 0.5f;
  }
  return a;
}

TEST_P(ImageFill, DrawsTheFilledShareOfTheBox) {
  auto* r = Element("Bar", {400, 200}, {0, 0});
  auto* img = r->GetComponent<Image>();
  img->setFillMethod(GetParam().method);
  img->_fillOrigin = GetParam().origin;
  img->setFillAmount(GetParam().amount);
  std::vector<UIDrawList> lists;
  BuildUIGeometry(nullptr, lists);
  const float full = 200.f * 100.f;  // screen pixels at scale 0.5
  // An amount of 0 may produce no draw list at all, which counts as area 0.
  const float drawn = lists.empty() ? 0 : Area(lists[0]);
  EXPECT_NEAR(drawn / full, GetParam().area, 0.01f);
}

// Without a fill method the amount of 0.3 is ignored and the whole box is drawn. The names become
// part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, ImageFill,
                         ::testing::Values(FillCase{"Unfilled", FillMethod::None, 0, 0.3f, 1},
                                           FillCase{"HorizontalThird", FillMethod::Horizontal, 0, 0.3f, 0.3f},
                                           FillCase{"HorizontalFromRight", FillMethod::Horizontal, 1, 0.6f, 0.6f},
                                           FillCase{"VerticalHalf", FillMethod::Vertical, 0, 0.5f, 0.5f},
                                           FillCase{"HorizontalEmpty", FillMethod::Horizontal, 0, 0, 0},
                                           FillCase{"RadialQuarter", FillMethod::Radial360, 0, 0.25f, 0.25f},
                                           FillCase{"RadialHalf", FillMethod::Radial360, 0, 0.5f, 0.5f},
                                           FillCase{"RadialFull", FillMethod::Radial360, 0, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UITest, HorizontalFillKeepsTheLeftEdge) {
  auto* r = Element("Bar", {400, 200}, {0, 0});
  auto* img = r->GetComponent<Image>();
  img->setFillMethod(FillMethod::Horizontal);
  img->setFillAmount(0.5f);
  std::vector<UIDrawList> lists;
  BuildUIGeometry(nullptr, lists);
  ASSERT_EQ(lists.size(), 1u);
  // The limits start reversed, so the first vertex replaces both.
  float minX = 1e9f, maxX = -1e9f;
  for (auto& v : lists[0].vertices) {
    minX = std::min(minX, v.position.x);
    maxX = std::max(maxX, v.position.x);
  }
  // The box is 200 pixels wide and runs from 170 to 370. Half of it ends at 270, and a fill from
  // the other side would start there instead.
  EXPECT_FLOAT_EQ(minX, 170);
  EXPECT_FLOAT_EQ(maxX, 270);
  EXPECT_EQ(img->fillAmount(), 0.5f);
  // Amounts above 1 are clamped when set.
  img->setFillAmount(7);
  EXPECT_EQ(img->fillAmount(), 1.f);
}

TEST_F(UITest, TextIsDrawnInsideItsBoxWithTheFontAtlas) {
  auto* o = tw.Create("Label", canvasObj->transform());
  auto* r = o->AddComponent<UIRect>();
  r->_size = {600, 100};
  auto* t = o->AddComponent<Text>();
  t->setText("Score 120");
  t->setColor(Color(1, 0, 0, 1));
  std::vector<UIDrawList> lists;
  BuildUIGeometry(nullptr, lists);
  ASSERT_EQ(lists.size(), 1u);
  ASSERT_EQ(lists[0].commands.size(), 1u);
  EXPECT_TRUE(lists[0].commands[0].font);
  // "Score 120" has nine characters, but the space yields no quad.
  EXPECT_EQ(lists[0].vertices.size(), 8u * 4u);  // eight visible glyphs
  const auto corners = r->ScreenCorners();
  for (auto& v : lists[0].vertices) {
    // Corners 0 and 2 are opposite, so they give the left and right limits. One pixel of slack is
    // allowed at either side.
    EXPECT_GE(v.position.x, corners[0].x - 1);
    EXPECT_LE(v.position.x, corners[2].x + 1);
    EXPECT_EQ(v.color, Vec4(1, 0, 0, 1));
  }
}

}  // namespace
