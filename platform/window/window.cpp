/*
 * Opens an SDL window with an OpenGL 3.3 core context and connects it to the engine's input,
 * screen size, focus and cursor state. Open builds the window and hands it to the caller, who then
 * alternates PumpEvents and Present. PumpEvents passes each SDL event through HandleEvent, which
 * turns it into Input, Screen or Application calls, then reads the gamepad stick and lets
 * ApplySettings carry cursor and sleep requests back to SDL. Pointer positions reach Input in
 * drawable pixels with y up, so width_ and height_ must follow the real drawable size.
 */
#include "platform/window/window.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/core/screen.h"

namespace platform {

namespace {
// Lower-cases SDL's own key name, so the Return key reaches Input as "return".
std::string KeyName(SDL_Keycode k) {
  std::string n = SDL_GetKeyName(k);
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return n;
}
}  // namespace

// Also runs when Open fails partway, hence the null checks. The subsystems go last because the
// handles above belong to them.
Window::~Window() {
  if (cursor_) SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor_));
  if (pad_) SDL_GameControllerClose(pad_);
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
}

// Only tests that a variable exists, so one set to an empty string still counts.
bool Window::DisplayAvailable() {
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER");
}

std::unique_ptr<Window> Window::Open(int width, int height, const std::string& title, std::string& error) {
  WindowOptions o;
  o.width = width;
  o.height = height;
  o.title = title;
  return Open(o, error);
}

std::unique_ptr<Window> Window::Open(const WindowOptions& o, std::string& error) {
  if (!DisplayAvailable()) {
    if (!o.hidden) {
      error = "no display found";
      return nullptr;
    }
    // The hint has to be set before the video subsystem starts, since that is when SDL picks its
    // driver.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  // SDL reads these attributes while creating the window and context, so they must come first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // From here on, an early return destroys w, which releases whatever was already created.
  auto w = std::unique_ptr<Window>(new Window());
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
  w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!w->window_) {
    error = SDL_GetError();
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    error = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  // Adaptive vsync first, plain vsync next; a hidden window never waits.
  if (o.vsync && !o.hidden && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  if (!o.vsync || o.hidden) SDL_GL_SetSwapInterval(0);
  for (int i = 0; i < SDL_NumJoysticks() && !w->pad_; ++i)
    if (SDL_IsGameController(i)) w->pad_ = SDL_GameControllerOpen(i);
  // Hidden windows draw at the asked size even where the driver reports another.
  if (o.hidden) {
    w->width_ = o.width;
    w->height_ = o.height;
    Screen::SetSize(o.width, o.height);
  } else {
    w->UpdateSize();
  }
  w->ApplySettings();
  return w;
}

void Window::UpdateSize() {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  // Falls back to the window size when no drawable size is reported. The floor of 1 below keeps
  // later divisions by the height or width valid.
  if (w <= 0 || h <= 0) SDL_GetWindowSize(window_, &w, &h);
  width_ = std::max(1, w);
  height_ = std::max(1, h);
  Screen::SetSize(width_, height_);
}

void Window::ToggleFullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  UpdateSize();
}

void Window::HandleEvent(const SDL_Event& e, bool& open) {
  if (e.type == SDL_QUIT) open = false;
  if (e.type == SDL_WINDOWEVENT &&
      (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED))
    UpdateSize();
  if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Application::setFocused(false);
  if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Application::setFocused(true);
  if (e.type == SDL_CONTROLLERDEVICEADDED && !pad_) pad_ = SDL_GameControllerOpen(e.cdevice.which);
  // A hook that returns true keeps the event from Input. Quit, resize, focus and controller events
  // have already been handled by then.
  if (eventHook && eventHook(e)) return;
  // Screen y runs up from the bottom; SDL's runs down.
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  // Mouse events come in window units, which differ from pixels on high-DPI screens. With an
  // 800x600 window and a 1600x1200 drawable, both scales are 2 and the mouse at (100, 50) becomes
  // (200, 1100).
  const float sx = static_cast<float>(width_) / static_cast<float>(std::max(1, ww));
  const float sy = static_cast<float>(height_) / static_cast<float>(std::max(1, wh));
  auto toScreen = [&](float x, float y) { return Vec2(x * sx, static_cast<float>(height_) - y * sy); };
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // SDL can also report touches as mouse events; these are dropped because the finger cases
      // below handle them.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      Input::SetPointer(e.type == SDL_MOUSEBUTTONDOWN, toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      Input::SetPointer(Input::GetPointer(), toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // The first finger down is the pointer until it lifts.
      const int64_t id = static_cast<int64_t>(e.tfinger.fingerId);
      if (e.type == SDL_FINGERDOWN && touchId_ < 0) touchId_ = id;
      if (id != touchId_) break;
      // Finger positions are fractions of the window, so y = 0.25 at height 800 gives 600.
      const Vec2 p{e.tfinger.x * static_cast<float>(width_), (1 - e.tfinger.y) * static_cast<float>(height_)};
      Input::SetPointer(e.type != SDL_FINGERUP, p);
      if (e.type == SDL_FINGERUP) touchId_ = -1;
      break;
    }
    case SDL_KEYDOWN:
      if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) ToggleFullscreen();
      Input::SetKey(KeyName(e.key.keysym.sym), true);
      break;
    case SDL_KEYUP: Input::SetKey(KeyName(e.key.keysym.sym), false); break;
    default: break;
  }
}

bool Window::PumpEvents() {
  Input::BeginFrame();
  SDL_Event e;
  bool open = true;
  while (SDL_PollEvent(&e)) HandleEvent(e, open);
  if (pad_) {
    // SDL axes run from -32768 to 32767, so one extreme lands just past 1 in size. Stick y is
    // negated because SDL counts down as positive.
    auto axis = [&](SDL_GameControllerAxis a) { return static_cast<float>(SDL_GameControllerGetAxis(pad_, a)) / 32767.f; };
    Input::SetGamepadStick({axis(SDL_CONTROLLER_AXIS_LEFTX), -axis(SDL_CONTROLLER_AXIS_LEFTY)});
  }
  ApplySettings();
  return open;
}

void Window::ApplySettings() {
  if (Input::cursorVersion() != cursorVersion_) {
    cursorVersion_ = Input::cursorVersion();
    SDL_ShowCursor(Input::cursorVisible() ? SDL_ENABLE : SDL_DISABLE);
    const auto& img = Input::cursorImage();
    SDL_Cursor* next = nullptr;
    if (img.width > 0 && img.height > 0) {
      // The surface borrows the image's pixels, 4 bytes each, and is freed once the cursor has
      // been made from it.
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(img.rgba.data()), img.width, img.height,
                                                          32, img.width * 4, SDL_PIXELFORMAT_RGBA32);
      if (s) {
        next = SDL_CreateColorCursor(s, img.hotX, img.hotY);
        SDL_FreeSurface(s);
      }
    }
    // The new cursor is set before the old one is freed, so the active cursor is never a freed
    // one. Without an image, cursor_ becomes null and SDL's default cursor stays SDL's to free.
    SDL_SetCursor(next ? next : SDL_GetDefaultCursor());
    if (cursor_) SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor_));
    cursor_ = next;
  }
  if (Time::sleepTimeout() != sleep_) {
    sleep_ = Time::sleepTimeout();
    if (sleep_ == Time::NeverSleep)
      SDL_DisableScreenSaver();
    else
      SDL_EnableScreenSaver();
  }
}

void Window::Present() { SDL_GL_SwapWindow(window_); }

}  // namespace platform
