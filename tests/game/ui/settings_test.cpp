// The settings window: opening, closing and the painting of its two toggles.
#include <gtest/gtest.h>

#include "game/ui/settings_view.h"
#include "platform/render/sprite.h"
#include "tests/game/ui/screens_fixture.h"

using engine::senser::SenserInfo;
using game::ui::SettingsView;

namespace {

// The tests compare colours exactly, so both differ from each other in every visible channel, and
// a painting mix-up cannot pass by chance.
const platform::Color kOn{0.2f, 0.8f, 0.3f, 1}, kOff{0.6f, 0.6f, 0.65f, 1};

class Settings : public screens_test::ScreensTest {
 protected:
  // Each id is set before Initialize because the saved state is kept under it, as the file name
  // checked in the last test shows. Only sound gets a listener, so heard never records a change of
  // vibration.
  void SetUp() override {
    ScreensTest::SetUp();
    sound.setInstanceId(14230);
    vibration.setInstanceId(14231);
    sound.Initialize();
    vibration.Initialize();
    sound.onSwitch.Add([this](bool on) { heard.push_back(on); });
  }
  // Wires a view on an object that is still inactive and switches it on last, so its start-up code
  // finds every field filled. The step then lets that start-up run. The window itself is created
  // active, and the tests rely on the view to close it.
  SettingsView* Build(bool switchColor, bool switchSprite) {
    platform::SceneObject* o = Inactive("Settings");
    view = o->AddComponent<SettingsView>();
    window = tw.Create("Window", canvasObj->transform());
    view->_audioInfo = platform::Ref<SenserInfo>(&sound);
    view->_vibrationInfo = platform::Ref<SenserInfo>(&vibration);
    view->_window = platform::Ref<platform::SceneObject>(window);
    view->_switchColor = switchColor;
    view->_switchSprite = switchSprite;
    view->_turnOnColor = kOn;
    view->_turnOffColor = kOff;
    view->_audioEnableImage = platform::Ref<platform::Sprite>(&soundOn);
    view->_audioDisableImage = platform::Ref<platform::Sprite>(&soundOff);
    view->_vibroEnableImage = platform::Ref<platform::Sprite>(&vibroOn);
    view->_vibroDisableImage = platform::Ref<platform::Sprite>(&vibroOff);
    view->_openBtn = platform::Ref<platform::Button>(MakeButton("Open"));
    // Two close buttons, so that the close test can show the whole list is hooked up and not just
    // its first entry.
    view->_closeBtns = {platform::Ref<platform::Button>(MakeButton("X", window->transform())),
                        platform::Ref<platform::Button>(MakeButton("Back", window->transform()))};
    view->_audioBtn = platform::Ref<platform::Button>(MakeButton("Sound", window->transform()));
    view->_vibrateBtn = platform::Ref<platform::Button>(MakeButton("Vibration", window->transform()));
    o->SetActive(true);
    tw.Step();
    return view;
  }
  // The cast gives null if the button's graphic is not an Image. The callers use the result
  // unchecked, so a button passed here needs an Image as its target graphic.
  platform::Image* Face(platform::Button* b) const { return dynamic_cast<platform::Image*>(b->targetGraphic()); }

