#pragma once
#include <memory>
#include <string>

struct SDL_Window;

namespace platform {

// The desktop window. Drawing comes from the renderer; this owns the SDL window and events.
class Window {
 public:
  ~Window();
  // Null with `error` set when no display can be had.
  static std::unique_ptr<Window> Open(int width, int height, const std::string& title, std::string& error);
  // True when a display looks reachable (X11, Wayland or an SDL driver chosen by hand).
  static bool DisplayAvailable();
  // Handles pending events; false once the user closed the window.
  bool PumpEvents();
  void Present();
  int width() const { return width_; }
  int height() const { return height_; }
  SDL_Window* handle() const { return window_; }

 private:
  SDL_Window* window_ = nullptr;
  int width_ = 0, height_ = 0;
};

}  // namespace platform
