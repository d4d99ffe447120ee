#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/assets/registry.h"
#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/render/sprite.h"
#include "platform/runtime/component.h"
#include "platform/ui/graphic.h"
#include "platform/ui/raycaster.h"

namespace platform {

class Camera;
class Canvas;

// An axis-aligned box: lower-left corner and size.
struct UIBox {
  Vec2 min{0, 0};
  Vec2 size{0, 0};
  Vec2 max() const { return min + size; }
  Vec2 center() const { return min + size * 0.5f; }
  bool Contains(const Vec2& p) const { return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y; }
  friend bool operator==(const UIBox&, const UIBox&) = default;
};

// Where a UI element sits inside its parent's box, in canvas units (pixels of the
// canvas's reference resolution, y up). The anchors are fractions of the parent box; the
// element's box spans the anchor box grown by `_size`, and its pivot point sits at the
// anchor point chosen by the pivot, moved by `_position`.
class UIRect : public Component {
 public:
  static void Reflect(TypeBuilder<UIRect>& b) {
    b.field("_anchorMin", &UIRect::_anchorMin)
        .field("_anchorMax", &UIRect::_anchorMax)
        .field("_pivot", &UIRect::_pivot)
        .field("_size", &UIRect::_size)
        .field("_position", &UIRect::_position);
  }
  // The box in the canvas's own units, origin at the canvas's lower-left corner.
  UIBox canvasBox() const;
  // The box this element gets inside a parent box (both in canvas units).
  UIBox BoxIn(const UIBox& parent) const;
  // The canvas this element is drawn on (nearest one up the hierarchy), or null.
  Canvas* canvas() const;
  UIRect* parentRect() const;
  // The corners in screen pixels (lower-left, lower-right, upper-right, upper-left).
  std::array<Vec2, 4> ScreenCorners() const;
  bool ContainsScreenPoint(const Vec2& p) const;

  Vec2 _anchorMin{0.5f, 0.5f};
  Vec2 _anchorMax{0.5f, 0.5f};
  Vec2 _pivot{0.5f, 0.5f};
  Vec2 _size{100, 100};
  Vec2 _position{0, 0};
};

enum class CanvasMode { ScreenSpace, WorldSpace };

// The root of a UI tree. A screen-space canvas covers the screen and scales its reference
// resolution to it; a world-space canvas is a panel in the scene whose box is its own
// UIRect's size times its object's scale, turned to face the camera when asked.
class Canvas : public Component {
 public:
  static void Reflect(TypeBuilder<Canvas>& b) {
    b.field("_mode", &Canvas::_mode)
        .field("_referenceResolution", &Canvas::_referenceResolution)
        .field("_match", &Canvas::_match)
        .field("_sortingOrder", &Canvas::_sortingOrder)
        .field("_faceCamera", &Canvas::_faceCamera);
  }
  static const std::vector<Canvas*>& all();
  void OnEnable() override;
  void OnDisable() override;

  // Screen pixels per canvas unit (screen-space canvases).
  float scaleFactor() const;
  // The canvas's own box in canvas units.
  Vec2 canvasSize() const;
  // Canvas units to world (world-space) or to screen pixels with z = 0 (screen-space).
  Mat4 canvasToWorld(const Camera* camera) const;
  bool isWorldSpace() const { return _mode == CanvasMode::WorldSpace; }
  int sortingOrder() const { return _sortingOrder; }

  CanvasMode _mode = CanvasMode::ScreenSpace;
  Vec2 _referenceResolution{1080, 1920};
  // 0 scales by width, 1 by height, between blends them.
  float _match = 0.5f;
  int _sortingOrder = 0;
  bool _faceCamera = true;
};

// Opacity (and interactivity) over a subtree; nested groups multiply.
class CanvasGroup : public Component {
 public:
  static void Reflect(TypeBuilder<CanvasGroup>& b) {
    b.field("_alpha", &CanvasGroup::_alpha)
        .field("_interactable", &CanvasGroup::_interactable)
        .field("_blocksRaycasts", &CanvasGroup::_blocksRaycasts);
  }
  float alpha() const { return _alpha; }
  void setAlpha(float a) { _alpha = Clamp01(a); }
  bool interactable() const { return _interactable; }
  void setInteractable(bool v) { _interactable = v; }
  bool blocksRaycasts() const { return _blocksRaycasts; }
  void setBlocksRaycasts(bool v) { _blocksRaycasts = v; }