  SenserInfo sound, vibration;
  platform::Sprite soundOn, soundOff, vibroOn, vibroOff;
  SettingsView* view = nullptr;
  platform::SceneObject* window = nullptr;
  std::vector<bool> heard;
};

TEST_F(Settings, StartsClosedAndTheOpenButtonOpensAndPaints) {
  Build(true, true);
  EXPECT_FALSE(window->activeSelf());
  EXPECT_FALSE(view->isShowed());
  // Switched off while the window is closed, so opening has to paint the current state: sound in
  // the on look, vibration in the off look.
  vibration.SetEnable(false);
  view->_openBtn->Click();
  EXPECT_TRUE(view->isShowed());
  EXPECT_TRUE(window->activeSelf());
  EXPECT_EQ(Face(view->_audioBtn.get())->color(), kOn);
  EXPECT_EQ(Face(view->_audioBtn.get())->sprite(), &soundOn);
  EXPECT_EQ(Face(view->_vibrateBtn.get())->color(), kOff);
  EXPECT_EQ(Face(view->_vibrateBtn.get())->sprite(), &vibroOff);
}

TEST_F(Settings, TappingSoundSavesOffTellsTheListenersAndRepaints) {
  Build(true, true);
  view->Show();
  // Sound starts on, so a single tap turns it off.
  view->_audioBtn->Click();
  EXPECT_FALSE(sound.isEnable());
  // The exact list proves one notification per tap; a second one would make it longer.
  EXPECT_EQ(heard, std::vector<bool>{false});
  EXPECT_EQ(Face(view->_audioBtn.get())->color(), kOff);
  EXPECT_EQ(Face(view->_audioBtn.get())->sprite(), &soundOff);
  // Saved: a fresh asset with the same id reads it back.
  SenserInfo again;
  // Only the id links this object to the first one, so the value it reads must come from the save.
  again.setInstanceId(14230);
  again.Initialize();
  EXPECT_FALSE(again.isEnable());
  view->_vibrateBtn->Click();
  EXPECT_FALSE(vibration.isEnable());
  EXPECT_EQ(Face(view->_vibrateBtn.get())->sprite(), &vibroOff);
}

// Whether the view may change a button's colour and its sprite, each on its own.
struct Painting {
  bool color, sprite;
};

class SettingsPainting : public Settings, public ::testing::WithParamInterface<Painting> {};

TEST_P(SettingsPainting, ChangesOnlyWhatItIsToldTo) {
  Build(GetParam().color, GetParam().sprite);
  platform::Image* face = Face(view->_audioBtn.get());
  // Taken after Build, so with colour painting off the face must keep this value through both
  // calls below.
  const platform::Color before = face->color();
  // Called directly, without touching the sound asset, which limits the test to painting.
  view->OnSwitchedAudio(false);
  EXPECT_EQ(face->color(), GetParam().color ? kOff : before);
  // With sprites off the face still has none, so null is expected rather than a leftover picture.
  EXPECT_EQ(face->sprite(), GetParam().sprite ? &soundOff : nullptr);
  view->OnSwitchedAudio(true);
  EXPECT_EQ(face->color(), GetParam().color ? kOn : before);
  EXPECT_EQ(face->sprite(), GetParam().sprite ? &soundOn : nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsPainting,
                         ::testing::Values(Painting{true, true}, Painting{true, false}, Painting{false, true},
                                           Painting{false, false}),
                         [](const auto& i) {
                           // Gives readable case names, such as ColourNoSprite for {true, false}.
                           return std::string(i.param.color ? "Colour" : "NoColour") + (i.param.sprite ? "Sprite" : "NoSprite");
                         });

TEST_F(Settings, AnyCloseButtonClosesAndSwitchPanelOpensAgain) {
  Build(true, true);
  for (auto& close : view->_closeBtns) {
    // Shown again on every pass because the button before has closed the window.
    view->Show();
    close->Click();
    EXPECT_FALSE(view->isShowed());
    EXPECT_FALSE(window->activeSelf());
  }
  // The loop leaves the window closed, so the first switch opens it and the second closes it.
  view->SwitchPanel();
  EXPECT_TRUE(view->isShowed());
  view->SwitchPanel();
  EXPECT_FALSE(view->isShowed());
}

TEST_F(Settings, SettingASwitchToItsValueNeitherSavesNorTells) {
  Build(true, true);
  // Sound is already on, so this call must stop before both the save and the listeners.
  sound.SetEnable(true);
  EXPECT_TRUE(heard.empty());
  // The absent file also shows that Initialize in SetUp wrote nothing for this id.
  EXPECT_FALSE(std::filesystem::exists(data.path() / "data" / "engine.senser.DataSenser.14230.json"));
}

}  // namespace
