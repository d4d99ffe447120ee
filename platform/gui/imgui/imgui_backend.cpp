/*
 * Implements the GUI backend on Dear ImGui, drawing controls as shapes and text on the foreground
 * draw list instead of as ImGui widgets. ProcessEvent keeps its own copy of the pointer state,
 * NewFrame passes it to ImGui, and Button tests it against the rectangle. Controls draw only
 * between NewFrame and EndFrame; RenderDrawData later sends the finished lists to OpenGL.
 */
#include "platform/gui/imgui/imgui_backend.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <filesystem>

namespace platform::gui {

namespace {
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kDefaultFontSize = 18.f;
// Atlas size: text drawn larger is scaled from it, so keep it near the sizes the GUI uses.
constexpr float kAtlasFontSize = 48.f;

unsigned ToImColor(const Color& c) {
  // Adding 0.5 rounds to the nearest byte: 0.5 becomes 128, not 127.
  auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
  return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}
}  // namespace

// Shutdown deletes OpenGL objects, so the GL context must outlive this object.
ImGuiBackend::~ImGuiBackend() { Shutdown(); }

bool ImGuiBackend::Init(SDL_Window* window, void* glContext, std::string& error) {
  // A repeated Init succeeds without looking at the new window or context; Shutdown must come
  // first to switch them.
  if (initialized_) return true;
  if (!window || !glContext) {
    error = "no window or GL context";
    return false;
  }
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing of the GUI is saved between runs
  if (std::filesystem::exists(kFont)) font_ = io.Fonts->AddFontFromFileTTF(kFont, kAtlasFontSize);
  if (!font_) font_ = io.Fonts->AddFontDefault();
  if (!ImGui_ImplSDL2_InitForOpenGL(window, glContext)) {
    error = "the SDL backend of ImGui failed";
    ImGui::DestroyContext();
    return false;
  }
  if (!ImGui_ImplOpenGL3_Init("#version 330")) {
    error = "the OpenGL3 backend of ImGui failed";
    // Each failure undoes the steps already done, in reverse order, so no ImGui context is left
    // behind.
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    return false;
  }
  window_ = window;
  // Set only once everything has succeeded, so after a failed Init the frame calls and Shutdown do
  // nothing.
  initialized_ = true;
  return true;
}

void ImGuiBackend::Shutdown() {
  if (!initialized_) return;
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  initialized_ = false;
  // Clearing this makes later Box, Button and Label calls return early instead of reaching a
  // destroyed context.
  inFrame_ = false;
  font_ = nullptr;
}

bool ImGuiBackend::ProcessEvent(const SDL_Event& event) {
  if (!initialized_) return false;
  // ImGui sees every event first, whatever the pointer tracking below does with it.
  ImGui_ImplSDL2_ProcessEvent(&event);
  switch (event.type) {
    case SDL_MOUSEMOTION:
      haveMouse_ = true;
      mouseX_ = static_cast<float>(event.motion.x);
      mouseY_ = static_cast<float>(event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.button != SDL_BUTTON_LEFT) break;
      haveMouse_ = true;
      mouseX_ = static_cast<float>(event.button.x);
      mouseY_ = static_cast<float>(event.button.y);
      mouseDown_ = event.type == SDL_MOUSEBUTTONDOWN;
      // Remembers the press even if the release arrives before the next frame; NewFrame clears it.
      if (mouseDown_) pressedSinceFrame_ = true;
      break;
    case SDL_WINDOWEVENT:
      // Off the window: back to what SDL reports (no pointer).
      if (event.window.event == SDL_WINDOWEVENT_LEAVE) haveMouse_ = mouseDown_ = false;
      break;
    default: break;
  }
  // Only pointer events are ImGui's to take; keys always reach the game (no ImGui text fields).
  switch (event.type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    // ImGui updates this flag in its own NewFrame, so the answer reflects the latest frame, not
    // this event.
    case SDL_MOUSEWHEEL: return ImGui::GetIO().WantCaptureMouse;
    default: return false;
  }
}

void ImGuiBackend::NewFrame() {
  if (!initialized_ || inFrame_) return;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  // This must sit between the two calls around it: the SDL backend's NewFrame writes its own mouse
  // state, which is overridden here, and ImGui::NewFrame then reads the result. For a tap that
  // begins and ends between frames, the button is down in this frame and up in the next, which is
  // when Button reports the press.
  if (haveMouse_) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(mouseX_, mouseY_);
    // A press and release within one frame still shows as held for that frame.
    io.MouseDown[0] = mouseDown_ || pressedSinceFrame_;
    pressedSinceFrame_ = false;
  }
  ImGui::NewFrame();
  inFrame_ = true;
}

