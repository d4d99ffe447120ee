#pragma once

namespace game::ui {
// Registers the screens' components (canvas and panels, level strip, stars, coin labels,
// store screens, settings window, button helpers, desktop pause) and the look products;
// safe to call more than once.
void RegisterScreenTypes();
}  // namespace game::ui
