#include "platform/ui/register.h"

#include "platform/input/joystick.h"
#include "platform/render/draw_list.h"
#include "platform/render/register.h"
#include "platform/gui/font.h"
#include "platform/ui/geometry.h"
#include "platform/ui/ui.h"

namespace platform {

void RegisterUITypes() {
  RegisterRenderTypes();
  auto& r = TypeRegistry::get();
  r.Component<UIRect>("UIRect");
  r.Component<Canvas>("Canvas");
  r.Component<CanvasGroup>("CanvasGroup");
  r.Component<Image>("Image");
  r.Component<Text>("Text");
  r.Component<Button>("Button");
  r.Component<Slider>("Slider");
  r.Component<HorizontalLayoutGroup>("HorizontalLayoutGroup");
  r.Component<VerticalLayoutGroup>("VerticalLayoutGroup");
  r.Component<GridLayoutGroup>("GridLayoutGroup");
  r.Component<GraphicRaycaster>("GraphicRaycaster");
  r.Component<EventSystem>("EventSystem");
  // A press on a button is not also the start of a joystick drag.
  Joystick::SetPressFilter([](const Vec2& p) { return EventSystem::IsPointerOverUI(p); });
  // Canvases and the joystick go over the world, text sampling the font's atlas.
  SetDrawListProvider("ui", draw_order::kUI, [](World&, const Camera* camera, DrawList& out) {
    const Font& f = Font::get();
    out.font = {f.atlasPixels(), f.atlasWidth(), f.atlasHeight()};
    BuildUIGeometry(camera, out.ui);
  });
}

}  // namespace platform