void ImGuiBackend::EndFrame() {
  if (!inFrame_) return;
  // Render only closes the frame and builds the draw data; nothing reaches OpenGL yet.
  ImGui::Render();
  inFrame_ = false;
}

void ImGuiBackend::RenderDrawData() {
  if (!initialized_) return;
  // The draw data is null until a first frame has been ended, so rendering before then draws
  // nothing.
  if (ImDrawData* d = ImGui::GetDrawData()) ImGui_ImplOpenGL3_RenderDrawData(d);
}

void ImGuiBackend::Text(const Rect& r, const std::string& text, const GUIStyle& style, unsigned colour) {
  if (text.empty()) return;
  const float size = style.fontSize > 0 ? static_cast<float>(style.fontSize) : kDefaultFontSize;
  // No wrap width is given, so only newlines in the text break it.
  const ImVec2 extent = font_->CalcTextSizeA(size, FLT_MAX, 0.f, text.c_str());
  // The rectangle only positions the text and does not clip it: text 140 wide centred in a width
  // of 100 starts 20 to the left of r.x.
  ImVec2 pos(r.x, r.y);
  switch (style.alignment) {
    case TextAnchor::UpperLeft: break;
    case TextAnchor::UpperCenter: pos.x = r.x + (r.width - extent.x) * 0.5f; break;
    case TextAnchor::UpperRight: pos.x = r.x + r.width - extent.x; break;
    case TextAnchor::MiddleLeft: pos.y = r.y + (r.height - extent.y) * 0.5f; break;
    case TextAnchor::MiddleCenter:
      pos.x = r.x + (r.width - extent.x) * 0.5f;
      pos.y = r.y + (r.height - extent.y) * 0.5f;
      break;
  }
  auto* dl = ImGui::GetForegroundDrawList();
  // The offset grows with the text: 1 pixel up to size 18, 2 at size 36.
  if (style.outlineColor.a > 0) {
    // Eight copies around the text read as an outline at every size.
    const float d = std::max(1.f, size / 18.f);
    const unsigned outline = ToImColor(style.outlineColor);
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (dx || dy) dl->AddText(font_, size, ImVec2(pos.x + dx * d, pos.y + dy * d), outline, text.c_str());
  }
  // Drawn last so that the text covers the outline copies beneath it.
  dl->AddText(font_, size, pos, colour, text.c_str());
}

void ImGuiBackend::Box(const Rect& r, const std::string& caption, const GUIStyle& style) {
  if (!inFrame_) return;
  auto* dl = ImGui::GetForegroundDrawList();
  dl->AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.width, r.y + r.height), IM_COL32(30, 30, 30, 200), 4.f);
  dl->AddRect(ImVec2(r.x, r.y), ImVec2(r.x + r.width, r.y + r.height), IM_COL32(200, 200, 200, 255), 4.f);
  Text(r, caption, style, IM_COL32(255, 255, 255, 255));
}

bool ImGuiBackend::Button(const Rect& r, const std::string& caption, const GUIStyle& style) {
  if (!inFrame_) return false;
  const ImGuiIO& io = ImGui::GetIO();
  const ImVec2 m = io.MousePos;
  // The right and bottom edges are excluded, so of two buttons that touch, only one is under the
  // pointer: with x 0 and width 100, 99 is inside and 100 is not.
  const bool over = m.x >= r.x && m.x < r.x + r.width && m.y >= r.y && m.y < r.y + r.height;
  // Being held only changes the fill; the press itself is decided by the release below.
  const bool held = over && io.MouseDown[0];
  auto* dl = ImGui::GetForegroundDrawList();
  const ImU32 fill = held ? IM_COL32(90, 90, 90, 255) : over ? IM_COL32(70, 70, 70, 255) : IM_COL32(50, 50, 50, 255);
  dl->AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.width, r.y + r.height), fill, 4.f);
  dl->AddRect(ImVec2(r.x, r.y), ImVec2(r.x + r.width, r.y + r.height), IM_COL32(220, 220, 220, 255), 4.f);
  Text(r, caption, style, IM_COL32(255, 255, 255, 255));
  // A press counts when the button comes up over the control, as players expect.
  return over && ImGui::IsMouseReleased(0);
}

void ImGuiBackend::Label(const Rect& r, const std::string& text, const GUIStyle& style) {
  if (!inFrame_) return;
  Text(r, text, style, ToImColor(style.textColor));
}

int ImGuiBackend::screenWidth() const {
  int w = 0, h = 0;
  // SDL gives the size in window coordinates, the units its mouse events use too. Before a
  // successful Init there is no window and the result is 0.
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return w;
}

int ImGuiBackend::screenHeight() const {
  int w = 0, h = 0;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return h;
}

}  // namespace platform::gui
