#pragma once
#include <string>

#include "platform/core/math.h"

namespace platform::gui {

// Screen rectangle in pixels, origin at the top-left corner.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

enum class TextAnchor { UpperLeft, UpperCenter, MiddleLeft, MiddleCenter, UpperRight };

struct GUIStyle {
  int fontSize = 0;  // 0: the backend's default size
  TextAnchor alignment = TextAnchor::UpperLeft;
  Color textColor = Color::white();
  // An outline around the text in this colour; none while fully clear.
  Color outlineColor = Color::clear();
};

// The styles the drawing calls use when given none.
struct GUISkin {
  GUIStyle label{0, TextAnchor::UpperLeft, Color::white()};
  GUIStyle box{0, TextAnchor::UpperCenter, Color::white()};
  GUIStyle button{0, TextAnchor::MiddleCenter, Color::white()};
};

// Where immediate-mode drawing goes: the window (Dear ImGui), a recording for tests, or nowhere.
class GuiBackend {
 public:
  virtual ~GuiBackend() = default;
  virtual void Box(const Rect& rect, const std::string& caption, const GUIStyle& style) = 0;
  // True when the player pressed the button in this pass.
  virtual bool Button(const Rect& rect, const std::string& caption, const GUIStyle& style) = 0;
  virtual void Label(const Rect& rect, const std::string& text, const GUIStyle& style) = 0;
  virtual int screenWidth() const = 0;
  virtual int screenHeight() const = 0;
};

// Draws nothing and is never pressed; headless runs use it.
class NullBackend : public GuiBackend {
 public:
  NullBackend(int width = 540, int height = 960) : width_(width), height_(height) {}
  void Box(const Rect&, const std::string&, const GUIStyle&) override {}
  bool Button(const Rect&, const std::string&, const GUIStyle&) override { return false; }
  void Label(const Rect&, const std::string&, const GUIStyle&) override {}
  int screenWidth() const override { return width_; }
  int screenHeight() const override { return height_; }
  void setScreenSize(int width, int height) {
    width_ = width;
    height_ = height;
  }

 private:
  int width_, height_;
};

// The immediate-mode GUI that components call from OnGUI.
class GUI {
 public:
  static GUISkin& skin();
  static void Box(const Rect& rect, const std::string& caption);
  static bool Button(const Rect& rect, const std::string& caption);
  static void Label(const Rect& rect, const std::string& text);
  static void Label(const Rect& rect, const std::string& text, const GUIStyle& style);
  static int screenWidth();
  static int screenHeight();

  // The backend in use; a NullBackend of 540 x 960 until one is set. Not owned.
  static GuiBackend& backend();
  static void setBackend(GuiBackend* backend);
  // Back to the null backend and the default skin.
  static void Reset();
};

}  // namespace platform::gui
