#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

struct ImFontAtlas;
struct ImFont;

namespace platform {

// One glyph placed in canvas units (y up), with its corners in the font atlas.
struct PlacedGlyph {
  Vec2 min, max;      // lower-left, upper-right
  Vec2 uvMin, uvMax;  // atlas coordinates of the upper-left and lower-right corners
};

// DejaVu Sans (regular and bold) baked into one atlas with Dear ImGui's font builder; it
// needs no GL, so text measures the same in headless runs. Without the font files it falls
// back to ImGui's built-in font and warns once. It lives in the GUI module, the one module that
// includes Dear ImGui; the UI lays its text out with it.
class Font {
 public:
  static Font& get();
  ~Font();

  // Size of the text at `size` canvas units per line; wraps at `wrapWidth` when > 0.
  Vec2 Measure(const std::string& text, float size, bool bold, float wrapWidth = 0) const;
  // Lays the text out in `box` (min, size) with the alignment factors (x: 0 left .. 1 right,
  // y: 0 bottom .. 1 top), wrapping at the box width.
  void Layout(const std::string& text, float size, bool bold, const Vec2& boxMin, const Vec2& boxSize,
              const Vec2& align, std::vector<PlacedGlyph>& out) const;

  // RGBA pixels of the atlas (white, glyph coverage in alpha).
  const uint8_t* atlasPixels() const { return pixels_; }
  int atlasWidth() const { return w_; }
  int atlasHeight() const { return h_; }
  bool usesDejaVu() const { return dejavu_; }

 private:
  Font();
  std::vector<std::string> Lines(const ImFont* f, const std::string& text, float scale, float wrapWidth) const;
  float LineWidth(const ImFont* f, const std::string& line, float scale) const;
  std::unique_ptr<ImFontAtlas> atlas_;
  ImFont* regular_ = nullptr;
  ImFont* bold_ = nullptr;
  uint8_t* pixels_ = nullptr;
  int w_ = 0, h_ = 0;
  bool dejavu_ = false;
};

}  // namespace platform
