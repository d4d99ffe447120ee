/*
 * Bakes the fonts into one atlas on first use and turns strings into sizes and placed glyph quads.
 * Measure and Layout share Lines for breaking text and LineWidth for summing advances, so both
 * agree on the lines when given the same size, weight and width. The glyph metrics and atlas
 * pixels stay owned by the atlas for the life of the single Font.
 */
#include "platform/gui/font.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <filesystem>

#include "platform/core/log.h"

namespace platform {

namespace {
// Decodes the next UTF-8 character at `s` (a bad byte counts as one) and finds its glyph.
const ImFontGlyph* NextGlyph(const ImFont* f, const char*& s, const char* end) {
  unsigned int c = 0;
  const int n = ImTextCharFromUtf8(&c, s, end);
  // Stepping at least one byte guarantees that the callers' loops end.
  s += n > 0 ? n : 1;
  return f->FindGlyph(static_cast<ImWchar>(c));
}

constexpr float kBakeSize = 64.f;
constexpr const char* kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}  // namespace

Font& Font::get() {
  static Font f;
  return f;
}

Font::Font() : atlas_(std::make_unique<ImFontAtlas>()) {
  // With an error code, exists reports a failed lookup as false and does not throw.
  std::error_code ec;
  if (std::filesystem::exists(kRegular, ec) && std::filesystem::exists(kBold, ec)) {
    regular_ = atlas_->AddFontFromFileTTF(kRegular, kBakeSize);
    bold_ = atlas_->AddFontFromFileTTF(kBold, kBakeSize);
  }
  if (!regular_ || !bold_) {
    Log::Warning("UI text: DejaVu Sans not found (install fonts-dejavu-core); using the built-in font.");
    // Clearing frees a face that loaded alone, so both pointers must be reassigned afterwards.
    atlas_->Clear();
    ImFontConfig cfg;
    // The fallback is baked at 16 pixels. Text still comes out at the requested size because
    // scales are computed from the font's own FontSize.
    cfg.SizePixels = kBakeSize / 4;
    regular_ = bold_ = atlas_->AddFontDefault(&cfg);
  } else {
    dejavu_ = true;
  }
  int bpp = 0;
  // This call also builds the atlas, so glyphs can be looked up from here on. The pixels belong to
  // the atlas and must not be freed separately.
  atlas_->GetTexDataAsRGBA32(&pixels_, &w_, &h_, &bpp);
}

// Defined here because unique_ptr needs the complete ImFontAtlas type to delete it, and the header
// only declares it.
Font::~Font() = default;

float Font::LineWidth(const ImFont* f, const std::string& line, float scale) const {
  float w = 0;
  const char* s = line.c_str();
  const char* end = s + line.size();
  while (s < end)
    if (const ImFontGlyph* g = NextGlyph(f, s, end)) w += g->AdvanceX * scale;
  return w;
}

// Splits at newlines first, then wraps each paragraph. Empty paragraphs are kept: "a\n\nb" gives
// three lines, and an empty string gives one.
std::vector<std::string> Font::Lines(const ImFont* f, const std::string& text, float scale, float wrapWidth) const {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    const size_t nl = text.find('\n', start);
    const std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (wrapWidth > 0 && !para.empty()) {
      const char* s = para.c_str();
      const char* end = s + para.size();
      while (s < end) {
        const char* cut = f->CalcWordWrapPositionA(scale, s, end, wrapWidth);
        if (cut == s) cut = s + 1;  // one glyph wider than the box still moves on
        // Spaces around a wrap point are dropped from both lines, so they don't shift centred or
        // right-aligned text.
        std::string line(s, cut);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
        s = cut;
        while (s < end && *s == ' ') ++s;
      }
    } else {
      lines.push_back(para);
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

Vec2 Font::Measure(const std::string& text, float size, bool bold, float wrapWidth) const {
  const ImFont* f = bold ? bold_ : regular_;
  // At size 16 a font baked at 64 gets scale 0.25.
  const float scale = size / f->FontSize;
  float w = 0;
  const auto lines = Lines(f, text, scale, wrapWidth);
  for (auto& l : lines) w = std::max(w, LineWidth(f, l, scale));
  return {w, size * static_cast<float>(lines.size())};
}

void Font::Layout(const std::string& text, float size, bool bold, const Vec2& boxMin, const Vec2& boxSize,
                  const Vec2& align, std::vector<PlacedGlyph>& out) const {
  const ImFont* f = bold ? bold_ : regular_;
  const float scale = size / f->FontSize;
  const auto lines = Lines(f, text, scale, boxSize.x);
  // With a box from y 0 to 100 and two lines of size 20, total is 40: align.y 0 puts the top at
  // 40, 0.5 at 70 and 1 at 100.
  const float total = size * static_cast<float>(lines.size());
  // Top of the first line.
  float top = boxMin.y + total + (boxSize.y - total) * align.y;
  const float uScale = 1.f;
  for (auto& line : lines) {
    float x = boxMin.x + (boxSize.x - LineWidth(f, line, scale)) * align.x;
    const char* s = line.c_str();
    const char* end = s + line.size();
    while (s < end) {
      const ImFontGlyph* g = NextGlyph(f, s, end);
      if (!g) continue;
      // Blank glyphs such as spaces produce no quad but still advance x below.
      if (g->Visible) {
        PlacedGlyph p;
        // ImGui measures glyph offsets downwards from the line top while the canvas runs upwards,
        // so Y1, the lower edge, gives the minimum y.
        p.min = {x + g->X0 * scale, top - g->Y1 * scale};
        p.max = {x + g->X1 * scale, top - g->Y0 * scale};
        p.uvMin = {g->U0 * uScale, g->V0};
        p.uvMax = {g->U1 * uScale, g->V1};
        out.push_back(p);
      }
      x += g->AdvanceX * scale;
    }
    top -= size;
  }
}

}  // namespace platform
