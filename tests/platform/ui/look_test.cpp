// The look's two drawing aids: nine-sliced images keep their corners, texts can cast a shadow.
#include "platform/ui/geometry.h"
#include "tests/platform/ui/ui_fixture.h"

using namespace platform;

namespace {

// Screen-space quads of the canvas (four vertices each), as boxes.
std::vector<UIBox> Quads() {
  std::vector<UIDrawList> lists;
  BuildUIGeometry(nullptr, lists);
  std::vector<UIBox> out;
  for (auto& l : lists)
    for (size_t i = 0; i + 3 < l.vertices.size(); i += 4) {
      const Vec2 a(l.vertices[i].position), c(l.vertices[i + 2].position);
      out.push_back({a, c - a});
    }
  return out;
}

struct SliceCase {
  const char* name;
  Vec2 size;     // canvas units
  float border;  // canvas units
  int quads;
  float corner;  // drawn corner side, canvas units
};

class Slices : public UITest, public ::testing::WithParamInterface<SliceCase> {};

TEST_P(Slices, CornersKeepTheirSizeAndTheMiddleStretches) {
  const SliceCase& c = GetParam();
  auto* img = Element("Pill", c.size, {0, 0})->GetComponent<Image>();
  img->_sliceBorder = c.border;
  const auto quads = Quads();
  ASSERT_EQ(static_cast<int>(quads.size()), c.quads);
  // The canvas is drawn at half size: 1080 x 1920 on 540 x 960.
  const float k = 0.5f;
  const UIBox first = quads.front();
  EXPECT_NEAR(first.size.x, c.corner * k, 1e-3f);
  EXPECT_NEAR(first.size.y, c.corner * k, 1e-3f);
  // The slices tile the element's box exactly.
  float area = 0;
  for (const UIBox& q : quads) area += q.size.x * q.size.y;
  EXPECT_NEAR(area, c.size.x * c.size.y * k * k, 1e-1f);
}

INSTANTIATE_TEST_SUITE_P(Cases, Slices,
                         ::testing::Values(SliceCase{"WideButton", {600, 160}, 80, 6, 80},
                                           SliceCase{"Card", {900, 1000}, 70, 9, 70},
                                           SliceCase{"BorderBeyondHalfIsHalf", {200, 100}, 90, 6, 50},
                                           SliceCase{"Unsliced", {300, 300}, 0, 1, 300}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(UITest, SlicesTakeTheSpritesQuartersInTheCornersAndItsCentreLinesBetween) {
  auto* img = Element("Card", {400, 400}, {0, 0})->GetComponent<Image>();
  img->_sliceBorder = 100;
  std::vector<UIDrawList> lists;
  BuildUIGeometry(nullptr, lists);
  ASSERT_EQ(lists.size(), 1u);
  std::vector<float> us;
  for (auto& v : lists[0].vertices) us.push_back(v.uv.x);
  std::sort(us.begin(), us.end());
  us.erase(std::unique(us.begin(), us.end()), us.end());
  EXPECT_EQ(us, (std::vector<float>{0, 0.5f, 1}));
}

TEST_F(UITest, ATextShadowIsDrawnUnderTheTextMovedByItsOffset) {
  auto* o = tw.Create("Label", canvasObj->transform());
  o->AddComponent<UIRect>()->_size = {600, 100};
  auto* t = o->AddComponent<Text>();
  t->setText("I");
  const size_t plain = Quads().size();
  t->_shadowColor = Color(0, 0, 0, 0.5f);
  t->_shadowOffset = {6, -8};
  const auto quads = Quads();
  ASSERT_EQ(quads.size(), 2 * plain);
  // Shadow first (under), then the glyph, half a canvas unit per pixel.
  EXPECT_NEAR(quads[0].min.x - quads[plain].min.x, 3, 1e-3f);
  EXPECT_NEAR(quads[0].min.y - quads[plain].min.y, -4, 1e-3f);
  std::vector<UIDrawList> lists;
  BuildUIGeometry(nullptr, lists);
  EXPECT_FLOAT_EQ(lists[0].vertices[0].color.w, 0.5f);
  EXPECT_FLOAT_EQ(lists[0].vertices[4 * plain].color.w, 1.f);
}

}  // namespace
