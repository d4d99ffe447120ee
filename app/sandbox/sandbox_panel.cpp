/*
 * Ties three optional widgets to one component; a missing one only switches off its own part.
 */
#include "app/sandbox/sandbox_panel.h"

#include <cmath>

#include "platform/core/time.h"

namespace sandbox {

using namespace platform;

void SandboxPanel::Start() {
  if (_button) _button->onClick.Add(this, &SandboxPanel::Clicked);
}

void SandboxPanel::OnDestroy() {
  if (_button) _button->onClick.Remove(this, &SandboxPanel::Clicked);
}

void SandboxPanel::Clicked() {
  ++clicks_;
  if (_label) _label->setText("Clicks: " + std::to_string(clicks_));
}

void SandboxPanel::Update() {
  if (!_bar || _sweepSeconds <= 0) return;
  // A triangle wave: with _sweepSeconds 4, second 3 fills 0.75 and second 6 gives t 1.5, so 0.5.
  const double t = std::fmod(Time::time() / _sweepSeconds, 2.0);
  _bar->setFillAmount(static_cast<float>(t < 1 ? t : 2 - t));
}

}  // namespace sandbox
