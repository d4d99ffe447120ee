#pragma once
#include <string>
#include <unordered_map>

#include "platform/assets/registry.h"
#include "platform/core/math.h"

namespace platform {

// The colour parameter every material has.
inline constexpr const char* kBaseColor = "_BaseColor";

// A shared surface: flat colour with light and shadow, optionally see-through.
// Changing it changes every renderer that uses it; per-renderer colours go into a
// MaterialPropertyBlock instead.
class Material : public Asset {
 public:
  static void Reflect(TypeBuilder<Material>& b) {
    b.field("_baseColor", &Material::_baseColor)
        .field("_transparent", &Material::_transparent)
        .field("_unlit", &Material::_unlit);
  }
  Material() = default;
  explicit Material(const Color& c, bool transparent = false) : _baseColor(c), _transparent(transparent) {}

  // Unknown names read as white, as an unset shader parameter would.
  Color GetColor(const std::string& name) const;
  void SetColor(const std::string& name, const Color& c);
  bool HasColor(const std::string& name) const;
  Color color() const { return _baseColor; }
  void setColor(const Color& c) { _baseColor = c; }
  bool transparent() const { return _transparent; }
  void setTransparent(bool v) { _transparent = v; }
  bool unlit() const { return _unlit; }
  void setUnlit(bool v) { _unlit = v; }

  Color _baseColor = Color::white();
  bool _transparent = false;
  bool _unlit = false;

 private:
  std::unordered_map<std::string, Color> others_;
};

// Per-renderer overrides of material parameters; the shared material stays as it is.
class MaterialPropertyBlock {
 public:
  void SetColor(const std::string& name, const Color& c) { colors_[name] = c; }
  // The stored colour, or clear (0, 0, 0, 0) when the block has none by that name.
  Color GetColor(const std::string& name) const;
  bool HasColor(const std::string& name) const { return colors_.count(name) != 0; }
  bool isEmpty() const { return colors_.empty(); }
  void Clear() { colors_.clear(); }
  const std::unordered_map<std::string, Color>& colors() const { return colors_; }

 private:
  std::unordered_map<std::string, Color> colors_;
};

}  // namespace platform
