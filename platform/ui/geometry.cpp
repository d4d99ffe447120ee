/*
 * Turns active canvases into lists of coloured, textured triangles. BuildUIGeometry picks the
 * outermost canvases, sorts them, and walks each one's objects parent first, so children come
 * after their parents in the list. For each graphic it works out the box and the final colour and
 * hands both to an Emitter, which writes quads or fans into that canvas's list through one matrix
 * from canvas units to pixels or world units. The joystick gets a list of its own at the end.
 */
#include "platform/ui/geometry.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/input/joystick.h"
#include "platform/render/camera.h"
#include "platform/render/sprite.h"
#include "platform/runtime/scene_object.h"
#include "platform/gui/font.h"
#include "platform/ui/ui.h"

namespace platform {

namespace {
constexpr float kPi = 3.14159265358979f;

// Splits the enum's number into a column and a row of a 3 by 3 grid: 5 gives column 2 and row 1,
// so (1, 0.5), right and middle. Row 0 is the top, where y is 1.
Vec2 AlignOf(TextAlignment a) {
  const int i = static_cast<int>(a);
  return {static_cast<float>(i % 3) * 0.5f, 1.f - static_cast<float>(i / 3) * 0.5f};
}

Vec4 Mul(const Color& a, const Color& b, float alpha) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a * alpha}; }

// Holds a reference to the list, so the list must stay in place until the emitter is done.
struct Emitter {
  UIDrawList& list;
  Mat4 m;
  Vec3 P(const Vec2& c) const { return Vec3(m * Vec4(c, 0, 1)); }

  void Box(const UIBox& b, const Vec2& uvMin, const Vec2& uvMax, const Vec4& col, const Sprite* s, bool font) {
    const Vec3 p[4] = {P(b.min), P({b.max().x, b.min.y}), P(b.max()), P({b.min.x, b.max().y})};
    // Box corners run counter-clockwise from the lower left with y up, while v runs down, so the
    // lower corners take uvMax.y.
    const Vec2 uv[4] = {{uvMin.x, uvMax.y}, {uvMax.x, uvMax.y}, {uvMax.x, uvMin.y}, {uvMin.x, uvMin.y}};
    list.AddQuad(p, uv, col, s, font);
  }

  void Image(const platform::Image& img, const UIBox& b, const Vec4& col) {
    const Sprite* s = img.sprite();
    const float f = Clamp01(img.fillAmount());
    switch (img.fillMethod()) {
      case FillMethod::None:
        if (img._sliceBorder > 0) {
          Sliced(b, img._sliceBorder, col, s);
          return;
        }
        Box(b, {0, 0}, {1, 1}, col, s, false);
        return;
      case FillMethod::Horizontal: {
        if (f <= 0) return;
        UIBox part = b;
        // Box and picture are cut by the same share, so the picture is revealed, not squeezed: 200
        // wide at 0.25 draws 50 units with u from 0 to 0.25, or from 0.75 to 1 when filled from
        // the other side.
        part.size.x *= f;
        Vec2 uv0{0, 0}, uv1{f, 1};
        if (img._fillOrigin == 1) {
          part.min.x = b.max().x - part.size.x;
          uv0.x = 1 - f;
          uv1.x = 1;
        }
        Box(part, uv0, uv1, col, s, false);
        return;
      }
      case FillMethod::Vertical: {
        if (f <= 0) return;
        UIBox part = b;
        part.size.y *= f;
        // uv v runs down from the top of the picture.
        Vec2 uv0{0, 1 - f}, uv1{1, 1};
        if (img._fillOrigin == 1) {
          part.min.y = b.max().y - part.size.y;
          uv0.y = 0;
          uv1.y = f;
        }
        Box(part, uv0, uv1, col, s, false);
        return;
      }
      case FillMethod::Radial360: {
        if (f <= 0) return;
        if (f >= 1) {
          Box(b, {0, 0}, {1, 1}, col, s, false);
          return;
        }
        // A fan from the centre, starting straight up, points on the box edge.
        const Vec2 c = b.center(), h = b.size * 0.5f;
        // About 64 steps for a full turn: a fill of 0.25 takes 16, which makes 17 rim points after
        // the centre.
        const int steps = std::max(2, static_cast<int>(std::ceil(64 * f)));
        std::vector<Vec3> pts{P(c)};
        std::vector<Vec2> uvs{{0.5f, 0.5f}};
        const float sweep = 2 * kPi * f * (img._fillClockwise ? -1.f : 1.f);
        for (int i = 0; i <= steps; ++i) {
          const float a = kPi / 2 + sweep * static_cast<float>(i) / static_cast<float>(steps);
          Vec2 d{std::cos(a), std::sin(a)};
          // Stretches the point on the unit circle out to the square: at 45 degrees, (0.707,
          // 0.707) times 1.414 gives the corner (1, 1).
          const float k = 1.f / std::max(std::fabs(d.x), std::fabs(d.y));
          const Vec2 unit = d * k;  // on the square [-1, 1]
          pts.push_back(P(c + unit * h));
          uvs.push_back({0.5f + unit.x * 0.5f, 0.5f - unit.y * 0.5f});
        }
        list.AddFan(pts, uvs, col, s);
        return;
      }
    }
  }

