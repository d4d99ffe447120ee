#pragma once
#include <cstdint>
#include <memory>

#include "game/flow/coroutine_item.h"
#include "game/heist/played_level.h"
#include "platform/anim/animator.h"
#include "platform/assets/registry.h"
#include "platform/core/event.h"
#include "platform/render/renderer.h"
#include "platform/runtime/runtime.h"
#include "platform/timeline/cutscene_player.h"
#include "platform/ui/ui.h"

namespace game::heist {

class ActionLoadingBar;
class CharacterController;
class CollectArea;

// The marking by the van: inert until the level's minimum is banked, then blinking; standing
// in it fills a bar, the robber walks into the van, the level completes and the van drives off.
class LeaveArea : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<LeaveArea>& b);

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnTriggerEnter(platform::Collider& other) override;
  void OnTriggerExit(platform::Collider& other) override;

  bool isEnabled() const { return _enabled; }
  bool isPreparing() const { return static_cast<bool>(_playerController); }

  platform::Event<> OnStartLeave;
  platform::Event<> OnCancelLeave;

  // Authored fields.
  float _prepareTime = 2;
  platform::Ref<ActionLoadingBar> _prepareBar;
  platform::Ref<platform::Transform> _leaveTarget;
  platform::Ref<platform::CutscenePlayer> _leaveCutscene;
  platform::Ref<platform::SpriteRenderer> _sprite;
  platform::Ref<platform::Text> _text;
  float _fadeTime = 0.2f;
  float _iridescentTime = 1;
  platform::Color _enabledColor{0, 1, 0, 1};

 private:
  void OnCollectMoney(int32_t count);
  void Leave();
  void StartCutscene();
  void HideGraphics();
  void SetColors(const platform::Color& c);
  static CharacterController* CharacterOf(platform::Collider& other);

  platform::Color _baseColor{1, 1, 1, 1};
  bool _enabled = false;
  platform::Ref<CharacterController> _playerController;
  platform::Ref<PlayedLevel> level_;
  platform::Ref<CharacterController> leaving_;
  std::shared_ptr<CoroutineItem> hideCor_;
};

// The getaway van: opens its side door while the robber prepares to leave and its back doors
// while he unloads.
class Van : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<Van>& b);

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  void OpenLeaveDoor();
  void CloseLeaveDoor();
  void OpenBackDoors();
  void CloseBackDoors();

  // Authored fields.
  platform::Ref<platform::Animator> _animator;
  platform::Ref<LeaveArea> _leaveArea;
  platform::Ref<CollectArea> _collectArea;

 private:
  void Fire(int32_t id);
  int32_t openLeaveId_ = 0, closeLeaveId_ = 0, openBackId_ = 0, closeBackId_ = 0;
  bool subscribed_ = false;
};

// The win panel's money counter: the level's money plus a star bonus, counted up.
class Reward : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<Reward>& b);

  void Show();
  // The bonus for a level progress p.
  int32_t BonusFor(float progress) const;

  // Authored fields.
  platform::Ref<platform::Animator> _animator;
  platform::Ref<platform::Text> _moneyCountText;
  float _moneyCalculateTime = 1;
  int32_t _bonusOneStar = 100;
  int32_t _bonusTwoStar = 250;
  int32_t _bonusThreeStar = 500;

 private:
  int32_t _showParamID = 0;
  std::shared_ptr<CoroutineItem> countCor_;
};

// A floating marker that bobs and pulses over the next goal until the robber touches it.
class TargetPointer : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<TargetPointer>& b);

  void Start() override;
  void Update() override;
  void OnTriggerEnter(platform::Collider& other) override;

  bool isActive() const { return _active; }

  // Authored fields.
  float _moveInterval = 1;
  float _moveAmplitude = 0.5f;
  float _scaleInterval = 1;
  float _scaleAmplitude = 0.1f;

 private:
  platform::Vec3 _startPos{0, 0, 0};
  platform::Vec3 _startScale{1, 1, 1};
  bool _active = true;
  std::shared_ptr<CoroutineItem> shrinkCor_;
};

}  // namespace game::heist