  // Product of the alphas of the live groups from `c`'s object up to its canvas.
  static float EffectiveAlpha(const Component& c);
  static bool EffectiveInteractable(const Component& c);
  static bool EffectiveBlocksRaycasts(const Component& c);

  float _alpha = 1;
  bool _interactable = true;
  bool _blocksRaycasts = true;
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

// A coloured box or sprite, optionally filled partway: horizontally from the left (origin
// 0) or right (1), vertically from the bottom (0) or top (1), or radially from the top
// (origin 0), clockwise unless told otherwise.
class Image : public Graphic {
 public:
  static void Reflect(TypeBuilder<Image>& b) {
    b.field("_color", &Image::color_)
        .field("_raycastTarget", &Image::raycastTarget_)
        .field("_sprite", &Image::_sprite)
        .field("_fillMethod", &Image::_fillMethod)
        .field("_fillAmount", &Image::_fillAmount)
        .field("_fillOrigin", &Image::_fillOrigin)
        .field("_fillClockwise", &Image::_fillClockwise)
        .field("_sliceBorder", &Image::_sliceBorder);
  }
  Sprite* sprite() const { return _sprite.get(); }
  void setSprite(Sprite* s) { _sprite = Ref<Sprite>(s); }
  float fillAmount() const { return _fillAmount; }
  void setFillAmount(float v) { _fillAmount = Clamp01(v); }
  FillMethod fillMethod() const { return _fillMethod; }
  void setFillMethod(FillMethod m) { _fillMethod = m; }

  Ref<Sprite> _sprite;
  FillMethod _fillMethod = FillMethod::None;
  float _fillAmount = 1;
  int _fillOrigin = 0;
  bool _fillClockwise = true;
  // Above 0 (canvas units), an unfilled image is drawn in nine slices: each quarter of the
  // sprite stays this size in a corner and the middle lines stretch, so a circle makes a
  // pill and a rounded box keeps round corners at any size.
  float _sliceBorder = 0;
};

enum class TextAlignment { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

// A text label in DejaVu Sans, wrapped at its box's width.
class Text : public Graphic {
 public:
  static void Reflect(TypeBuilder<Text>& b) {
    b.field("_color", &Text::color_)
        .field("_raycastTarget", &Text::raycastTarget_)
        .field("_text", &Text::_text)
        .field("_fontSize", &Text::_fontSize)
        .field("_alignment", &Text::_alignment)
        .field("_bold", &Text::_bold)
        .field("_shadowColor", &Text::_shadowColor)
        .field("_shadowOffset", &Text::_shadowOffset);
  }
  const std::string& text() const { return _text; }
  void setText(std::string t) { _text = std::move(t); }
  float fontSize() const { return _fontSize; }
  void setFontSize(float s) { _fontSize = s; }
  TextAlignment alignment() const { return _alignment; }
  void setAlignment(TextAlignment a) { _alignment = a; }

  std::string _text;
  float _fontSize = 48;  // canvas units
  TextAlignment _alignment = TextAlignment::MiddleCenter;
  bool _bold = false;
  // A copy of the text drawn under it, moved by the offset (canvas units), when its alpha is above 0.
  Color _shadowColor{0, 0, 0, 0};
  Vec2 _shadowOffset{0, -4};
};

// What the event system talks to: buttons, sliders.
class UIPointerTarget {
 public:
  virtual ~UIPointerTarget() = default;
  virtual bool AcceptsPointer() const = 0;
  virtual void OnUIPointerDown(const Vec2&) {}
  virtual void OnUIPointerDrag(const Vec2&) {}
  virtual void OnUIPointerUp(const Vec2&) {}
  // Released over the element that was pressed.
  virtual void OnUIPointerClick(const Vec2&) {}
  virtual void OnUIPointerEnter() {}
  virtual void OnUIPointerExit() {}
};

enum class ButtonTransition { None, ColorTint, SpriteSwap };

// A clickable element. Clicks come from the event system (press and release over it) or
// from Click(). Its target graphic shows its state by tint or by sprite.
class Button : public Component, public UIPointerTarget {
 public:
  static void Reflect(TypeBuilder<Button>& b) {
    b.field("_targetGraphic", &Button::_targetGraphic)
        .field("_interactable", &Button::_interactable)
        .field("_transition", &Button::_transition)
        .field("_normalColor", &Button::_normalColor)
        .field("_highlightedColor", &Button::_highlightedColor)
        .field("_pressedColor", &Button::_pressedColor)
        .field("_disabledColor", &Button::_disabledColor)
        .field("_pressedSprite", &Button::_pressedSprite)
        .field("_disabledSprite", &Button::_disabledSprite);
  }
  Event<> onClick;

