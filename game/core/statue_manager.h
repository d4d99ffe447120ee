#pragma once
#include <memory>

#include "game/core/game_statue.h"
#include "platform/runtime/component.h"

namespace core {

// Owns the current game statue: switching ends the old one and starts the new one.
class StatueManager : public platform::Component {
 protected:
  const std::shared_ptr<IGameStatue>& m_GameStatue() const { return m_GameStatue_; }
  void SwitchToStatue(std::shared_ptr<IGameStatue> statue);

 private:
  std::shared_ptr<IGameStatue> m_GameStatue_;
};

// Start-up base of the main scene's manager: time back to normal, then the derived set-up.
class CoreManager : public StatueManager {
 public:
  // A derived manager with its own Awake calls this one first.
  void Awake() override;

 protected:
  virtual void OnInitialize() = 0;
};

}  // namespace core
