// Desktop habits: Esc or a lost window focus pauses a level being played; the next press resumes.
#include <gtest/gtest.h>

#include "game/ui/desktop_pause.h"
#include "tests/game/ui/screens_fixture.h"

using game::ui::DesktopPause;

namespace {

// Checks when DesktopPause stops and restarts the clock: on lost focus or Esc while a level is
// being played, and on the next press. Each test moves the game into a state, feeds input one
// frame at a time through Frame, and reads the result through Paused or Running. Those two demand
// that time scale, overlay and flag all agree, so a half-done change satisfies neither.
class Pause : public screens_test::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    gm = MakeGameManager();
    // The overlay starts switched on; the pause has to hide it by the end of the first frame.
    overlay = tw.Create("Overlay", canvasObj->transform());
    platform::SceneObject* o = Inactive("Pause");
    pause = o->AddComponent<DesktopPause>();
    pause->_overlay = platform::Ref<platform::SceneObject>(overlay);
    o->SetActive(true);
    Frame();
  }
  void TearDown() override {
    // Focus is application-wide state, so a test that lost it must not pass that on to the next.
    platform::Application::setFocused(true);
    ScreensTest::TearDown();
  }
  // Each call states everything held in that frame, so a key left out has been released.
  void Frame(std::vector<std::string> keys = {}, bool down = false) {
    platform::Input::BeginFrame();
    platform::Input::Apply({down, {100, 100}, std::move(keys), {0, 0}});
    tw.Step();
  }
  bool Paused() const { return platform::Time::timeScale() == 0 && overlay->activeSelf() && pause->isPaused(); }
  bool Running() const { return platform::Time::timeScale() > 0 && !overlay->activeSelf() && !pause->isPaused(); }
  GameManager* gm = nullptr;
  platform::SceneObject* overlay = nullptr;
  DesktopPause* pause = nullptr;
};

TEST_F(Pause, LosingFocusWhilePlayingPausesAndFocusBackResumes) {
  EXPECT_FALSE(overlay->activeSelf());
  gm->MakeStarted();
  platform::Application::setFocused(false);
  Frame();
  EXPECT_TRUE(Paused());
  const double clock = platform::Time::time();
  Frame();
  Frame();
  EXPECT_EQ(platform::Time::time(), clock);
  platform::Application::setFocused(true);
  Frame();
  EXPECT_TRUE(Running());
}

TEST_F(Pause, EscPausesAndTheNextPressResumes) {
  gm->MakeStarted();
  Frame({"escape"});
  EXPECT_TRUE(Paused());
  // Holding Esc on is not a new press.
  Frame({"escape"});
  // Letting go of Esc does not resume either; only a new press does.
  Frame();
  EXPECT_TRUE(Paused());
  Frame({}, true);
  EXPECT_TRUE(Running());
  Frame({"escape"});
  EXPECT_TRUE(Paused());
  // Releases Esc, so that space is the only new key in the next frame.
  Frame();
  Frame({"space"});
  EXPECT_TRUE(Running());
}

TEST_F(Pause, NothingPausesOutsideALevelBeingPlayed) {
  platform::Application::setFocused(false);
  Frame({"escape"});
  EXPECT_TRUE(Running());
  // Focus returns before the level starts, leaving Esc after completion as the one thing that
  // could pause.
  platform::Application::setFocused(true);
  Frame();
  gm->MakeStarted();
  gm->MakeCompleted();
  Frame({"escape"});
  EXPECT_TRUE(Running());
}

TEST_F(Pause, SwitchingThePauseOffResumes) {
  gm->MakeStarted();
  Frame({"escape"});
  pause->sceneObject()->SetActive(false);
  // Checked without a further frame: a pause switched off must give time back itself, as it would
  // no longer be there to do so.
  EXPECT_EQ(platform::Time::timeScale(), 1);
}

}  // namespace
