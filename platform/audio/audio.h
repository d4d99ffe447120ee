#pragma once
#include <cstdint>
#include <string>

namespace platform {

// Short sound clips through SDL2_mixer. A clip is named by its file "audio/<name>.wav" in the
// asset folder and loaded on first use. The output opens on the first Play (or Open); with
// no audio device, or in a headless run, the game stays silent and says so once in the log.
class Audio {
 public:
  // Opens the output; false (said once in the log) when there is none.
  static bool Open();
  // Stops everything, frees the clips and closes the output; the next Open tries again.
  static void Close();
  static bool isOpen();

  // Plays a clip once (loops > 0 repeats it that often more, < 0 until stopped); false when muted, silent, unknown, or already
  // started in this frame (the same effect twice in one frame sounds like one, only louder).
  static bool Play(const std::string& name, float volume = 1, int loops = 0);
  // Stops every channel playing that clip.
  static void Stop(const std::string& name);
  static void StopAll();
  static bool IsPlaying(const std::string& name);

  // Master mute: while muted nothing plays, and muting stops what plays.
  static void SetMuted(bool muted);
  static bool muted();

  // Clips that reached the mixer since the process began, and the last one's name.
  static int64_t playedCount();
  static const std::string& lastPlayed();
};

// Short vibration pulses through SDL's game-controller rumble or a haptic device.
class Haptics {
 public:
  // strength 0..1; true when some device took the pulse, false when there is none.
  static bool Pulse(float strength, int milliseconds);
  // Pulses sent to a device since the process began.
  static int64_t pulsedCount();
  // Closes the devices opened for pulses.
  static void Close();
};

}  // namespace platform
