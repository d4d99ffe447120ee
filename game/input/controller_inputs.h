#pragma once
#include <cstdint>
#include <memory>

#include "platform/core/object.h"
#include "platform/ui/raycaster.h"

namespace engine::input {

// The primary pointer button in the current frame.
enum class MouseStatue : int32_t { Non = -1, Idle = 0, Down = 1, Up = 2 };

// The global input switch and the primary-pointer queries that honour it.
class ControllerInputs {
 public:
  // The switch every pointer query obeys; off until something sets it.
  static inline bool s_EnableInputs = false;

  static void Initialize(platform::UIRaycaster* defaultGraphicRaycaster, bool enableInputs);
  // The default UI raycaster, or null when none was given or it has been destroyed.
  static platform::UIRaycaster* s_GraphicRaycaster();

  static MouseStatue GetMouseState();
  // True on every frame from press to release, both included.
  static bool OnMouse();
  static bool OnMouse(MouseStatue mouseType);
  // Presses over a UI element are kept out unless passThroughUI.
  static bool OnMouse(bool passThroughUI, platform::UIRaycaster* graphicRaycaster = nullptr);
  // The UI test applies to Down alone.
  static bool OnMouse(MouseStatue mouseType, bool passThroughUI, platform::UIRaycaster* graphicRaycaster = nullptr);
  static bool IsRaycastedUI(platform::UIRaycaster* graphicRaycaster = nullptr);

  // Back to the start-of-process state (tests).
  static void Reset();

 private:
  // The given raycaster, else the default; argument-null when neither is there.
  static platform::UIRaycaster& Resolve(platform::UIRaycaster* graphicRaycaster);
  static bool Held();
  static platform::UIRaycaster* s_raycaster;
  static std::shared_ptr<platform::detail::Life> s_raycasterLife;
};

}  // namespace engine::input
