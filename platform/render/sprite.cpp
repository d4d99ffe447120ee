/*
 * Fills one RGBA buffer per sprite, either by decoding a PNG or by measuring each pixel's signed
 * distance to a shape and turning that into coverage. The size and pixel getters call Draw when
 * the buffer is empty, so const calls can write the mutable members. LoadImage and Draw both set
 * the buffer and its size, then take a new content version. Until one of them has run, version_
 * stays 0, so ask for the pixels before comparing versions. A filled buffer is kept when the shape
 * fields change later.
 */
#include "platform/render/sprite.h"

#include <algorithm>
#include <cmath>

#include "platform/assets/asset_database.h"
#include "platform/render/content_version.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace platform {

namespace {
constexpr float kPi = 3.14159265358979f;

// Signed distance to a rounded box, negative inside. The corner radius is taken out of half, so
// rounding never enlarges the box: with half 0.95 and r 0.285, the point (0.95, 0) gives 0.285 + 0
// - 0.285 = 0, right on the edge.
float Box(Vec2 p, Vec2 half, float r) {
  const Vec2 q = glm::abs(p) - (half - Vec2(r));
  return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.f) - r;
}

// Signed distance to a closed polygon (negative inside).
float Polygon(Vec2 p, const std::vector<Vec2>& v) {
  // d holds squared distances until the return, which saves a square root per edge.
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const Vec2 e = v[j] - v[i], w = p - v[i];
    // The clamp keeps the nearest point on the edge itself, not on its extended line. Neighbouring
    // vertices must differ, or this divides zero by zero.
    const Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.f, 1.f);
    d = std::min(d, glm::dot(b, b));
    // Each edge crossed on one side of p flips the sign. Pairing >= with < counts a vertex shared
    // by two edges once.
    const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

std::vector<Vec2> StarPoints(int n) {
  n = std::max(3, n);
  std::vector<Vec2> v;
  for (int i = 0; i < 2 * n; ++i) {
    // Starts straight up and alternates outer and inner radii: n = 5 gives ten vertices, 36
    // degrees apart.
    const float a = kPi / 2 + kPi * static_cast<float>(i) / static_cast<float>(n);
    const float r = (i % 2 == 0) ? 0.95f : 0.42f;
    v.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return v;
}
}  // namespace

void Sprite::OnLoaded() {
  if (_shape != SpriteShape::Image) return;
  if (_image.empty()) throw AssetError(assetPath(), "/fields/_image", "an Image sprite needs a PNG path");
  // Pictures come from the asset folder only.
  const std::filesystem::path rel(_image);
  // The search compares whole path components, so "a/../b.png" is refused while "a..b.png" passes.
  if (rel.is_absolute() || std::find(rel.begin(), rel.end(), "..") != rel.end())
    throw AssetError(assetPath(), "/fields/_image", "expected a path inside the asset folder");
  LoadImage((AssetDatabase::get().root() / rel).string());
}

void Sprite::LoadImage(const std::string& file) {
  int w = 0, h = 0, n = 0;
  // The final 4 forces RGBA output whatever channel count the file has, which the size computed
  // below relies on.
  unsigned char* data = stbi_load(file.c_str(), &w, &h, &n, 4);
  // Throws before any member is written, so a failed load keeps the earlier picture.
  if (!data) throw AssetError(file, "", std::string("cannot read the PNG: ") + stbi_failure_reason());
  pixels_.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(data);
  w_ = w;
  h_ = h;
  _shape = SpriteShape::Image;
  version_ = NextContentVersion();
}

int Sprite::width() const {
  if (pixels_.empty()) Draw();
  return w_;
}
int Sprite::height() const {
  if (pixels_.empty()) Draw();
  return h_;
}
const std::vector<uint8_t>& Sprite::pixels() const {
  if (pixels_.empty()) Draw();
  return pixels_;
}

