/*
 * Fills the type registry with the screen types under the names they are looked up by. The
 * components come first, and the one asset type, the skin product, goes through a separate call.
 */
#include "game/ui/register.h"

#include "game/store/skin_product.h"
#include "game/ui/buttons.h"
#include "game/ui/coin_texts.h"
#include "game/ui/desktop_pause.h"
#include "game/ui/level_panels.h"
#include "game/ui/levels_progress.h"
#include "game/ui/panels.h"
#include "game/ui/settings_view.h"
#include "game/ui/skin_wearer.h"
#include "game/ui/sound_hooks.h"
#include "game/ui/star.h"
#include "game/ui/store_screens.h"
#include "platform/assets/registry.h"

namespace game::ui {

void RegisterScreenTypes() {
  auto& r = platform::TypeRegistry::get();
  r.Component<MainCanvasManager>("MainCanvasManager");
  r.Component<Panel>("Panel");
  r.Component<PanelMenu>("PanelMenu");
  r.Component<PanelLose>("PanelLose");
  r.Component<PanelPlay>("PanelPlay");
  r.Component<PanelWin>("PanelWin");
  // Registered apart from Star although it derives from it: the two share their fields through
  // ReflectStar, but each needs its own name to be created as its own type.
  r.Component<StarProgress>("StarProgress");
  r.Component<LevelsProgress>("LevelsProgress");
  r.Component<LevelInfoUI>("LevelInfoUI");
  r.Component<Star>("Star");
  // The registered name leaves out the namespace, so two types with the same class name in
  // different namespaces would share one name here.
  r.Component<coin::TotalCoinsText>("TotalCoinsText");
  r.Component<coin::TotalCoinsCountText>("TotalCoinsCountText");
  r.Component<SettingsView>("SettingsView");
  r.Component<store::MarketViewPanel>("MarketViewPanel");
  r.Component<store::StoreViewPanel>("StoreViewPanel");
  r.Component<store::ProductView>("ProductView");
  r.Component<ButtonCall>("ButtonCall");
  r.Component<PressFeedback>("PressFeedback");
  r.Component<ButtonKeys>("ButtonKeys");
  r.Component<DesktopPause>("DesktopPause");
  r.Component<SoundHooks>("SoundHooks");
  r.Component<SkinWearer>("SkinWearer");
  r.Asset<store::SkinProduct>("SkinProduct");
}

}  // namespace game::ui
