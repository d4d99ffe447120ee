/*
 * Plays clips and vibration pulses, each gated by a switch held in one shared static state. The
 * sound and vibration getters run LookUp first, which loads the switches from the assets unless
 * Use supplied them. Follow ties the sound switch to the mixer's mute through a listener. Play,
 * PlayLoop and Vibrate then read the switch on each call.
 */
#include "game/senser/game_sounds.h"

#include "game/senser/senser_info.h"
#include "platform/assets/asset_database.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"

namespace game::senser {

namespace {
using engine::senser::SenserInfo;

struct Switches {
  platform::Ref<SenserInfo> sound, vibration;
  platform::Event<bool>::Id soundListener = 0;
  bool looked = false;
  bool fromAssets = false;
};

Switches& S() {
  static Switches s;
  return s;
}

void Follow(SenserInfo* sound) {
  auto& s = S();
  // The old switch must lose its listener before the new one is stored, or it would go on muting
  // the mixer.
  if (SenserInfo* old = s.sound.get(); old && s.soundListener) old->onSwitch.Remove(s.soundListener);
  s.soundListener = 0;
  s.sound = platform::Ref<SenserInfo>(sound);
  if (sound) {
    s.soundListener = sound->onSwitch.Add([](bool on) { platform::Audio::SetMuted(!on); });
    // The listener hears only later changes, so the current value is applied here; a null switch
    // leaves the mute as it is.
    platform::Audio::SetMuted(!sound->isEnable());
  }
}

void LookUp() {
  auto& s = S();
  // Switches taken from the assets are taken again after the assets were reloaded.
  if (s.fromAssets && (!s.sound || !s.vibration)) s = Switches{};
  if (s.looked) return;
  // Set before loading, so a failed load is not tried and logged again at every sound.
  s.looked = true;
  try {
    auto& db = platform::AssetDatabase::get();
    if (!s.sound) Follow(db.Load<SenserInfo>("settings/SoundInfo"));
    if (!s.vibration) s.vibration = platform::Ref<SenserInfo>(db.Load<SenserInfo>("settings/VibrationInfo"));
    s.fromAssets = s.sound && s.vibration;
  } catch (const std::exception& e) {
    platform::Log::Warning(std::string("Sound switches not found: ") + e.what());
  }
}
}  // namespace

void GameSounds::Use(SenserInfo* sound, SenserInfo* vibration) {
  // Keeps LookUp from loading the assets over these switches, even when one of them is null.
  S().looked = true;
  Follow(sound);
  S().vibration = platform::Ref<SenserInfo>(vibration);
}

SenserInfo* GameSounds::sound() {
  LookUp();
  return S().sound.get();
}

SenserInfo* GameSounds::vibration() {
  LookUp();
  return S().vibration.get();
}

void GameSounds::Reset() {
  // Detaches the listener while its id is still known; the next line forgets it.
  Follow(nullptr);
  S() = Switches{};
  platform::Audio::SetMuted(false);
}

bool GameSounds::Play(const std::string& name, float volume) {
  SenserInfo* s = sound();
  if (s && !s->isEnable()) return false;
  return platform::Audio::Play(name, volume);
}

bool GameSounds::PlayLoop(const std::string& name, float volume) {
  SenserInfo* s = sound();
  if (s && !s->isEnable()) return false;
  // Lets a caller ask again every frame without restarting the loop.
  if (platform::Audio::IsPlaying(name)) return true;
  return platform::Audio::Play(name, volume, -1);
}

void GameSounds::Stop(const std::string& name) { platform::Audio::Stop(name); }

bool GameSounds::Vibrate(float strength, int milliseconds) {
  SenserInfo* v = vibration();
  // Without a switch there is no pulse, whereas clips do play without one.
  if (!v || !v->isEnable()) return false;
  return platform::Haptics::Pulse(strength, milliseconds);
}

}  // namespace game::senser
