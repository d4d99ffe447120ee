#pragma once
#include <memory>

#include "game/core/game_event.h"
#include "game/input/input_info.h"
#include "platform/core/object.h"
#include "platform/ui/raycaster.h"

namespace platform {
class SceneObject;
class UIPointerTarget;
}  // namespace platform

namespace engine::input {

// Turns the primary pointer into click, begin-drag, drag and end-drag events for the
// objects that subscribed. The lists outlive scenes; each scene's InputSystem cleans them.
class InputEvents {
 public:
  static inline events::GameEvent<IClick> _click;
  static inline events::GameEvent<IBeginDrag> _beginDrag;
  static inline events::GameEvent<IDrag> _drag;
  static inline events::GameEvent<IEndDrag> _endDrag;

  // Whether a press over a UI element starts a gesture.
  static inline bool s_PassThroughUI = true;
  // Pixels the pointer must move between two drag events.
  static inline float s_SmoothDrag = 0;
  static inline InputInfo s_DragingData{};
  // A registered press not yet released.
  static inline bool s_IsClickedDown = false;
  static inline bool s_IsInited = false;

  // The raycaster that keeps releases over UI elements from clicking the scene; null when
  // none was given or it has been destroyed.
  static platform::UIRaycaster* s_GraphicRaycaster();

  // A click was delivered in this frame.
  static bool isClicked() { return s_isClicked; }
  static bool isDragging() { return s_isDragging; }

  static void Initialize(platform::UIRaycaster* graphicRaycaster, bool passThroughUI, float smoothDrag);

  static void SubscribeClick(IClick* click) { _click.Subscribe(click); }
  static void UnsubscribeClick(IClick* click) { _click.Unsubscribe(click); }
  static void SubscribeBegineDrag(IBeginDrag* beginDrag) { _beginDrag.Subscribe(beginDrag); }
  static void UnsubscribeBegineDrag(IBeginDrag* beginDrag) { _beginDrag.Unsubscribe(beginDrag); }
  static void SubscribeDrag(IDrag* drag) { _drag.Subscribe(drag); }
  static void UnsubscribeDrag(IDrag* drag) { _drag.Unsubscribe(drag); }
  static void SubscribeEndDrag(IEndDrag* endDrag) { _endDrag.Subscribe(endDrag); }
  static void UnsubscribeEndDrag(IEndDrag* endDrag) { _endDrag.Unsubscribe(endDrag); }

  static void InvokeClick(InputInfo data);
  static void InvokeBeginDrag(InputInfo data);
  static void InvokeDrag(InputInfo data);
  static void InvokeEndDrag(InputInfo data);

  // The per-frame recogniser.
  static void Update();

  // Hands the pointer to the UI element under it (buttons, sliders: the UI's pointer
  // handlers, found through the raycaster given to Initialize): down on the press, up at the
  // release, and a click when the release is over the element pressed and the pointer never
  // went further than s_SmoothDrag from the press. A press that goes further is a drag: the
  // element is let go at once (it gets its up then, and drag calls while the pointer is held)
  // and gets no click. Enter and exit follow the pointer. Runs whatever the input switch says,
  // since the menu is tapped before a level starts and the win panel after it ends.
  static void UpdateUI();
  // The object of the UI element pressed and not yet let go, or null.
  static platform::SceneObject* uiPressed();
  // Whether a UI element of the raycaster lies under the screen point.
  static bool IsOverUI(const platform::Vec2& screenPoint);

  // Back to the start-of-process state, lists emptied (tests).
  static void Reset();

 private:
  static void OnMouseDown();
  static void OnMouse();
  static void OnMouseUp();

  static inline bool s_isClicked = false;
  static inline bool s_isDragging = false;
  static inline platform::UIRaycaster* s_raycaster = nullptr;
  static inline std::shared_ptr<platform::detail::Life> s_raycasterLife;

  static platform::UIPointerTarget* UITargetAt(const platform::Vec3& p, platform::SceneObject** object);
  static platform::UIPointerTarget* Live(const platform::Ref<platform::SceneObject>& o, platform::UIPointerTarget* t);
  static void ForgetUI();
  static inline platform::Ref<platform::SceneObject> s_uiPressed;
  static inline platform::UIPointerTarget* s_uiPressedTarget = nullptr;
  static inline platform::Ref<platform::SceneObject> s_uiHover;
  static inline platform::UIPointerTarget* s_uiHoverTarget = nullptr;
  // Where the canvas was last looked at for the pointer, if it was since ForgetUI.
  static inline platform::Vec3 s_uiLookedAt{0};
  static inline bool s_uiLooked = false;
  static inline platform::Vec3 s_uiPressPoint{0, 0, 0};
  static inline bool s_uiDragging = false;
};

}  // namespace engine::input
