#include "platform/ui/register.h"

#include "platform/input/joystick.h"
#include "platform/render/register.h"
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
}

}  // namespace platform
