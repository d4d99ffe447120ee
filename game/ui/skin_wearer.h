#pragma once
#include <string>
#include <vector>

#include "game/store/store.h"
#include "platform/assets/registry.h"
#include "platform/runtime/component.h"

namespace game::ui {

// Puts the selected look on the robber and his hose: the outfit's colours on the parts of
// the robber named in `_outfitParts` and `_accentParts` (per-renderer "_BaseColor", never the
// shared materials), and the hose colour on every rope of the scene (a pumped hose takes it as
// the colour its pulses run to). It follows the stores,
// so a look bought or picked in the shop shows at once.
class SkinWearer : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<SkinWearer>& b) {
    b.field("_outfits", &SkinWearer::_outfits)
        .field("_hoses", &SkinWearer::_hoses)
        .field("_outfitParts", &SkinWearer::_outfitParts)
        .field("_accentParts", &SkinWearer::_accentParts);
  }
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;
  // Paints the robber now.
  void WearOutfit();

  platform::Ref<engine::store::Store> _outfits;
  platform::Ref<engine::store::Store> _hoses;
  std::vector<std::string> _outfitParts;
  std::vector<std::string> _accentParts;

 private:
  void Refreshed(engine::store::IProduct*, engine::store::ProductStatue) { WearOutfit(); }
  bool hooked_ = false;
};

}  // namespace game::ui
