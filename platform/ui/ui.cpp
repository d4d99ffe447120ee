/*
 * Places UI boxes, shows the state of buttons and sliders, runs layout groups and routes the
 * pointer. Boxes are worked out on demand from anchors up the parent chain, so nothing is cached
 * and a layout group only has to write its children's anchors, size and position. Canvases and
 * raycasters enter shared lists in OnEnable and leave in OnDisable. EventSystem::Update asks the
 * listed raycasters for hits, climbs from the top-most one to an object that handles pointers, and
 * sends it enter, exit, down, drag, up and click.
 */
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/input/input.h"
#include "platform/core/screen.h"
#include "platform/render/camera.h"
#include "platform/runtime/scene_object.h"

namespace platform {

namespace {
std::vector<Canvas*> g_canvases;
std::vector<GraphicRaycaster*> g_raycasters;
Ref<EventSystem> g_eventSystem;

template <class T>
void Erase(std::vector<T*>& v, T* p) {
  v.erase(std::remove(v.begin(), v.end(), p), v.end());
}
template <class T>
void Insert(std::vector<T*>& v, T* p) {
  if (std::find(v.begin(), v.end(), p) == v.end()) v.push_back(p);
}

float Cross(const Vec2& a, const Vec2& b) { return a.x * b.y - a.y * b.x; }

// Inside means on the same side of all four edges, whichever way round the corners run, so a quad
// seen from behind works too. The small margin counts a point on an edge as inside.
bool InQuad(const std::array<Vec2, 4>& q, const Vec2& p) {
  bool pos = false, neg = false;
  for (int i = 0; i < 4; ++i) {
    const float c = Cross(q[(i + 1) % 4] - q[i], p - q[i]);
    if (c > 1e-6f) pos = true;
    if (c < -1e-6f) neg = true;
  }
  return !(pos && neg);
}

Vec2 AlignFactor(TextAlignment a) {
  const int i = static_cast<int>(a);
  // x: 0 left, 0.5 centre, 1 right; y: 1 upper, 0.5 middle, 0 lower.
  return {static_cast<float>(i % 3) * 0.5f, 1.f - static_cast<float>(i / 3) * 0.5f};
}

// Pre-order walk of active objects under `o`.
// Below an object found active, a child is active when it is itself: the way up to the root is
// taken once, not at every object.
void WalkActive(SceneObject* o, const std::function<void(SceneObject*)>& f) {
  f(o);
  for (Transform* c : o->transform()->children())
    if (c->sceneObject()->activeSelf() && o->activeSelf()) WalkActive(c->sceneObject(), f);
}
void Walk(SceneObject* o, const std::function<void(SceneObject*)>& f) {
  if (!o->activeInHierarchy()) return;
  WalkActive(o, f);
}
}  // namespace

// ---------------- UIRect ----------------

Canvas* UIRect::canvas() const {
  for (Transform* t = transform(); t; t = t->parent())
    if (auto* c = t->sceneObject()->GetComponent<Canvas>()) return c;
  return nullptr;
}

// Looks one level up and no further: a parent without a UIRect gives null, and canvasBox then
// falls back to the screen.
UIRect* UIRect::parentRect() const {
  Transform* p = transform()->parent();
  return p ? p->sceneObject()->GetComponent<UIRect>() : nullptr;
}

// Anchors mark a span in the parent, _size is added to that span, and _position moves the pivot.
// With a parent of 400 by 200 at 0, anchors (0, 0) to (1, 0), _size (-20, 40), pivot 0.5 and
// _position (0, 30), the size is 380 by 40, the pivot point (200, 30) and the lower left corner
// (10, 10).
UIBox UIRect::BoxIn(const UIBox& parent) const {
  const Vec2 aMin = parent.min + parent.size * _anchorMin;
  const Vec2 aMax = parent.min + parent.size * _anchorMax;
  UIBox b;
  b.size = (aMax - aMin) + _size;
  const Vec2 pivotPoint = aMin + (aMax - aMin) * _pivot + _position;
  b.min = pivotPoint - b.size * _pivot;
  return b;
}

UIBox UIRect::canvasBox() const {
  if (auto* c = GetComponent<Canvas>()) return UIBox{{0, 0}, c->canvasSize()};
  UIRect* p = parentRect();
  if (!p) {
    // Not under a canvas: boxed in the screen.
    return BoxIn(UIBox{{0, 0}, {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}});
  }
  return BoxIn(p->canvasBox());
}

// The order matters to callers: lower left, lower right, upper right, upper left. Slider::DragTo
// takes the first two as its axis.
std::array<Vec2, 4> UIRect::ScreenCorners() const {
  const UIBox b = canvasBox();
  const Vec2 c[4] = {b.min, {b.max().x, b.min.y}, b.max(), {b.min.x, b.max().y}};
  std::array<Vec2, 4> out;
  Canvas* cv = canvas();
  if (!cv) {
    for (int i = 0; i < 4; ++i) out[i] = c[i];
    return out;
  }
  const Camera* cam = Camera::main();
  const Mat4 m = cv->canvasToWorld(cam);
  for (int i = 0; i < 4; ++i) {
    const Vec3 w = Vec3(m * Vec4(c[i], 0, 1));
    if (cv->isWorldSpace()) {
      out[i] = cam ? Vec2(cam->WorldToScreenPoint(w)) : Vec2(-1e9f);
    } else {
      out[i] = Vec2(w);
    }
  }
  return out;
}

bool UIRect::ContainsScreenPoint(const Vec2& p) const {
  Canvas* cv = canvas();
  if (cv && cv->isWorldSpace()) {
    const Camera* cam = Camera::main();
    // Must come before the quad test: without a camera ScreenCorners puts all corners at one
    // point, and InQuad then finds no edge to be outside of.
    if (!cam) return false;
    // Nothing behind the camera is under the pointer.
    const UIBox b = canvasBox();
    const Vec3 w = Vec3(cv->canvasToWorld(cam) * Vec4(b.center(), 0, 1));
    if (cam->WorldToScreenPoint(w).z <= 0) return false;
  }
  return InQuad(ScreenCorners(), p);
}

// ---------------- Canvas ----------------

const std::vector<Canvas*>& Canvas::all() { return g_canvases; }
void Canvas::OnEnable() { Insert(g_canvases, this); }
void Canvas::OnDisable() { Erase(g_canvases, this); }

// Blends the width and height ratios as powers of two, so twice the width and half the height
// cancel out at a match of 0.5. On 2160 by 1920 against 1080 by 1920 the logs are 1 and 0, and a
// match of 0.5 gives a factor of about 1.41.
float Canvas::scaleFactor() const {
  if (_mode == CanvasMode::WorldSpace) return 1;
  const float rw = _referenceResolution.x > 0 ? _referenceResolution.x : 1080;
  const float rh = _referenceResolution.y > 0 ? _referenceResolution.y : 1920;
  const float lw = std::log2(static_cast<float>(Screen::width()) / rw);
  const float lh = std::log2(static_cast<float>(Screen::height()) / rh);
  const float m = Clamp01(_match);
  return std::exp2(lw + (lh - lw) * m);
}

Vec2 Canvas::canvasSize() const {
  if (_mode == CanvasMode::WorldSpace) {
    auto* r = GetComponent<UIRect>();
    return r ? r->_size : Vec2(100, 100);
  }
  const float s = scaleFactor();
  return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

Mat4 Canvas::canvasToWorld(const Camera* camera) const {
  if (_mode == CanvasMode::ScreenSpace) {
    const float s = scaleFactor();
    return glm::scale(Mat4(1), Vec3(s, s, 1));
  }
  const Transform* t = transform();
  const Quat rot = (_faceCamera && camera) ? camera->transform()->rotation() : t->rotation();
  auto* r = GetComponent<UIRect>();
  const Vec2 pivot = r ? r->_pivot : Vec2(0.5f);
  const Vec2 size = canvasSize();
  // Read from right to left: the pivot is moved to the origin, then scale, rotation and position
  // follow, so the canvas turns about its pivot.
  return glm::translate(Mat4(1), t->position()) * glm::mat4_cast(rot) * glm::scale(Mat4(1), t->lossyScale()) *
         glm::translate(Mat4(1), Vec3(-size * pivot, 0));
}

// ---------------- CanvasGroup ----------------

namespace {
// Visits the enabled groups from the component's own object up to the nearest canvas. Groups on
// the canvas object still count, because the stop comes after them.
template <class F>
void ForGroups(const Component& c, F&& f) {
  for (Transform* t = c.transform(); t; t = t->parent()) {
    for (auto* g : t->sceneObject()->GetComponents<CanvasGroup>())
      if (g->enabled()) f(*g);
    if (t->sceneObject()->GetComponent<Canvas>()) break;
  }
}
}  // namespace

float CanvasGroup::EffectiveAlpha(const Component& c) {
  float a = 1;
  ForGroups(c, [&](const CanvasGroup& g) { a *= g._alpha; });
  return a;
}
bool CanvasGroup::EffectiveInteractable(const Component& c) {
  bool v = true;
  ForGroups(c, [&](const CanvasGroup& g) { v = v && g._interactable; });
  return v;
}
bool CanvasGroup::EffectiveBlocksRaycasts(const Component& c) {
  bool v = true;
  ForGroups(c, [&](const CanvasGroup& g) { v = v && g._blocksRaycasts; });
  return v;
}

// ---------------- Button ----------------

void Button::Awake() {
  if (!_targetGraphic) _targetGraphic = Ref<Graphic>(GetComponent<Graphic>());
}
void Button::OnEnable() { ShowState(); }
void Button::OnDisable() {
  pressed_ = hover_ = false;
  ShowState();
}
// Runs each frame because a CanvasGroup above can change without telling the button.
void Button::LateUpdate() { ShowState(); }

void Button::setInteractable(bool v) {
  _interactable = v;
  if (!v) pressed_ = false;
  ShowState();
}

bool Button::isInteractable() const { return _interactable && CanvasGroup::EffectiveInteractable(*this); }

void Button::Click() {
  if (!isActiveAndEnabled() || !isInteractable()) return;
  onClick.Invoke();
}

void Button::ShowState() {
  Graphic* g = _targetGraphic.get();
  if (!g) return;
  const bool disabled = !isInteractable();
  if (_transition == ButtonTransition::ColorTint) {
    g->setTint(disabled ? _disabledColor : pressed_ ? _pressedColor : hover_ ? _highlightedColor : _normalColor);
  } else if (_transition == ButtonTransition::SpriteSwap) {
    auto* img = dynamic_cast<Image*>(g);
    if (!img) return;
    // Remembered before the first swap, since setSprite below replaces what the image shows and
    // there would be no way back.
    if (!haveNormalSprite_) {
      normalSprite_ = img->_sprite;
      haveNormalSprite_ = true;
    }
    Sprite* s = normalSprite_.get();
    if (disabled && _disabledSprite) s = _disabledSprite.get();
    else if (pressed_ && _pressedSprite) s = _pressedSprite.get();
    img->setSprite(s);
  }
}

// ---------------- Slider ----------------

void Slider::setValue(float v) {
  // Clamped before the comparison, so 1.7 on a slider already at 1 counts as no change and sends
  // no event.
  const float c = Clamp01(v);
  if (c == _value) return;
  _value = c;
  Apply();
  onValueChanged.Invoke(_value);
}

void Slider::SetValueWithoutNotify(float v) {
  _value = Clamp01(v);
  Apply();
}

void Slider::Apply() {
  _value = Clamp01(_value);
  if (UIRect* f = _fillRect.get()) {
    f->_anchorMin.x = 0;
    f->_anchorMax.x = _value;
  }
  if (UIRect* h = _handleRect.get()) h->_anchorMin.x = h->_anchorMax.x = _value;
}

void Slider::DragTo(const Vec2& p) {
  auto* r = GetComponent<UIRect>();
  if (!r) return;
  const auto c = r->ScreenCorners();
  const Vec2 axis = c[1] - c[0];
  const float len2 = glm::dot(axis, axis);
  if (len2 <= 0) return;
  // Projects the point onto the lower edge, which also works for a tilted slider. With corners at
  // (100, 50) and (300, 50), the point (150, 80) gives 10000 / 40000 = 0.25; beyond the ends
  // setValue clamps.
  setValue(glm::dot(p - c[0], axis) / len2);
}

// ---------------- layout ----------------

std::vector<UIRect*> LayoutGroup::Children() const {
  std::vector<UIRect*> out;
  for (Transform* c : transform()->children())
    if (c->sceneObject()->activeSelf())
      if (auto* r = c->sceneObject()->GetComponent<UIRect>()) out.push_back(r);
  return out;
}

// Solves BoxIn backwards so that the child's box starts at `min`, given in canvas units. Both
// anchors go to the parent's lower left corner, which makes _size the full size. A parent at (10,
// 10), min (30, 20), size (40, 20) and pivot 0.5 give _position (40, 20).
void LayoutGroup::Place(UIRect& child, const Vec2& min, const Vec2& size) {
  auto* parent = child.parentRect();
  const UIBox pb = parent ? parent->canvasBox() : UIBox{};
  child._anchorMin = child._anchorMax = Vec2(0, 0);
  child._size = size;
  child._position = (min - pb.min) + size * child._pivot;
}

namespace {
// y points up, so the bottom padding moves the corner, while the top padding only shortens the
// height.
UIBox Inner(const UIBox& b, const Vec4& pad) {
  // padding: left, right, top, bottom
  return UIBox{{b.min.x + pad.x, b.min.y + pad.w}, {b.size.x - pad.x - pad.y, b.size.y - pad.z - pad.w}};
}
}  // namespace

void HorizontalLayoutGroup::Apply() {
  auto* self = GetComponent<UIRect>();
  if (!self) return;
  const UIBox in = Inner(self->canvasBox(), _padding);
  auto kids = Children();
  float total = 0;
  for (auto* k : kids) total += k->_size.x;
  if (!kids.empty()) total += _spacing * static_cast<float>(kids.size() - 1);
  const Vec2 f = AlignFactor(_childAlignment);
  // f.x shares out the free room: three children of 50 with spacing 10 take 170, and centred in
  // 200 they start 15 in.
  float x = in.min.x + (in.size.x - total) * f.x;
  for (auto* k : kids) {
    const float h = _controlChildHeight ? in.size.y : k->_size.y;
    const float y = in.min.y + (in.size.y - h) * f.y;
    Place(*k, {x, y}, {k->_size.x, h});
    x += k->_size.x + _spacing;
  }
}

void VerticalLayoutGroup::Apply() {
  auto* self = GetComponent<UIRect>();
  if (!self) return;
  const UIBox in = Inner(self->canvasBox(), _padding);
  auto kids = Children();
  float total = 0;
  for (auto* k : kids) total += k->_size.y;
  if (!kids.empty()) total += _spacing * static_cast<float>(kids.size() - 1);
  const Vec2 f = AlignFactor(_childAlignment);
  // From the top down.
  float top = in.max().y - (in.size.y - total) * (1 - f.y);
  for (auto* k : kids) {
    const float w = _controlChildWidth ? in.size.x : k->_size.x;
    const float x = in.min.x + (in.size.x - w) * f.x;
    Place(*k, {x, top - k->_size.y}, {w, k->_size.y});
    top -= k->_size.y + _spacing;
  }
}

void GridLayoutGroup::Apply() {
  auto* self = GetComponent<UIRect>();
  if (!self) return;
  const UIBox in = Inner(self->canvasBox(), _padding);
  auto kids = Children();
  if (kids.empty()) return;
  int cols = _columns;
  if (cols <= 0) {
    const float step = _cellSize.x + _spacing.x;
    // n cells need only n - 1 gaps, so one gap is added to the width first: 320 wide with cells of
    // 100 and gaps of 10 gives 330 / 110 = 3. The small addend keeps an exact fit from rounding
    // down to one column less.
    cols = step > 0 ? static_cast<int>(std::floor((in.size.x + _spacing.x) / step + 1e-4f)) : 1;
    if (cols < 1) cols = 1;
  }
  const int n = static_cast<int>(kids.size());
  const int usedCols = std::min(cols, n);
  // Rounds up: 7 children in 3 columns need 3 rows.
  const int rows = (n + cols - 1) / cols;
  const Vec2 total{usedCols * _cellSize.x + (usedCols - 1) * _spacing.x, rows * _cellSize.y + (rows - 1) * _spacing.y};
  const Vec2 f = AlignFactor(_childAlignment);
  const float left = in.min.x + (in.size.x - total.x) * f.x;
  const float top = in.max().y - (in.size.y - total.y) * (1 - f.y);
  for (int i = 0; i < n; ++i) {
    const int r = i / cols, c = i % cols;
    // Row r has r + 1 cells and r gaps between `top` and its lower edge: with top 300, cell 100
    // and gap 10, row 1 starts at 90.
    const Vec2 min{left + c * (_cellSize.x + _spacing.x), top - (r + 1) * _cellSize.y - r * _spacing.y};
    Place(*kids[static_cast<size_t>(i)], min, _cellSize);
  }
}

// Parents are laid out before their children, because a child group reads its own box, which the
// parent may just have changed.
void UILayout::Rebuild(UIRect& root) {
  Walk(root.sceneObject(), [](SceneObject* o) {
    for (auto* g : o->GetComponents<LayoutGroup>())
      if (g->enabled()) g->Apply();
  });
}

// ---------------- raycasting ----------------

const std::vector<GraphicRaycaster*>& GraphicRaycaster::all() { return g_raycasters; }

void GraphicRaycaster::OnEnable() {
  Insert(g_raycasters, this);
  if (!UIRaycaster::current()) UIRaycaster::setCurrent(this);
}

void GraphicRaycaster::OnDisable() {
  Erase(g_raycasters, this);
  if (UIRaycaster::current() == this) UIRaycaster::setCurrent(g_raycasters.empty() ? nullptr : g_raycasters.front());
}

namespace {
void CollectHits(Canvas& canvas, const Vec2& p, std::vector<UIRaycastResult>& out) {
  int index = 0;
  // Sorting order outweighs position in the tree: the fifth graphic on a canvas of order 2 gets
  // depth 2000005.
  const int base = canvas.sortingOrder() * 1000000;
  // Runs every frame under the pointer: no list made per object, and the walk up to the groups
  // only for an element the point is in.
  Walk(canvas.sceneObject(), [&](SceneObject* o) {
    UIRect* r = nullptr;
    bool rectLooked = false;
    for (auto& c : o->components()) {
      auto* g = ComponentAs<Graphic>(c.get());
      if (!g || c->lifecycle().destroyed) continue;
      // Counted before the tests below, so a disabled graphic still uses up a number and those
      // after it keep their depth.
      ++index;
      if (!g->isActiveAndEnabled() || !g->raycastTarget()) continue;
      if (!rectLooked) {
        r = o->GetComponent<UIRect>();
        rectLooked = true;
      }
      if (r && r->ContainsScreenPoint(p) && CanvasGroup::EffectiveBlocksRaycasts(*g)) out.push_back({o, base + index});
    }
  });
}
void SortHits(std::vector<UIRaycastResult>& out) {
  std::stable_sort(out.begin(), out.end(), [](const UIRaycastResult& a, const UIRaycastResult& b) { return a.depth > b.depth; });
}
}  // namespace

void GraphicRaycaster::Raycast(const Vec2& p, std::vector<UIRaycastResult>& out) {
  if (!isActiveAndEnabled()) return;
  Canvas* c = GetComponent<Canvas>();
  if (!c || !c->isActiveAndEnabled()) return;
  const size_t first = out.size();
  std::vector<UIRaycastResult> mine;
  CollectHits(*c, p, mine);
  SortHits(mine);
  out.insert(out.begin() + static_cast<std::ptrdiff_t>(first), mine.begin(), mine.end());
}

void GraphicRaycaster::RaycastAll(const Vec2& p, std::vector<UIRaycastResult>& out) {
  std::vector<UIRaycastResult> all;
  for (GraphicRaycaster* r : g_raycasters) r->Raycast(p, all);
  SortHits(all);
  out.insert(out.end(), all.begin(), all.end());
}

// Numbers graphics in the same parent-first order as CollectHits, under the nearest canvas. The
// result is -1 when there is no canvas above or the walk does not reach the graphic, as under an
// inactive object.
int UIDrawDepth(const Graphic& g) {
  for (Transform* t = g.transform(); t; t = t->parent())
    if (auto* c = t->sceneObject()->GetComponent<Canvas>()) {
      int index = 0, found = -1;
      Walk(c->sceneObject(), [&](SceneObject* o) {
        for (auto* x : o->GetComponents<Graphic>()) {
          ++index;
          if (x == &g) found = index;
        }
      });
      return found < 0 ? -1 : c->sortingOrder() * 1000000 + found;
    }
  return -1;
}

// ---------------- event system ----------------

EventSystem* EventSystem::current() { return g_eventSystem.get(); }
void EventSystem::OnEnable() { g_eventSystem = Ref<EventSystem>(this); }
void EventSystem::OnDisable() {
  if (g_eventSystem.raw() == this) g_eventSystem.reset();
  pressed_.reset();
  pressedTarget_ = nullptr;
  hover_.reset();
  hoverTarget_ = nullptr;
}

bool EventSystem::IsPointerOverUI(const Vec2& p) {
  std::vector<UIRaycastResult> hits;
  GraphicRaycaster::RaycastAll(p, hits);
  return !hits.empty();
}

SceneObject* EventSystem::pressedObject() const { return pressed_.get(); }

UIPointerTarget* EventSystem::TargetAt(const Vec2& p, SceneObject** object) const {
  *object = nullptr;
  std::vector<UIRaycastResult> hits;
  GraphicRaycaster::RaycastAll(p, hits);
  if (hits.empty()) return nullptr;
  // The top-most graphic takes the pointer; a handler on it or above it gets the event.
  for (Transform* t = hits.front().object->transform(); t; t = t->parent()) {
    for (auto& c : t->sceneObject()->components())
      if (auto* h = dynamic_cast<UIPointerTarget*>(c.get()); h && c->enabled()) {
        *object = t->sceneObject();
        return h;
      }
    // The canvas object itself may still handle the event, but nothing above it may, and hits
    // below the top-most are not tried.
    if (t->sceneObject()->GetComponent<Canvas>()) break;
  }
  return nullptr;
}

void EventSystem::Update() {
  const Vec2 p = Input::pointerPosition();
  // Targets are found again from their objects, so a destroyed one is never called.
  auto alive = [](const Ref<SceneObject>& o, UIPointerTarget* t) -> UIPointerTarget* {
    if (!o) return nullptr;
    // Compares pointers only: the stored target is not called until a component of the living
    // object is found to be it.
    for (auto& c : o->components())
      if (dynamic_cast<UIPointerTarget*>(c.get()) == t) return t;
    return nullptr;
  };
  SceneObject* over = nullptr;
  UIPointerTarget* target = TargetAt(p, &over);
  if (UIPointerTarget* h = alive(hover_, hoverTarget_); h != target) {
    if (h) h->OnUIPointerExit();
    if (target) target->OnUIPointerEnter();
  }
  hover_ = Ref<SceneObject>(over);
  hoverTarget_ = target;

  if (Input::GetPointerDown()) {
    // A press on empty space, or on a target that refuses it, must leave nothing to drag or
    // release.
    pressed_.reset();
    pressedTarget_ = nullptr;
    if (target && target->AcceptsPointer()) {
      pressed_ = Ref<SceneObject>(over);
      pressedTarget_ = target;
      target->OnUIPointerDown(p);
    }
  } else if (Input::GetPointer()) {
    if (UIPointerTarget* t = alive(pressed_, pressedTarget_); t && t->AcceptsPointer()) t->OnUIPointerDrag(p);
  }
  // Not an else of the press above, so a press and release within one frame still click. The
  // second half ends a press whose release was not reported.
  if (Input::GetPointerUp() || (!Input::GetPointer() && pressed_)) {
    if (UIPointerTarget* t = alive(pressed_, pressedTarget_)) {
      t->OnUIPointerUp(p);
      // A click needs the release to be over the same target; OnUIPointerUp is sent wherever the
      // pointer is.
      if (target == t && t->AcceptsPointer()) t->OnUIPointerClick(p);
    }
    pressed_.reset();
    pressedTarget_ = nullptr;
  }
}

}  // namespace platform
