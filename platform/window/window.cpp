#include "platform/window/window.h"

#include <SDL.h>

#include <cstdlib>

namespace platform {

Window::~Window() {
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::DisplayAvailable() {
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER");
}

std::unique_ptr<Window> Window::Open(int width, int height, const std::string& title, std::string& error) {
  if (!DisplayAvailable()) {
    error = "no display found";
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  auto w = std::unique_ptr<Window>(new Window());
  w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w->window_) {
    error = SDL_GetError();
    return nullptr;
  }
  w->width_ = width;
  w->height_ = height;
  return w;
}

bool Window::PumpEvents() {
  SDL_Event e;
  bool open = true;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) open = false;
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      width_ = e.window.data1;
      height_ = e.window.data2;
    }
  }
  return open;
}

void Window::Present() {
  // Until a renderer draws, show a plain surface so the window is not garbage.
  if (SDL_Surface* s = SDL_GetWindowSurface(window_)) {
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 120, 190, 235));
    SDL_UpdateWindowSurface(window_);
  }
}

}  // namespace platform
