#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "game/flow/coroutine_item.h"
#include "platform/assets/registry.h"
#include "platform/core/event.h"
#include "platform/curve/curve.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/ui.h"

namespace game::heist {

class CharacterController;

// One bundle of notes: released by a machine, picked up by touch, flown onto the back and
// from there onto a pile, where it is banked.
class Money : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<Money>& b);
  Money();

  void PickUp();
  void ActivateTrigger();
  // Flies to `localPos` in `collector`'s frame; `verticalMoveCurve` and `horizontalMoveCurve`
  // (both or neither) add an arc. Calls `onEndAction` with the price on landing.
  void MoveToCollector(platform::Transform* collector, const platform::Vec3& localPos,
                       std::function<void(int32_t)> onEndAction, const platform::Curve* verticalMoveCurve,
                       const platform::Curve* horizontalMoveCurve, bool inactiveAfterMove);
  // The bundle's own box, whatever way it is turned.
  platform::Vec3 GetBoundsSize();
  void Scatter(float force, const platform::Vec3& explosionDirection);

  bool isMoving() const;
  int32_t price() const { return _price; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnTriggerEnter(platform::Collider& other) override;
  void OnTriggerExit(platform::Collider& other) override;

  // Authored fields.
  int32_t _playerLayer = 0;
  platform::Ref<platform::Collider> _collider;
  platform::Ref<platform::Collider> _trigger;
  platform::Ref<platform::RigidBody> _rigidBody;
  platform::Ref<platform::Renderer> _renderer;
  float _moveToCollectorTime = 1;
  int32_t _price = 1;
  float _pickUpDelay = 0.5f;
  float _scatterPickUpDelay = 2;

 private:
  // The character behind a collider of the player's layers, or null.
  CharacterController* CharacterOf(platform::Collider& other) const;
  bool _waitForShockEnd = false;
  platform::Ref<CharacterController> _characterController;
  std::shared_ptr<CoroutineItem> moveCor_;
};

// The stack of bundles on the robber's back, in columns of _maxMoneyHeight.
class MoneyHolder : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<MoneyHolder>& b);

  // Shared by every holder: a bundle was added / the stack is or became empty.
  static inline platform::Event<> OnFill;
  static inline platform::Event<> OnEmpty;

  void PickUp(Money* money);
  // The top bundle, or null (and OnEmpty) when there is none.
  Money* GetMoney();
  void ScatterMoney(const platform::Vec3& direction);

  size_t count() const { return _money.size(); }
  platform::Vec3 offset() const { return _offset; }

  // Authored fields.
  int32_t _maxMoneyHeight = 40;
  float _scatterForce = 2;
  // An arc for the flight onto the back (height and depth over the flight); without keys the
  // bundle flies straight.
  platform::Curve _pickUpVerticalTrajectory;
  platform::Curve _pickUpHorizontalTrajectory;

 private:
  std::vector<platform::Ref<Money>> _money;
  platform::Vec3 _offset{0, 0, 0};
};

// A pile that bundles fly onto, row by row and layer by layer; each landing banks its price.
// A full pile keeps taking bundles: they land on the first layer and vanish.
class MoneyCollector : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<MoneyCollector>& b);

  void Start() override;
  void Collect(Money* money);

  platform::Vec3 curMoneyPoint() const { return _curMoneyPoint; }
  bool limitExceeded() const { return _limitExceeded; }
  int32_t landed() const { return landed_; }

  // Authored fields.
  platform::Curve _moveVerticalTrajectory;
  platform::Curve _moveHorizontalTrajectory;
  platform::Vec3 _minMoneyPoint{0, 0, 0};
  platform::Vec3 _maxMoneyPoint{0, 0, 0};

 private:
  void Collected(int32_t count);
  platform::Vec3 _curMoneyPoint{0, 0, 0};
  bool _limitExceeded = false;
  int32_t landed_ = 0;
};

// A marked spot (the van's open back) where the stack is unloaded onto a pile, faster the
// longer the robber stays; it blinks while he carries money.
class CollectArea : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<CollectArea>& b);

  void Enabled();
  void Disable();
  void Hide();

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnTriggerEnter(platform::Collider& other) override;
  void OnTriggerExit(platform::Collider& other) override;

  bool isEnabled() const { return _enabled; }
  bool isCollecting() const { return static_cast<bool>(_moneyHolder); }
  float curCollectSpeed() const { return _curCollectSpeed; }

  platform::Event<> OnStartCollect;
  platform::Event<> OnStopCollect;

  // Authored fields.
  float _collectMinSpeed = 5;
  float _collectMaxSpeed = 25;
  float _acceleration = 1;
  platform::Ref<MoneyCollector> _moneyCollector;
  platform::Ref<platform::SpriteRenderer> _sprite;
  platform::Ref<platform::Text> _text;
  float _fadeTime = 0.2f;
  float _iridescentTime = 1;
  platform::Color _enabledColor{0, 1, 0, 1};

 private:
  void SetColors(const platform::Color& sprite, const platform::Color& text);
  platform::Color _baseColor{1, 1, 1, 1};
  bool _enabled = false;
  platform::Ref<MoneyHolder> _moneyHolder;
  float _curCollectProgress = 0;
  float _curCollectSpeed = 0;
  std::shared_ptr<CoroutineItem> hideCor_;
};

// Triangle wave: rises from 0 to length and falls back, period 2 × length in t.
float PingPong(float t, float length);

}  // namespace game::heist
