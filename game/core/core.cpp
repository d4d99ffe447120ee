/*
 * Drives the game's phases and the global time scale. SwitchToStatue ends the old phase before it
 * starts the new one. CoreManager::Awake resets time before the derived OnInitialize runs, so a
 * scale chosen there is not overwritten.
 */
#include "game/core/statue_manager.h"
#include "game/core/time_manager.h"
#include "platform/core/time.h"

namespace core {

void StatueManager::SwitchToStatue(std::shared_ptr<IGameStatue> statue) {
  if (!statue) throw platform::ArgumentNullException();
  if (m_GameStatue_) m_GameStatue_->End();
  m_GameStatue_ = std::move(statue);
  m_GameStatue_->Start();
}

void CoreManager::Awake() {
  TimeManager::Initialize();
  OnInitialize();
}

}  // namespace core

namespace {
constexpr float kStepPerScale = 0.02f;
// The physics step shrinks with the scale: 0.5 gives 0.5 * 0.02 = 0.01.
void Apply(float scale) {
  platform::Time::setTimeScale(scale);
  platform::Time::setFixedDeltaTime(scale * kStepPerScale);
}
}  // namespace

void TimeManager::Initialize() {
  platform::Time::setTimeScale(1);
  defaultScale_ = 1;
  platform::Time::setSleepTimeout(platform::Time::NeverSleep);
}

void TimeManager::PauseGame() { Apply(0); }
void TimeManager::PauseSlow() { Apply(0.0001f); }
void TimeManager::SetTimeScale(float scale) { Apply(scale); }
void TimeManager::ContinueGame() { Apply(defaultScale_); }
