/*
 * Runs the ImGui backend against a real OpenGL context and feeds it hand-made SDL mouse events.
 * Each pass opens a frame, draws a box, a button and a label, then ends, renders and swaps, and
 * reports whether the button was pressed. Events go in between passes, and the next pass shows
 * their effect, so a click takes two passes: one for the button going down and one for it coming
 * up.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gui/imgui/imgui_backend.h"

using namespace platform::gui;

namespace {

// A GL window without a display, through SDL's offscreen driver.
class ImGuiWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL reads the driver name while it starts video, so it must be set before SDL_Init.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // The context attributes apply to what is created later, so they have to come before the
    // window and the context.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    window = SDL_CreateWindow("gui", 0, 0, 540, 960, SDL_WINDOW_OPENGL);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    gl = SDL_GL_CreateContext(window);
    ASSERT_NE(gl, nullptr) << SDL_GetError();
    std::string error;
    ASSERT_TRUE(backend.Init(window, gl, error)) << error;
  }
  // GoogleTest calls this even when an ASSERT in SetUp failed, so the window or context may be
  // null, and Shutdown may run without a completed Init. The order is the reverse of creation: the
  // backend goes while its context still exists.
  void TearDown() override {
    backend.Shutdown();
    if (gl) SDL_GL_DeleteContext(gl);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
  void Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    // SDL_Event is a union, so just the member that fits the type may be filled. Writing both
    // would overwrite the same bytes.
    if (type == SDL_MOUSEMOTION) {
      e.motion.type = type;
      e.motion.windowID = SDL_GetWindowID(window);
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.type = type;
      e.button.windowID = SDL_GetWindowID(window);
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = x;
      e.button.y = y;
    }
    backend.ProcessEvent(e);
  }
  // One GUI pass drawing a box and the button; true when the button reported a press.
  bool Pass() {
    backend.NewFrame();
    backend.Box({0, 880, 540, 80}, "Banner", GUIStyle{17, TextAnchor::UpperCenter});
    const bool pressed = backend.Button({480, 10, 50, 50}, "X", GUIStyle{17, TextAnchor::MiddleCenter});
    backend.Label({270, 480, 0, 0}, "OnFinished", GUIStyle{17, TextAnchor::MiddleCenter});
    backend.EndFrame();
    backend.RenderDrawData();
    SDL_GL_SwapWindow(window);
    return pressed;
  }
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  ImGuiBackend backend;
};

TEST_F(ImGuiWindow, ReportsTheScreenSizeAndAPressReleasedOverTheButton) {
  EXPECT_EQ(backend.screenWidth(), 540);
  EXPECT_EQ(backend.screenHeight(), 960);
  // ImGui finds what is under the mouse from windows it already knows, so one pass draws the
  // button before the pointer arrives.
  EXPECT_FALSE(Pass());
  // The button spans x 480 to 530 and y 10 to 60, so (500, 30) is inside it.
  Mouse(SDL_MOUSEMOTION, 500, 30);
  Mouse(SDL_MOUSEBUTTONDOWN, 500, 30);
  EXPECT_FALSE(Pass()) << "not yet: the press counts when the button comes up";
  Mouse(SDL_MOUSEBUTTONUP, 500, 30);
  EXPECT_TRUE(Pass());
  EXPECT_FALSE(Pass()) << "once";
  // This click goes down and up at (100, 100), left of the button and below it, and must not
  // count.
  Mouse(SDL_MOUSEMOTION, 100, 100);
  Mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
  Pass();
  Mouse(SDL_MOUSEBUTTONUP, 100, 100);
  EXPECT_FALSE(Pass()) << "released beside the button";
}

TEST_F(ImGuiWindow, DrawingOutsideAFrameDoesNothing) {
  // The button covers the whole window and there has been no NewFrame, so false comes from the
  // missing frame, not from a miss.
  EXPECT_FALSE(backend.Button({0, 0, 540, 960}, "X", {}));
  backend.Box({0, 0, 10, 10}, "b", {});
  backend.EndFrame();
  backend.RenderDrawData();
}

}  // namespace
