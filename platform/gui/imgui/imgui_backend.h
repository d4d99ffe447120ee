#pragma once
#include <string>

#include "platform/gui/gui.h"
#include "platform/runtime/world.h"

struct SDL_Window;
union SDL_Event;
struct ImFont;

namespace platform::gui {

// Draws the immediate-mode GUI into the window with Dear ImGui (SDL input, OpenGL 3 drawing).
// The owner of the window and GL context calls, per frame: ProcessEvent for each SDL event,
// NewFrame before the components' GUI pass, EndFrame after it, and RenderDrawData after the
// scene is drawn and before the buffers are swapped.
class ImGuiBackend : public GuiBackend {
 public:
  ImGuiBackend() = default;
  ~ImGuiBackend() override;
  ImGuiBackend(const ImGuiBackend&) = delete;
  ImGuiBackend& operator=(const ImGuiBackend&) = delete;

  // False with `error` set when ImGui could not be set up on this window.
  bool Init(SDL_Window* window, void* glContext, std::string& error);
  void Shutdown();
  bool initialized() const { return initialized_; }

  // True when ImGui used the event (the game should not see it as a tap).
  bool ProcessEvent(const SDL_Event& event);
  void NewFrame();
  void EndFrame();
  void RenderDrawData();

  void Box(const Rect& rect, const std::string& caption, const GUIStyle& style) override;
  bool Button(const Rect& rect, const std::string& caption, const GUIStyle& style) override;
  void Label(const Rect& rect, const std::string& text, const GUIStyle& style) override;
  int screenWidth() const override;
  int screenHeight() const override;

 private:
  void Text(const Rect& rect, const std::string& text, const GUIStyle& style, unsigned colour);
  SDL_Window* window_ = nullptr;
  ImFont* font_ = nullptr;
  bool initialized_ = false;
  bool inFrame_ = false;
  // The pointer as the window's events told it; SDL's polled state misses short taps
  // and windows without keyboard focus.
  bool haveMouse_ = false, mouseDown_ = false, pressedSinceFrame_ = false;
  float mouseX_ = 0, mouseY_ = 0;
};

// Opens and closes the ImGui frame around the components' GUI pass; drawing the result
// (RenderDrawData) stays with the renderer, after the scene.
class ImGuiPassModule : public WorldModule {
 public:
  explicit ImGuiPassModule(ImGuiBackend& backend) : backend_(backend) {}
  void OnGUIBegin() override { backend_.NewFrame(); }
  void OnGUIEnd() override { backend_.EndFrame(); }

 private:
  ImGuiBackend& backend_;
};

}  // namespace platform::gui