  // Nine quads: corners of `border` units showing the sprite's quarters, edges and middle
  // stretching its centre lines.
  void Sliced(const UIBox& b, float border, const Vec4& col, const Sprite* s) {
    // Never more than half the shorter side, or the corners would overlap. A border of 10 in a box
    // 100 by 12 gives 6, which leaves the middle row without height, and the loop skips it.
    const float e = std::min(border, 0.5f * std::min(b.size.x, b.size.y));
    const float xs[4] = {b.min.x, b.min.x + e, b.max().x - e, b.max().x};
    const float ys[4] = {b.min.y, b.min.y + e, b.max().y - e, b.max().y};
    const float us[4] = {0, 0.5f, 0.5f, 1};
    // uv v runs down from the top of the picture.
    const float vs[4] = {1, 0.5f, 0.5f, 0};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
        const UIBox q{{xs[i], ys[j]}, {xs[i + 1] - xs[i], ys[j + 1] - ys[j]}};
        Box(q, {us[i], vs[j + 1]}, {us[i + 1], vs[j]}, col, s, false);
      }
  }

  void Text(const platform::Text& t, const UIBox& b, const Vec4& col) {
    if (t.text().empty()) return;
    std::vector<PlacedGlyph> glyphs;
    Font::get().Layout(t.text(), t.fontSize(), t._bold, b.min, b.size, AlignOf(t.alignment()), glyphs);
    const Color& sc = t._shadowColor;
    if (sc.a > 0) {
      // The shadow fades with the text, and comes first so that the glyphs lie over it.
      const Vec4 shadow{sc.r, sc.g, sc.b, sc.a * col.a};
      for (auto& g : glyphs)
        Box(UIBox{g.min + t._shadowOffset, g.max - g.min}, g.uvMin, g.uvMax, shadow, nullptr, true);
    }
    for (auto& g : glyphs) Box(UIBox{g.min, g.max - g.min}, g.uvMin, g.uvMax, col, nullptr, true);
  }
};

void Walk(SceneObject* o, const std::function<void(SceneObject*)>& f) {
  if (!o->activeInHierarchy()) return;
  f(o);
  for (Transform* c : o->transform()->children()) Walk(c->sceneObject(), f);
}

Sprite& ShapeSprite(SpriteShape s) {
  // The caller hands the address of these sprites to a draw list, so static storage keeps it valid
  // after the call.
  static Sprite ring(SpriteShape::Ring, 128), circle(SpriteShape::Circle, 128);
  return s == SpriteShape::Ring ? ring : circle;
}
}  // namespace

void BuildUIGeometry(const Camera* camera, std::vector<UIDrawList>& out) {
  std::vector<Canvas*> canvases;
  for (Canvas* c : Canvas::all())
    if (c->isActiveAndEnabled()) {
      // A nested canvas draws as part of its parent's tree.
      bool nested = false;
      for (Transform* t = c->transform()->parent(); t && !nested; t = t->parent())
        nested = t->sceneObject()->GetComponent<Canvas>() != nullptr;
      if (!nested) canvases.push_back(c);
    }
  // Stable, so canvases with equal order keep the order in which they were enabled.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
  for (Canvas* c : canvases) {
    if (c->isWorldSpace() && !camera) continue;
    UIDrawList list;
    list.world = c->isWorldSpace();
    list.sortingOrder = c->sortingOrder();
    Emitter e{list, c->canvasToWorld(camera)};
    Walk(c->sceneObject(), [&](SceneObject* o) {
      auto* r = o->GetComponent<UIRect>();
      if (!r) return;
      for (auto* g : o->GetComponents<Graphic>()) {
        if (!g->enabled()) continue;
        const float alpha = CanvasGroup::EffectiveAlpha(*g);
        if (alpha <= 0) continue;
        const Vec4 col = Mul(g->color(), g->tint(), alpha);
        // Colour, tint and group alphas multiply, so 0.8 by 0.5 by 0.5 leaves 0.2, and a zero in
        // one of them skips the graphic.
        if (col.a <= 0) continue;
        const UIBox b = r->canvasBox();
        if (auto* img = dynamic_cast<Image*>(g))
          e.Image(*img, b, col);
        else if (auto* txt = dynamic_cast<Text*>(g))
          e.Text(*txt, b, col);
      }
    });
    if (!list.indices.empty()) out.push_back(std::move(list));
  }
  // The floating stick, on top of everything.
  Joystick* j = Joystick::instance();
  if (j && j->isActiveAndEnabled() && j->isTouchDragging()) {
    UIDrawList list;
    list.sortingOrder = 1 << 20;
    // The joystick's values are used as pixels directly, so the matrix changes nothing.
    Emitter e{list, Mat4(1)};
    const float r = j->radiusPixels();
    const Vec4 ring{1, 1, 1, j->opacity()};
    e.Box(UIBox{j->center() - Vec2(r), Vec2(2 * r)}, {0, 0}, {1, 1}, ring, &ShapeSprite(SpriteShape::Ring), false);
    // A radius of 100 gives a ring 200 wide and a knob 90 wide.
    const float k = r * 0.45f;
    e.Box(UIBox{j->knob() - Vec2(k), Vec2(2 * k)}, {0, 0}, {1, 1}, ring, &ShapeSprite(SpriteShape::Circle), false);
    out.push_back(std::move(list));
  }
}

}  // namespace platform
