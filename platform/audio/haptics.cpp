/*
 * Sends a vibration pulse to every rumble-capable controller and haptic device found when the
 * first pulse opens them. The open handles live in one process-wide state and are reused by later
 * pulses until Close releases them. A headless run or a duration of zero or less returns before
 * any device is opened.
 */
#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/application.h"

namespace platform {

namespace {
struct Devices {
  bool initialized = false;
  std::vector<SDL_GameController*> pads;
  std::vector<SDL_Haptic*> haptics;
  int64_t pulsed = 0;
};

Devices& D() {
  static Devices d;
  return d;
}

void OpenDevices() {
  auto& d = D();
  if (d.initialized) return;
  // Set before SDL starts, so a failed start or an empty device list is not tried again until
  // Close.
  d.initialized = true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC) != 0) return;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_IsGameController(i)) {
      if (SDL_GameController* pad = SDL_GameControllerOpen(i)) {
        if (SDL_GameControllerHasRumble(pad)) {
          d.pads.push_back(pad);
          continue;
        }
        SDL_GameControllerClose(pad);
      }
    }
  }
  // Devices that rumble without being game controllers (phones' vibrators on some ports).
  for (int i = 0; i < SDL_NumHaptics(); ++i) {
    if (SDL_Haptic* h = SDL_HapticOpen(i)) {
      if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
        d.haptics.push_back(h);
        continue;
      }
      SDL_HapticClose(h);
    }
  }
}
}  // namespace

bool Haptics::Pulse(float strength, int milliseconds) {
  if (Application::isHeadless() || milliseconds <= 0) return false;
  OpenDevices();
  auto& d = D();
  const float k = std::clamp(strength, 0.f, 1.f);
  const auto ms = static_cast<Uint32>(milliseconds);
  bool any = false;
  for (SDL_GameController* pad : d.pads) {
    // Both motors get the same level: strength 0.5 gives 32767 of 65535.
    const auto level = static_cast<Uint16>(k * 0xFFFF);
    any |= SDL_GameControllerRumble(pad, level, level, ms) == 0;
  }
  for (SDL_Haptic* h : d.haptics) any |= SDL_HapticRumblePlay(h, k, ms) == 0;
  // Counts the pulse once, however many devices took it.
  if (any) ++d.pulsed;
  return any;
}

int64_t Haptics::pulsedCount() { return D().pulsed; }

void Haptics::Close() {
  auto& d = D();
  for (SDL_GameController* pad : d.pads) SDL_GameControllerClose(pad);
  for (SDL_Haptic* h : d.haptics) SDL_HapticClose(h);
  if (d.initialized) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC);
  // Resets the handles and the flag, so the next Pulse searches again, but carries the count over.
  d = Devices{.pulsed = d.pulsed};
}

}  // namespace platform
