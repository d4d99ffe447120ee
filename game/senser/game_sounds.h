#pragma once
#include <string>

namespace engine::senser {
class SenserInfo;
}

namespace game::senser {

// The game's sound effects and vibration pulses, each behind its saved switch. Clips are
// named by their files under assets/audio: "tap", "hose", "blow", "coin", "shock", "star",
// "win". Without switches set by Use, the assets settings/SoundInfo and
// settings/VibrationInfo are taken on first use.
class GameSounds {
 public:
  // Plays a clip when sound is on; false otherwise (or when the clip cannot play).
  static bool Play(const std::string& name, float volume = 1);
  // Repeats a clip until Stop (the hose's jet while pumping).
  static bool PlayLoop(const std::string& name, float volume = 1);
  static void Stop(const std::string& name);
  // A vibration pulse when vibration is on and a device can take it.
  static bool Vibrate(float strength = 0.8f, int milliseconds = 200);

  // The switches to follow; the mixer goes quiet at once when sound is switched off.
  static void Use(engine::senser::SenserInfo* sound, engine::senser::SenserInfo* vibration);
  static engine::senser::SenserInfo* sound();
  static engine::senser::SenserInfo* vibration();
  // Forgets the switches (tests).
  static void Reset();
};

}  // namespace game::senser
