#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/draw_list.h"

namespace platform {

class Camera;

// The triangles of every enabled canvas (screen-space ones in pixels, world-space ones in
// world units, facing `camera`), canvases in sorting order; then the joystick's ring and
// knob while it is held, on a list of their own.
void BuildUIGeometry(const Camera* camera, std::vector<UIDrawList>& out);

}  // namespace platform