  bool interactable() const { return _interactable; }
  void setInteractable(bool v);
  Graphic* targetGraphic() const { return _targetGraphic.get(); }
  void setTargetGraphic(Graphic* g) { _targetGraphic = Ref<Graphic>(g); }
  // True while interactable here and in every canvas group above.
  bool isInteractable() const;
  // Raises onClick when interactable, as a click would.
  void Click();
  bool isPressed() const { return pressed_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  bool AcceptsPointer() const override { return isActiveAndEnabled() && isInteractable(); }
  void OnUIPointerDown(const Vec2&) override { pressed_ = true; }
  void OnUIPointerUp(const Vec2&) override { pressed_ = false; }
  void OnUIPointerClick(const Vec2&) override { Click(); }
  void OnUIPointerEnter() override { hover_ = true; }
  void OnUIPointerExit() override { hover_ = false; }

  Ref<Graphic> _targetGraphic;
  bool _interactable = true;
  ButtonTransition _transition = ButtonTransition::ColorTint;
  Color _normalColor = Color::white();
  Color _highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color _pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color _disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  Ref<Sprite> _pressedSprite;
  Ref<Sprite> _disabledSprite;

 private:
  void ShowState();
  bool pressed_ = false, hover_ = false;
  Ref<Sprite> normalSprite_;
  bool haveNormalSprite_ = false;
};

// A value from 0 to 1 shown by a fill box (its right anchor follows the value) and an
// optional handle; dragging it sets the value when interactable.
class Slider : public Component, public UIPointerTarget {
 public:
  static void Reflect(TypeBuilder<Slider>& b) {
    b.field("_value", &Slider::_value)
        .field("_fillRect", &Slider::_fillRect)
        .field("_handleRect", &Slider::_handleRect)
        .field("_interactable", &Slider::_interactable);
  }
  Event<float> onValueChanged;
  float value() const { return _value; }
  // Clamped to 0..1; raises onValueChanged when it changes.
  void setValue(float v);
  void SetValueWithoutNotify(float v);
  bool interactable() const { return _interactable; }
  void setInteractable(bool v) { _interactable = v; }

  void Awake() override { Apply(); }
  void LateUpdate() override { Apply(); }
  bool AcceptsPointer() const override { return isActiveAndEnabled() && _interactable && CanvasGroup::EffectiveInteractable(*this); }
  void OnUIPointerDown(const Vec2& p) override { DragTo(p); }
  void OnUIPointerDrag(const Vec2& p) override { DragTo(p); }

  float _value = 0;
  Ref<UIRect> _fillRect;
  Ref<UIRect> _handleRect;
  bool _interactable = false;

 private:
  void Apply();
  void DragTo(const Vec2& screen);
};

// Lays out the direct children (active ones with a UIRect) in a row, a column or a grid.
// Applied after all frame updates and by UILayout::Rebuild on demand.
class LayoutGroup : public Component {
 public:
  void LateUpdate() override { Apply(); }
  virtual void Apply() = 0;

  // left, right, top, bottom
  Vec4 _padding{0, 0, 0, 0};
  TextAlignment _childAlignment = TextAlignment::UpperLeft;

