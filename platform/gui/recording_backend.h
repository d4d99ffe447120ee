#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gui/gui.h"

namespace platform::gui {

// Keeps what the last GUI pass drew and lets a test press a button by its caption.
class RecordingBackend : public GuiBackend {
 public:
  enum class Kind { Box, Button, Label };
  struct DrawCall {
    Kind kind;
    Rect rect;
    std::string caption;
    GUIStyle style;
  };

  RecordingBackend(int width = 1080, int height = 1920) : width_(width), height_(height) {}

  void Box(const Rect& rect, const std::string& caption, const GUIStyle& style) override;
  bool Button(const Rect& rect, const std::string& caption, const GUIStyle& style) override;
  void Label(const Rect& rect, const std::string& text, const GUIStyle& style) override;
  int screenWidth() const override { return width_; }
  int screenHeight() const override { return height_; }
  void setScreenSize(int width, int height) {
    width_ = width;
    height_ = height;
  }

  // The next button drawn with this caption reports a press (once).
  void Press(const std::string& caption) { presses_.push_back(caption); }
  size_t pendingPresses() const { return presses_.size(); }

  // Draw calls of the current frame's GUI pass (empty when this frame drew nothing).
  const std::vector<DrawCall>& calls() const;
  std::vector<DrawCall> Find(Kind kind, const std::string& caption) const;
  void Clear() { calls_.clear(); }

 private:
  void Record(Kind kind, const Rect& rect, const std::string& caption, const GUIStyle& style);
  int width_, height_;
  int64_t frame_ = -1;
  std::vector<DrawCall> calls_;
  std::vector<std::string> presses_;
};

}  // namespace platform::gui
