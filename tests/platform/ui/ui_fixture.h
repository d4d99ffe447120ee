/*
 * Gives UI tests a world with one canvas, its raycaster and an event system, plus helpers to add
 * elements and play pointer input. Input and Screen are global state, so both are set before a
 * test and put back after it.
 */
#pragma once
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/input/joystick.h"
#include "platform/core/screen.h"
#include "platform/ui/register.h"
#include "platform/render/camera.h"
#include "platform/gui/font.h"
#include "platform/ui/ui.h"
#include "tests/testkit/test_world.h"

// A 540 x 960 screen with a screen-space canvas of reference 1080 x 1920 (scale 0.5).
class UITest : public ::testing::Test {
 protected:
  // Types are registered and the screen sized before any component is added. Derived fixtures must
  // call this before Element.
  void SetUp() override {
    platform::RegisterUITypes();
    platform::Input::Reset();
    platform::Screen::SetSize(540, 960);
    canvasObj = tw.Create("Canvas");
    canvasObj->AddComponent<platform::UIRect>();
    canvas = canvasObj->AddComponent<platform::Canvas>();
    raycaster = canvasObj->AddComponent<platform::GraphicRaycaster>();
    events = tw.Create("Events")->AddComponent<platform::EventSystem>();
  }
  void TearDown() override {
    platform::Input::Reset();
    platform::Screen::SetSize(platform::Screen::DefaultWidth, platform::Screen::DefaultHeight);
  }
  // A child element with an image, anchored at the canvas centre unless changed.
  platform::UIRect* Element(const char* name, platform::Vec2 size, platform::Vec2 position,
                            platform::Transform* parent = nullptr) {
    auto* o = tw.Create(name, parent ? parent : canvasObj->transform());
    auto* r = o->AddComponent<platform::UIRect>();
    r->_size = size;
    r->_position = position;
    o->AddComponent<platform::Image>();
    return r;
  }
  // The order matters: the pointer is set after the new input frame begins and before the world
  // steps, so that this step sees it.
  void Frame(bool down, platform::Vec2 at) {
    platform::Input::BeginFrame();
    platform::Input::SetPointer(down, at);
    tw.Step();
  }
  void Tap(platform::Vec2 at) {
    Frame(true, at);
    Frame(false, at);
  }
  testkit::TestWorld tw;
  // These point into the world held by tw and are not owned here.
  platform::SceneObject* canvasObj = nullptr;
  platform::Canvas* canvas = nullptr;
  platform::GraphicRaycaster* raycaster = nullptr;
  platform::EventSystem* events = nullptr;
};