 protected:
  std::vector<UIRect*> Children() const;
  // Places a child's box at `min` (parent-box units) with `size`.
  static void Place(UIRect& child, const Vec2& min, const Vec2& size);
};

class HorizontalLayoutGroup : public LayoutGroup {
 public:
  static void Reflect(TypeBuilder<HorizontalLayoutGroup>& b) {
    b.field("_padding", &HorizontalLayoutGroup::_padding)
        .field("_spacing", &HorizontalLayoutGroup::_spacing)
        .field("_childAlignment", &HorizontalLayoutGroup::_childAlignment)
        .field("_controlChildHeight", &HorizontalLayoutGroup::_controlChildHeight);
  }
  void Apply() override;
  float _spacing = 0;
  // Stretch children to the group's inner height.
  bool _controlChildHeight = false;
};

class VerticalLayoutGroup : public LayoutGroup {
 public:
  static void Reflect(TypeBuilder<VerticalLayoutGroup>& b) {
    b.field("_padding", &VerticalLayoutGroup::_padding)
        .field("_spacing", &VerticalLayoutGroup::_spacing)
        .field("_childAlignment", &VerticalLayoutGroup::_childAlignment)
        .field("_controlChildWidth", &VerticalLayoutGroup::_controlChildWidth);
  }
  void Apply() override;
  float _spacing = 0;
  bool _controlChildWidth = false;
};

// Cells of `_cellSize` filled row by row from the top-left; `_columns` 0 fits as many as the width allows.
class GridLayoutGroup : public LayoutGroup {
 public:
  static void Reflect(TypeBuilder<GridLayoutGroup>& b) {
    b.field("_padding", &GridLayoutGroup::_padding)
        .field("_cellSize", &GridLayoutGroup::_cellSize)
        .field("_spacing", &GridLayoutGroup::_spacing)
        .field("_columns", &GridLayoutGroup::_columns)
        .field("_childAlignment", &GridLayoutGroup::_childAlignment);
  }
  void Apply() override;
  Vec2 _cellSize{100, 100};
  Vec2 _spacing{0, 0};
  int _columns = 0;
};

class UILayout {
 public:
  // Applies every layout group in the subtree of `root` now, parents before children.
  static void Rebuild(UIRect& root);
};

// Lists the graphics of its canvas under a screen point, top-most first. The first one
// enabled becomes the running UI's raycaster (UIRaycaster::current()).
class GraphicRaycaster : public Component, public UIRaycaster {
 public:
  static void Reflect(TypeBuilder<GraphicRaycaster>&) {}
  void OnEnable() override;
  void OnDisable() override;
  void Raycast(const Vec2& screenPoint, std::vector<UIRaycastResult>& out) override;
  static const std::vector<GraphicRaycaster*>& all();
  // Every live raycaster's hits, top-most first.
  static void RaycastAll(const Vec2& screenPoint, std::vector<UIRaycastResult>& out);
};

// Sends pointer presses and releases to the top-most interactable element under the
// pointer, every frame. One per scene.
class EventSystem : public Component {
 public:
  static void Reflect(TypeBuilder<EventSystem>&) {}
  static EventSystem* current();
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  // True when a raycast target of any canvas lies under the point.
  static bool IsPointerOverUI(const Vec2& screenPoint);
  SceneObject* pressedObject() const;

 private:
  UIPointerTarget* TargetAt(const Vec2& p, SceneObject** object) const;
  Ref<SceneObject> pressed_;
  UIPointerTarget* pressedTarget_ = nullptr;
  Ref<SceneObject> hover_;
  UIPointerTarget* hoverTarget_ = nullptr;
};

// Draw order of graphics: canvases by sorting order, then each canvas's tree in order
// (later siblings above earlier ones). Larger is on top.
int UIDrawDepth(const Graphic& g);

}  // namespace platform

PLATFORM_ENUM_NAMES(platform::CanvasMode, {"ScreenSpace", platform::CanvasMode::ScreenSpace},
                    {"WorldSpace", platform::CanvasMode::WorldSpace})
PLATFORM_ENUM_NAMES(platform::FillMethod, {"None", platform::FillMethod::None},
                    {"Horizontal", platform::FillMethod::Horizontal}, {"Vertical", platform::FillMethod::Vertical},
                    {"Radial360", platform::FillMethod::Radial360})
PLATFORM_ENUM_NAMES(platform::TextAlignment, {"UpperLeft", platform::TextAlignment::UpperLeft},
                    {"UpperCenter", platform::TextAlignment::UpperCenter},
                    {"UpperRight", platform::TextAlignment::UpperRight},
                    {"MiddleLeft", platform::TextAlignment::MiddleLeft},
                    {"MiddleCenter", platform::TextAlignment::MiddleCenter},
                    {"MiddleRight", platform::TextAlignment::MiddleRight},
                    {"LowerLeft", platform::TextAlignment::LowerLeft},
                    {"LowerCenter", platform::TextAlignment::LowerCenter},
                    {"LowerRight", platform::TextAlignment::LowerRight})
PLATFORM_ENUM_NAMES(platform::ButtonTransition, {"None", platform::ButtonTransition::None},
                    {"ColorTint", platform::ButtonTransition::ColorTint},
                    {"SpriteSwap", platform::ButtonTransition::SpriteSwap})
