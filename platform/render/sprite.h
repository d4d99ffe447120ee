#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/assets/registry.h"

namespace platform {

// Files keep the number of a shape as well as its name: new shapes go at the end.
enum class SpriteShape { Image, Circle, RoundedBox, Star, Ring, Arrow, Lock, BandedDisc };

// A picture for images and sprite renderers: a shape drawn from its description (white on
// clear, tinted by whoever draws it) or a PNG file of the asset folder.
class Sprite : public Asset {
 public:
  static void Reflect(TypeBuilder<Sprite>& b) {
    b.field("_shape", &Sprite::_shape)
        .field("_image", &Sprite::_image)
        .field("_resolution", &Sprite::_resolution)
        .field("_cornerRadius", &Sprite::_cornerRadius)
        .field("_thickness", &Sprite::_thickness)
        .field("_points", &Sprite::_points);
  }
  Sprite() = default;
  explicit Sprite(SpriteShape shape, int resolution = 128) : _shape(shape), _resolution(resolution) {}

  // Reads the PNG of an Image sprite; other shapes are drawn on first use.
  void OnLoaded() override;

  int width() const;
  int height() const;
  // RGBA bytes, row 0 at the top. Drawn on first call.
  const std::vector<uint8_t>& pixels() const;
  // Alpha 0..1 at a point of the unit square (u right, v up), for tests and hit tests.
  float AlphaAt(float u, float v) const;
  // Bumped whenever the pixels change.
  uint64_t version() const { return version_; }

  // Loads a PNG from disk into this sprite; throws AssetError when it cannot be read.
  void LoadImage(const std::string& file);

  SpriteShape _shape = SpriteShape::Circle;
  // Path of a PNG below the asset folder, for the Image shape.
  std::string _image;
  int _resolution = 128;
  // Rounded box: corner radius as a fraction of the half size.
  float _cornerRadius = 0.3f;
  // Ring: line thickness as a fraction of the radius.
  float _thickness = 0.25f;
  // Star: number of points.
  int _points = 5;

 private:
  void Draw() const;
  mutable std::vector<uint8_t> pixels_;
  mutable int w_ = 0, h_ = 0;
  mutable uint64_t version_ = 0;
};

}  // namespace platform

PLATFORM_ENUM_NAMES(platform::SpriteShape, {"Image", platform::SpriteShape::Image},
                    {"Circle", platform::SpriteShape::Circle}, {"RoundedBox", platform::SpriteShape::RoundedBox},
                    {"Star", platform::SpriteShape::Star}, {"Ring", platform::SpriteShape::Ring},
                    {"Arrow", platform::SpriteShape::Arrow}, {"Lock", platform::SpriteShape::Lock},
                    {"BandedDisc", platform::SpriteShape::BandedDisc},
                    // The banded disc's name in files written before it had a neutral one.
                    {"Coin", platform::SpriteShape::BandedDisc})
