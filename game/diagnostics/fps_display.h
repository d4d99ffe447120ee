#pragma once
#include <array>
#include <string>

#include "platform/assets/registry.h"
#include "platform/runtime/component.h"
#include "platform/runtime/frame_stats.h"

namespace engine {

// The smoothed frame time and frame rate at row 0, in blue, on the left.
class FPSDisplay : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<FPSDisplay>&) {}
  void Update() override;
  void OnGUI() override;
  // "16.7 ms (60 fps)".
  static std::string Format(float deltaTime);

  // Seconds, smoothed over real (unscaled) frame times.
  float deltaTime = 0;
};

// What each system of the frame loop cost, smoothed as FPSDisplay smooths the frame time,
// one row each from `_firstRow`: "physics 0.42 ms".
class FrameCostDisplay : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<FrameCostDisplay>& b) { b.field("_firstRow", &FrameCostDisplay::_firstRow); }
  void Update() override;
  void OnGUI() override;
  static std::string Format(platform::FrameSystem system, float seconds);
  float cost(platform::FrameSystem system) const { return costs_[static_cast<int>(system)]; }

  int _firstRow = 1;

 private:
  std::array<float, platform::kFrameSystemCount> costs_{};
};

// Shows and hides the overlay object on a key (F3 in the game); hidden at start unless set.
class DiagnosticsOverlay : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<DiagnosticsOverlay>& b) {
    b.field("_overlay", &DiagnosticsOverlay::_overlay)
        .field("_toggleKey", &DiagnosticsOverlay::_toggleKey)
        .field("_visibleAtStart", &DiagnosticsOverlay::_visibleAtStart);
  }
  void Awake() override;
  void Update() override;
  bool visible() const;
  void SetVisible(bool visible);

  platform::Ref<platform::SceneObject> _overlay;
  std::string _toggleKey = "f3";
  bool _visibleAtStart = false;
};

// The overlay of the game: an object kept across scene loads with the frame-time row and the
// per-system rows, hidden until F3.
platform::SceneObject* InstallDiagnosticsOverlay(platform::World& world);

void RegisterDiagnosticsTypes();

}  // namespace engine
