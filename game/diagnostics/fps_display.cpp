/*
 * Draws a debug overlay of smoothed frame timings. FPSDisplay and FrameCostDisplay blend new
 * readings into stored values in Update and print them as rows in OnGUI, while DiagnosticsOverlay
 * switches the object that carries them on and off by key. InstallDiagnosticsOverlay builds both
 * objects in a world and keeps the root across scene loads.
 */
#include "game/diagnostics/fps_display.h"

#include <cmath>

#include <fmt/format.h>

#include "game/diagnostics/gui_display.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/runtime/world.h"

namespace engine {

namespace {
// Exponential smoothing: a tenth of the way to each new reading.
constexpr float kSmoothing = 0.1f;
const platform::Color kBlue{0, 0, 1, 1};

// Half away from zero, as the overlay's number formats round.
double RoundTo(double v, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(v * scale) / scale;
}
}  // namespace

// Starting from 0, the value covers a tenth of the gap per update: at a steady 20 ms it reads 2,
// then 3.8, then 5.42 ms, closing in on 20.
void FPSDisplay::Update() { deltaTime += (platform::Time::unscaledDeltaTime() - deltaTime) * kSmoothing; }

std::string FPSDisplay::Format(float dt) {
  const double ms = RoundTo(static_cast<double>(dt) * 1000.0, 1);
  // 0.0167 s gives 16.7 ms, and 1 / 0.0167 = 59.88 is shown as 60 fps.
  const double fps = RoundTo(1.0 / static_cast<double>(dt), 0);
  return fmt::format("{:.1f} ms ({:.0f} fps)", ms, fps);
}

void FPSDisplay::OnGUI() { GUIDisplay::MakeLabel(Format(deltaTime), 0, kBlue, GUISide::Left); }

void FrameCostDisplay::Update() {
  for (int i = 0; i < platform::kFrameSystemCount; ++i) {
    const float now = static_cast<float>(platform::FrameStats::LastCost(static_cast<platform::FrameSystem>(i)));
    costs_[i] += (now - costs_[i]) * kSmoothing;
  }
}

std::string FrameCostDisplay::Format(platform::FrameSystem system, float seconds) {
  return fmt::format("{} {:.2f} ms", platform::FrameStats::Name(system), RoundTo(seconds * 1000.0, 2));
}

void FrameCostDisplay::OnGUI() {
  for (int i = 0; i < platform::kFrameSystemCount; ++i) {
    const auto s = static_cast<platform::FrameSystem>(i);
    GUIDisplay::MakeLabel(Format(s, costs_[i]), _firstRow + i, kBlue, GUISide::Left);
  }
}

void DiagnosticsOverlay::Awake() { SetVisible(_visibleAtStart); }

void DiagnosticsOverlay::Update() {
  // An empty key name turns the toggle off.
  if (!_toggleKey.empty() && platform::Input::GetKeyDown(_toggleKey)) SetVisible(!visible());
}

bool DiagnosticsOverlay::visible() const {
  platform::SceneObject* o = _overlay.get();
  return o && o->activeSelf();
}

void DiagnosticsOverlay::SetVisible(bool v) {
  if (platform::SceneObject* o = _overlay.get()) o->SetActive(v);
}

platform::SceneObject* InstallDiagnosticsOverlay(platform::World& world) {
  platform::SceneObject* root = world.CreateObject("Diagnostics");
  platform::SceneObject* rows = world.CreateObject("Overlay", root->transform());
  // Switched off before the components are added, so the rows start hidden. The toggle goes on the
  // root, which stays active while the rows are off.
  rows->SetActive(false);
  rows->AddComponent<FPSDisplay>();
  rows->AddComponent<FrameCostDisplay>();
  auto* overlay = root->AddComponent<DiagnosticsOverlay>();
  overlay->_overlay = rows;
  world.KeepAcrossLoads(root);
  return root;
}

void RegisterDiagnosticsTypes() {
  auto& r = platform::TypeRegistry::get();
  r.Component<FPSDisplay>("FPSDisplay");
  r.Component<FrameCostDisplay>("FrameCostDisplay");
  r.Component<DiagnosticsOverlay>("DiagnosticsOverlay");
}

}  // namespace engine
