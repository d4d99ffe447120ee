#pragma once
#include <functional>
#include <memory>
#include <string>

struct SDL_Window;
union SDL_Event;
struct _SDL_GameController;

namespace platform {

struct WindowOptions {
  int width = 540;
  int height = 960;
  std::string title;
  // Never shown: frames are drawn off-screen (screenshots, visual tests). Without a display
  // a hidden window uses SDL's offscreen driver, so it also works with no X server.
  bool hidden = false;
  bool vsync = true;
};

// The desktop window with its OpenGL 3.3 core context. It owns the SDL window and feeds
// SDL's events into platform::Input (mouse or first touch as the pointer, keys, the first
// gamepad's left stick) and the screen size into platform::Screen. F11 toggles fullscreen.
class Window {
 public:
  ~Window();
  // Null with `error` set when no display can be had.
  static std::unique_ptr<Window> Open(int width, int height, const std::string& title, std::string& error);
  static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
  // True when a display looks reachable (X11, Wayland or an SDL driver chosen by hand).
  static bool DisplayAvailable();
  // Starts an input frame and handles pending events; false once the user closed the window.
  bool PumpEvents();
  // Shows the drawn frame.
  void Present();
  // Applies the cursor and screen-sleep settings when they changed.
  void ApplySettings();
  void ToggleFullscreen();
  bool fullscreen() const { return fullscreen_; }

  // Drawable size in pixels.
  int width() const { return width_; }
  int height() const { return height_; }
  SDL_Window* handle() const { return window_; }
  void* glContext() const { return context_; }
  bool hasGL() const { return context_ != nullptr; }

  // Sees every event first (the immediate-mode GUI); true keeps it from the game's input.
  std::function<bool(const SDL_Event&)> eventHook;

 private:
  void HandleEvent(const SDL_Event& e, bool& open);
  void UpdateSize();
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  _SDL_GameController* pad_ = nullptr;
  int width_ = 0, height_ = 0;
  bool fullscreen_ = false;
  int64_t touchId_ = -1;
  uint64_t cursorVersion_ = ~0ull;
  void* cursor_ = nullptr;
  int sleep_ = 12345;
};

}  // namespace platform
