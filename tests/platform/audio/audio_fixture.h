#pragma once
// Sound tests without a sound card: SDL's disk driver writes the mixed samples to a file,
// which the tests read back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/assets/asset_database.h"
#include "platform/audio/audio.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "tests/testkit/test_world.h"

namespace audio_test {

class DiskAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Audio::Close();
    platform::Audio::SetMuted(false);
    platform::Application::setHeadless(false);
    // The game's own clips.
    platform::AssetDatabase::get().setRoot(testkit::AssetDir());
    out = dir.path() / "out.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.string().c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "5", 1);
  }
  void TearDown() override {
    platform::Audio::Close();
    platform::Audio::SetMuted(false);
    platform::Application::setHeadless(true);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
  }
  // Lets the mixer run for a while of real time.
  static void Listen(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  // The loudest sample written so far (16-bit signed, interleaved).
  int Peak() const {
    std::ifstream f(out, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    int peak = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      const auto v = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
      peak = std::max(peak, std::abs(static_cast<int>(v)));
    }
    return peak;
  }
  // Bytes written so far.
  size_t Written() const {
    std::error_code ec;
    const auto n = std::filesystem::file_size(out, ec);
    return ec ? 0 : static_cast<size_t>(n);
  }
  testkit::TempDir dir;
  std::filesystem::path out;
  platform::ScopedLogCapture log;
};

}  // namespace audio_test
