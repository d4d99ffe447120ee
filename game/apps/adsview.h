#pragma once
#include <string>

#include "game/apps/ads.h"
#include "platform/gui/gui.h"
#include "platform/runtime/world.h"

namespace apps::adsview {

// A caption, as the immediate-mode GUI draws it.
struct GUIContent {
  std::string text;
};

// Something drawn on top of the game in every GUI pass while enabled.
class GUIView : public platform::Component {
 public:
  virtual void Initialize(const GUIContent& content, const platform::gui::Rect& rect);
  virtual void Draw() = 0;
  void OnGUI() override;

  bool isEnable = false;
  const GUIContent& content() const { return _content; }
  const platform::gui::Rect& rect() const { return _rect; }

  // Screen height / 1920; sizes are authored for a 1080 x 1920 portrait screen.
  static float heightScaling;
  static void ComputeScaling();

 protected:
  GUIContent _content;
  platform::gui::Rect _rect;
};

class GUIBox : public GUIView {
 public:
  void Draw() override;
};

class GUIButton : public GUIView {
 public:
  using GUIView::Initialize;
  void Initialize(const GUIContent& content, const platform::gui::Rect& rect, Action onClick);
  void Draw() override;
  // Forgets the click handler (its owner is going away).
  void ClearOnClick() { _onClick = nullptr; }

 private:
  Action _onClick;
};

class GUIText : public GUIView {
 public:
  void Initialize(const GUIContent& content, const platform::gui::Rect& rect) override;
  void Initialize(const GUIContent& content, const platform::gui::Rect& rect, const std::string& text);
  void SetText(const std::string& text) { _text = text; }
  const std::string& text() const { return _text; }
  void Draw() override;

 private:
  std::string _text;
  platform::gui::GUIStyle _style;
};

// One fake ad screen: a scene object kept across scene loads, with its drawing components and
// a centred text showing the placement.
class Window {
 public:
  explicit Window(platform::SceneObject* windowObject);
  void ShowWindow(const std::string& placementName);
  void HideWindow();

  bool isEnable() const { return _isEnable; }
  platform::SceneObject* windowObject() const { return _windowObject.get(); }
  GUIText* text() const { return _text.get(); }

 private:
  platform::Ref<platform::SceneObject> _windowObject;
  platform::Ref<GUIText> _text;
  bool _isEnable = false;
};

}  // namespace apps::adsview
