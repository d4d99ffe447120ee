#pragma once
#include <string>

#include "game/store/store.h"
#include "platform/core/math.h"

namespace game::store {

// A product of the look stores: a robber outfit or a hose colour, shown on its card by
// name and colour, and worn once selected.
class SkinProduct : public ProductSO {
 public:
  static void Reflect(platform::TypeBuilder<SkinProduct>& b) {
    b.field("price", &SkinProduct::_price)
        .field("_title", &SkinProduct::_title)
        .field("_color", &SkinProduct::_color)
        .field("_accent", &SkinProduct::_accent);
  }
  std::string _title;
  // The main colour (outfit or hose) and a second one (the outfit's stripes, the nozzle).
  platform::Color _color = platform::Color::white();
  platform::Color _accent = platform::Color::white();
};

// The colours of the product selected in `store`, when it is a look product.
const SkinProduct* SelectedSkin(engine::store::Store* store);

}  // namespace game::store
