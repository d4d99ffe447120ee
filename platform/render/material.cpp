/*
 * Routes the base colour's name to the reflected field and other names to a map, so SetColor and
 * color() agree.
 */
#include "platform/render/material.h"

namespace platform {

Color Material::GetColor(const std::string& name) const {
  if (name == kBaseColor) return _baseColor;
  auto it = others_.find(name);
  return it == others_.end() ? Color::white() : it->second;
}

void Material::SetColor(const std::string& name, const Color& c) {
  if (name == kBaseColor)
    _baseColor = c;
  else
    others_[name] = c;
}

bool Material::HasColor(const std::string& name) const { return name == kBaseColor || others_.count(name) != 0; }

Color MaterialPropertyBlock::GetColor(const std::string& name) const {
  auto it = colors_.find(name);
  // A stored clear colour reads the same as a missing one; only HasColor tells them apart.
  return it == colors_.end() ? Color::clear() : it->second;
}

}  // namespace platform
