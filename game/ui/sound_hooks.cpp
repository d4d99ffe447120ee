/*
 * Turns gameplay events into sounds and vibration. Start subscribes to the level, its machines,
 * the player and the static completed event, and keeps Refs to what it found so that OnDestroy can
 * undo the same subscriptions. The hose has no event here, so Update polls the pumps and starts or
 * stops the loop.
 */
#include "game/ui/sound_hooks.h"

#include "game/flow/manager/game_manager.h"
#include "game/heist/atm.h"
#include "game/heist/character_controller.h"
#include "game/heist/hose.h"
#include "game/level/scene/level.h"
#include "game/senser/game_sounds.h"
#include "platform/runtime/world.h"

namespace game::ui {

using senser::GameSounds;

void SoundHooks::Start() {
  if (auto* level = level::LevelsManager::currentLevel()) {
    level_ = platform::Ref<level::Level>(level);
    level->OnCollectMoney.Add(this, &SoundHooks::Banked);
    for (auto& atm : level->atms())
      if (auto* a = atm.get()) {
        a->OnStartBlow().Add(this, &SoundHooks::Blow);
        // Remembered one by one, so OnDestroy unsubscribes from exactly the machines hooked here.
        atms_.push_back(atm);
      }
  }
  if (auto* player = world()->FindFirst<heist::CharacterController>()) {
    player_ = platform::Ref<heist::CharacterController>(player);
    player->OnShocked.Add(this, &SoundHooks::Shocked);
  }
  GameManager::OnCompleted.Add(this, &SoundHooks::Completed);
  completedHooked_ = true;
}

void SoundHooks::OnDestroy() {
  if (auto* level = level_.get()) level->OnCollectMoney.Remove(this, &SoundHooks::Banked);
  for (auto& atm : atms_)
    if (auto* a = atm.get()) a->OnStartBlow().Remove(this, &SoundHooks::Blow);
  GameSounds::Stop("hose");
  if (auto* p = player_.get()) p->OnShocked.Remove(this, &SoundHooks::Shocked);
  // OnCompleted is static and outlives this component; the flag limits the removal to the case
  // where Start did subscribe.
  if (completedHooked_) GameManager::OnCompleted.Remove(this, &SoundHooks::Completed);
  completedHooked_ = false;
}

void SoundHooks::Blow() { GameSounds::Play("blow"); }

void SoundHooks::Update() {
  // The jet runs while a hose pumps.
  bool pumping = false;
  // The list is static, so pumps of another world, destroyed ones and inactive ones are filtered
  // out first.
  for (auto* pump : heist::HosePump::woken())
    if (pump->world() == world() && !pump->lifecycle().destroyed && pump->sceneObject()->activeInHierarchy())
      pumping = pumping || pump->Activated();
  // Acts on a change alone; without this the loop would be started again each frame while a hose
  // pumps.
  if (pumping == jet_) return;
  jet_ = pumping;
  if (pumping)
    GameSounds::PlayLoop("hose", 0.6f);
  else
    GameSounds::Stop("hose");
}
void SoundHooks::Banked(int32_t) { GameSounds::Play("coin", 0.8f); }

void SoundHooks::Shocked() {
  GameSounds::Play("shock");
  GameSounds::Vibrate(1.f, 350);
}

void SoundHooks::Completed() { GameSounds::Vibrate(0.6f, 250); }

}  // namespace game::ui
