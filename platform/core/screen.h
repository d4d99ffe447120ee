#pragma once

namespace platform {

// The size of the picture in pixels. The window layer keeps it current; headless runs
// keep the portrait default so layouts and camera rays work the same way.
class Screen {
 public:
  static int width();
  static int height();
  static void SetSize(int width, int height);
  static constexpr int DefaultWidth = 540;
  static constexpr int DefaultHeight = 960;
};

}  // namespace platform
