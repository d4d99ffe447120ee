// Playing clips by name through the mixer, the master mute, and running without a device.
#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/core/time.h"
#include "tests/platform/audio/audio_fixture.h"

using platform::Audio;

namespace {

using Clips = audio_test::DiskAudio;

TEST_F(Clips, AClipReachesTheOutput) {
  ASSERT_TRUE(Audio::Open());
  // Peak reads the whole file from its start, so the silence check has to come before the first
  // Play. A peak taken later would still include the clip.
  Listen(60);
  EXPECT_EQ(Peak(), 0) << "silence before anything plays";
  const int64_t before = Audio::playedCount();
  EXPECT_TRUE(Audio::Play("tap"));
  EXPECT_EQ(Audio::playedCount(), before + 1);
  EXPECT_EQ(Audio::lastPlayed(), "tap");
  Listen(250);
  EXPECT_GT(Peak(), 1000);
}

TEST_F(Clips, MutedNothingPlaysAndMutingStopsWhatPlays) {
  ASSERT_TRUE(Audio::Open());
  EXPECT_TRUE(Audio::Play("win"));
  EXPECT_TRUE(Audio::IsPlaying("win"));
  Audio::SetMuted(true);
  EXPECT_FALSE(Audio::IsPlaying("win"));
  EXPECT_FALSE(Audio::Play("tap"));
  // Whatever the driver writes from now on is silence.
  Listen(80);
  // The tail starts 80 ms after muting, so samples of "win" that were already mixed fall before
  // this offset and stay out of the check.
  const size_t from = Written();
  Listen(250);
  std::ifstream f(out, std::ios::binary);
  f.seekg(static_cast<std::streamoff>(from));
  std::vector<char> tail((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // all_of is true for an empty range, so without this size check a driver that had stopped
  // writing would pass as silence.
  ASSERT_GT(tail.size(), 1000u);
  EXPECT_TRUE(std::all_of(tail.begin(), tail.end(), [](char c) { return c == 0; }));
  Audio::SetMuted(false);
  EXPECT_TRUE(Audio::Play("tap"));
}

TEST_F(Clips, TheSameClipTwiceInOneFrameIsPlayedOnce) {
  ASSERT_TRUE(Audio::Open());
  // The frame number is set by hand because no loop advances it here. In frame 100 the second
  // "coin" is refused while "tap" still plays, so the limit is per clip. Frame 101 lets "coin"
  // play again.
  platform::Time::s.frameCount = 100;
  EXPECT_TRUE(Audio::Play("coin"));
  EXPECT_FALSE(Audio::Play("coin"));
  EXPECT_TRUE(Audio::Play("tap"));
  platform::Time::s.frameCount = 101;
  EXPECT_TRUE(Audio::Play("coin"));
}

TEST_F(Clips, UnknownOrPathLikeNamesAreRefusedWithAWarning) {
  ASSERT_TRUE(Audio::Open());
  const char* names[] = {"no_such_clip", "../audio/tap", "/etc/passwd", ""};
  for (const char* n : names) {
    EXPECT_FALSE(Audio::Play(n)) << n;
    EXPECT_FALSE(Audio::Play(n)) << n << " (asked again)";
  }
  // Four names asked twice make eight refusals but four warnings: a refused name, the empty one
  // included, is reported the first time and stays quiet after that.
  EXPECT_EQ(log.sink().Count(platform::LogLevel::Warning), 4);
}

TEST_F(Clips, StopSilencesOneClipAndLeavesTheOthers) {
  ASSERT_TRUE(Audio::Open());
  EXPECT_TRUE(Audio::Play("hose", 1, -1));
  EXPECT_TRUE(Audio::Play("win"));
  Audio::Stop("hose");
  EXPECT_FALSE(Audio::IsPlaying("hose"));
  EXPECT_TRUE(Audio::IsPlaying("win"));
}

// One way of having no sound. The field says is a part of the log line that must explain it.
struct NoDevice {
  const char* name;
  bool headless;
  const char* driver;
  const char* says;
};

class Silent : public audio_test::DiskAudio, public ::testing::WithParamInterface<NoDevice> {};

TEST_P(Silent, TheGameRunsSilentAndSaysSoOnce) {
  // Both settings replace what SetUp chose, so they must come before Open. The headless case keeps
  // the "disk" driver, which the other tests open with success, so the headless flag alone is the
  // reason there.
  platform::Application::setHeadless(GetParam().headless);
  setenv("SDL_AUDIODRIVER", GetParam().driver, 1);
  EXPECT_FALSE(Audio::Open());
  EXPECT_FALSE(Audio::Play("tap"));
  EXPECT_FALSE(Audio::Play("coin"));
  EXPECT_FALSE(Audio::isOpen());
  // Open and the two Play calls share this single line, so a refused Play adds nothing to the log.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, platform::LogLevel::Info);
  EXPECT_NE(log.lines()[0].message.find(GetParam().says), std::string::npos) << log.lines()[0].message;
}

INSTANTIATE_TEST_SUITE_P(Cases, Silent,
                         ::testing::Values(NoDevice{"NoDriver", false, "no_such_driver", "Sound is off: no audio device"},
                                           NoDevice{"Headless", true, "disk", "Sound is off: headless run"}),
                         [](const auto& i) { return std::string(i.param.name); });

// This test has no fixture, so it sets and restores the process-wide headless flag and the
// environment variable itself. The checks are EXPECT, not ASSERT, so a failure still reaches the
// restoring lines.
TEST(Haptics, WithoutADeviceAPulseGoesNowhere) {
  platform::Application::setHeadless(false);
  setenv("SDL_JOYSTICK_DISABLE", "1", 1);
  EXPECT_FALSE(platform::Haptics::Pulse(0.8f, 200));
  EXPECT_FALSE(platform::Haptics::Pulse(1.f, 0));
  platform::Haptics::Close();
  unsetenv("SDL_JOYSTICK_DISABLE");
  platform::Application::setHeadless(true);
}

}  // namespace
