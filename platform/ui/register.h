#pragma once

namespace platform {
// Registers the UI components by name (UIRect, Canvas, CanvasGroup, Image, Text, Button,
// Slider, the layout groups, GraphicRaycaster, EventSystem) and the rendering ones, and
// keeps joystick drags from starting on UI elements; safe to call more than once.
void RegisterUITypes();
}  // namespace platform
