// The game's sounds follow the saved sound switch: off silences the mixer at once.
#include <gtest/gtest.h>

#include "game/level/flow_core_types.h"
#include "game/senser/game_sounds.h"
#include "game/senser/senser_info.h"
#include "platform/assets/asset_database.h"
#include "tests/platform/audio/audio_fixture.h"

using engine::senser::SenserInfo;
using game::senser::GameSounds;
using platform::Audio;

namespace {

// The switches are members of the fixture, while GameSounds is static and outlives each test.
class Sounds : public audio_test::DiskAudio {
 protected:
  void SetUp() override {
    DiskAudio::SetUp();
    game::RegisterFlowCoreTypes();
    // Saved switches go to a temporary folder, so an "off" stored by one test cannot silence
    // another.
    platform::Application::setPersistentDataPath(data.path());
    // A saved state is found again by instance id, so the two switches need different ones.
    sound.setInstanceId(14230);
    vibration.setInstanceId(14231);
    GameSounds::Reset();
  }
  void TearDown() override {
    // Reset comes first, while the switches whose addresses were given to Use still exist.
    GameSounds::Reset();
    DiskAudio::TearDown();
  }
  testkit::TempDir data;
  SenserInfo sound, vibration;
};

TEST_F(Sounds, PlayWhileTheSwitchIsOn) {
  GameSounds::Use(&sound, &vibration);
  EXPECT_TRUE(GameSounds::Play("blow"));
  Listen(200);
  EXPECT_GT(Peak(), 1000);
}

TEST_F(Sounds, SwitchingSoundOffSilencesWhatPlaysAndWhatComes) {
  GameSounds::Use(&sound, &vibration);
  EXPECT_TRUE(GameSounds::Play("win"));
  EXPECT_TRUE(GameSounds::PlayLoop("hose"));
  // Nothing is called on GameSounds between this toggle and the checks, so the change of the
  // switch alone must stop both the single sound and the loop.
  sound.SwitchEnable();
  EXPECT_TRUE(Audio::muted());
  EXPECT_FALSE(Audio::IsPlaying("win"));
  EXPECT_FALSE(Audio::IsPlaying("hose"));
  EXPECT_FALSE(GameSounds::Play("coin"));
  EXPECT_FALSE(GameSounds::PlayLoop("hose"));
  // And back on, sounds play again.
  sound.SwitchEnable();
  EXPECT_FALSE(Audio::muted());
  EXPECT_TRUE(GameSounds::Play("coin"));
}

TEST_F(Sounds, ASwitchSavedOffKeepsTheNextRunQuiet) {
  sound.SetEnable(false);
  // A second object with the same id plays the part of the next run: it shares only the saved
  // state with the first.
  SenserInfo saved;
  saved.setInstanceId(14230);
  saved.Initialize();
  GameSounds::Use(&saved, &vibration);
  EXPECT_TRUE(Audio::muted());
  EXPECT_FALSE(GameSounds::Play("tap"));
}

TEST_F(Sounds, VibrationOffSendsNoPulse) {
  vibration.SetEnable(false);
  GameSounds::Use(&sound, &vibration);
  // The pulse count is kept for the whole process, so the test compares it with its earlier value
  // and not with zero.
  const int64_t before = platform::Haptics::pulsedCount();
  EXPECT_FALSE(GameSounds::Vibrate());
  EXPECT_EQ(platform::Haptics::pulsedCount(), before);
}

TEST_F(Sounds, WithoutSwitchesGivenTheGameAssetsAreUsed) {
  // Use is not called in this test, so GameSounds has to find the switches itself among freshly
  // loaded assets.
  platform::AssetDatabase::get().Clear();
  ASSERT_NE(GameSounds::sound(), nullptr);
  EXPECT_EQ(GameSounds::sound()->instanceId(), 14230);
  ASSERT_NE(GameSounds::vibration(), nullptr);
  EXPECT_NE(GameSounds::vibration()->instanceId(), 14230);
  GameSounds::sound()->SetEnable(false);
  EXPECT_FALSE(GameSounds::Play("tap"));
  // Reloaded assets are followed again: the saved "off" still holds.
  platform::AssetDatabase::get().Clear();
  ASSERT_NE(GameSounds::sound(), nullptr);
  EXPECT_FALSE(GameSounds::sound()->isEnable());
  EXPECT_FALSE(GameSounds::Play("tap"));
  GameSounds::sound()->SetEnable(true);
  EXPECT_TRUE(GameSounds::Play("tap"));
  platform::AssetDatabase::get().Clear();
}

}  // namespace
