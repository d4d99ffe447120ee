/*
 * Plays named clips on a fixed set of mixer channels, with the clip cache, mute flag and counters
 * in one process-wide state. Play opens the output if needed and only then finds or loads the
 * clip, as loading needs an open mixer. It notes which clip went to which channel, and Stop and
 * IsPlaying search those notes by name. A failed open is remembered until Close.
 */
#include "platform/audio/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "platform/assets/asset_database.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

#if defined(HEIST_HAVE_ALSA)
#include <alsa/asoundlib.h>
#endif

namespace platform {

namespace {
constexpr int kChannels = 16;

struct Clip {
  Mix_Chunk* chunk = nullptr;
  // -1 matches no frame counted from 0, so a new clip can start in frame 0.
  int64_t lastFrame = -1;
};

struct State {
  bool open = false;
  bool triedAndFailed = false;
  bool muted = false;
  int64_t played = 0;
  std::string last;
  std::unordered_map<std::string, Clip> clips;
  // The clip each channel was last given.
  std::vector<std::string> channelClip = std::vector<std::string>(kChannels);
};

State& S() {
  static State s;
  return s;
}

#if defined(HEIST_HAVE_ALSA)
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

// Sets the flag that makes later Open calls give up at once, so the reason is logged once until
// Close clears it.
void SayOff(const std::string& why) {
  if (S().triedAndFailed) return;
  S().triedAndFailed = true;
  Log::Info("Sound is off: " + why);
}

// The pointer stays valid while other clips are added, since unordered_map does not move its
// elements; Close invalidates it.
Clip* Find(const std::string& name) {
  auto& s = S();
  auto it = s.clips.find(name);
  if (it != s.clips.end()) return it->second.chunk ? &it->second : nullptr;
  // Clip names are plain words; anything with a path in it is not a clip.
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
  Clip c;
  if (plain) {
    const auto file = AssetDatabase::get().root() / "audio" / (name + ".wav");
    c.chunk = Mix_LoadWAV(file.string().c_str());
    if (!c.chunk) Log::Warning("Sound clip \"" + name + "\" not loaded: " + Mix_GetError());
  } else {
    Log::Warning("Sound clip \"" + name + "\" is not a clip name");
  }
  // A failed load or a bad name is stored too, with a null chunk, so later calls return null
  // without another disk read or warning.
  auto& slot = s.clips[name] = c;
  return slot.chunk ? &slot : nullptr;
}
}  // namespace

bool Audio::Open() {
  auto& s = S();
  if (s.open) return true;
  if (s.triedAndFailed) return false;
  if (Application::isHeadless()) {
    SayOff("headless run");
    return false;
  }
#if defined(HEIST_HAVE_ALSA)
  snd_lib_error_set_handler(&QuietAlsa);
#endif
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    SayOff(std::string("no audio device (") + SDL_GetError() + ")");
    return false;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    SayOff(std::string("no audio device (") + Mix_GetError() + ")");
    // Undoes the SDL_InitSubSystem above, because Close quits the subsystem only when the output
    // is open.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_AllocateChannels(kChannels);
  s.open = true;
  Log::Info(std::string("Sound is on (") + SDL_GetCurrentAudioDriver() + ")");
  return true;
}

void Audio::Close() {
  auto& s = S();
  if (s.open) {
    // Channels stop before their chunks are freed, and the chunks go while the mixer is still
    // open.
    Mix_HaltChannel(-1);
    for (auto& [name, clip] : s.clips)
      if (clip.chunk) Mix_FreeChunk(clip.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  s.clips.clear();
  s.open = false;
  s.triedAndFailed = false;
  std::fill(s.channelClip.begin(), s.channelClip.end(), std::string());
}

bool Audio::isOpen() { return S().open; }

bool Audio::Play(const std::string& name, float volume, int loops) {
  auto& s = S();
  // Mute is tested first, so a muted Play does not open the device.
  if (s.muted || !Open()) return false;
  Clip* clip = Find(name);
  if (!clip) return false;
  const int64_t frame = Time::frameCount();
  if (clip->lastFrame == frame) return false;
  // Volume 0.5 gives 64 of 128; 1.7 is clamped to 128.
  Mix_VolumeChunk(clip->chunk, static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME)));
  const int channel = Mix_PlayChannel(-1, clip->chunk, loops < 0 ? -1 : loops);
  if (channel < 0) return false;  // every channel busy: this one is dropped
  // Set only once a channel was found, so a dropped clip can be tried again in the same frame.
  clip->lastFrame = frame;
  if (channel < kChannels) s.channelClip[static_cast<size_t>(channel)] = name;
  ++s.played;
  s.last = name;
  return true;
}

void Audio::Stop(const std::string& name) {
  auto& s = S();
  if (!s.open) return;
  for (int c = 0; c < kChannels; ++c)
    if (s.channelClip[static_cast<size_t>(c)] == name) Mix_HaltChannel(c);
}

void Audio::StopAll() {
  if (S().open) Mix_HaltChannel(-1);
}

bool Audio::IsPlaying(const std::string& name) {
  auto& s = S();
  if (!s.open) return false;
  // A channel keeps its clip's name after the sound ends, so the name alone does not prove that it
  // still plays.
  for (int c = 0; c < kChannels; ++c)
    if (s.channelClip[static_cast<size_t>(c)] == name && Mix_Playing(c)) return true;
  return false;
}

void Audio::SetMuted(bool muted) {
  auto& s = S();
  s.muted = muted;
  if (muted) StopAll();
}

bool Audio::muted() { return S().muted; }
int64_t Audio::playedCount() { return S().played; }
const std::string& Audio::lastPlayed() { return S().last; }

}  // namespace platform