float Sprite::AlphaAt(float u, float v) const {
  // Must come before w_ and h_ are read, as it may draw and set them.
  const auto& px = pixels();
  if (w_ <= 0 || h_ <= 0) return 0;
  const int x = std::clamp(static_cast<int>(u * static_cast<float>(w_)), 0, w_ - 1);
  // Rows run downwards while v runs up. At height 128, v = 1 reads row 0, and v = 0 gives 128,
  // which the clamp brings back to 127.
  const int y = std::clamp(static_cast<int>((1 - v) * static_cast<float>(h_)), 0, h_ - 1);
  return px[(static_cast<size_t>(y) * w_ + x) * 4 + 3] / 255.f;
}

void Sprite::Draw() const {
  if (_shape == SpriteShape::Image) {
    // An image that never loaded shows as a plain white square.
    w_ = h_ = 1;
    pixels_ = {255, 255, 255, 255};
    version_ = NextContentVersion();
    return;
  }
  const int res = std::clamp(_resolution, 8, 1024);
  w_ = h_ = res;
  pixels_.assign(static_cast<size_t>(res) * res * 4, 0);
  // Width of one pixel in shape space, which spans -1 to 1: 2 / 128 = 0.015625 at the default
  // resolution.
  const float px = 2.f / static_cast<float>(res);
  const std::vector<Vec2> star = StarPoints(_points);
  const std::vector<Vec2> arrow = {{0, 0.95f},   {0.75f, 0.15f}, {0.28f, 0.15f}, {0.28f, -0.95f},
                                   {-0.28f, -0.95f}, {-0.28f, 0.15f}, {-0.75f, 0.15f}};
  for (int y = 0; y < res; ++y)
    for (int x = 0; x < res; ++x) {
      const Vec2 p{-1 + (static_cast<float>(x) + 0.5f) * px, 1 - (static_cast<float>(y) + 0.5f) * px};
      float d = 1, shade = 1;
      switch (_shape) {
        case SpriteShape::Circle: d = glm::length(p) - 0.95f; break;
        case SpriteShape::RoundedBox: {
          const float r = std::clamp(_cornerRadius, 0.f, 1.f) * 0.95f;
          d = Box(p, Vec2(0.95f), r);
          break;
        }
        case SpriteShape::Ring: {
          const float t = std::clamp(_thickness, 0.02f, 1.f) * 0.95f;
          // Distance to the ring's middle line, less half its thickness. With _thickness 0.25, t
          // is 0.2375 and the ring runs from 0.7125 to 0.95, so thickening grows it inwards only.
          d = std::fabs(glm::length(p) - (0.95f - t / 2)) - t / 2;
          break;
        }
        case SpriteShape::Star: d = Polygon(p, star); break;
        case SpriteShape::Arrow: d = Polygon(p, arrow); break;
        case SpriteShape::Lock: {
          const float body = Box(p - Vec2(0, -0.35f), Vec2(0.7f, 0.58f), 0.12f);
          const Vec2 c = p - Vec2(0, 0.2f);
          float shackle = std::fabs(glm::length(c) - 0.45f) - 0.12f;
          if (c.y < 0) shackle = std::max(shackle, std::fabs(c.x) - 0.57f);
          // The smaller distance joins both parts. The body reaches up to y = 0.23, past the
          // shackle's centre at 0.2, so it covers the lower half of that ring.
          d = std::min(body, shackle);
          // The key hole.
          if (glm::length(p - Vec2(0, -0.3f)) < 0.13f) shade = 0.35f;
          break;
        }
        case SpriteShape::BandedDisc: {
          const float r = glm::length(p);
          d = r - 0.95f;
          shade = (r > 0.72f || r < 0.6f) ? 1.f : 0.78f;
          break;
        }
        case SpriteShape::Image: break;
      }
      // Alpha ramps over one pixel across the edge: half a pixel inside gives 1, the edge itself
      // 0.5, half a pixel outside 0.
      const float a = std::clamp(0.5f - d / px, 0.f, 1.f);
      uint8_t* o = &pixels_[(static_cast<size_t>(y) * res + x) * 4];
      const auto g = static_cast<uint8_t>(std::lround(255 * shade));
      o[0] = o[1] = o[2] = g;
      o[3] = static_cast<uint8_t>(std::lround(255 * a));
    }
  version_ = NextContentVersion();
}

}  // namespace platform
