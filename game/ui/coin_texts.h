#pragma once
#include <memory>

#include "game/coin/coins_counter.h"
#include "game/coin/coins_data.h"
#include "game/ui/ui_pop.h"
#include "platform/anim/animator.h"
#include "platform/assets/registry.h"
#include "platform/runtime/component.h"
#include "platform/ui/ui.h"

namespace game::ui::coin {

// A label with the wallet's total, rewritten on every change.
class TotalCoinsText : public platform::Component {
 public:
  template <class T>
  static void ReflectText(platform::TypeBuilder<T>& b) {
    b.field("_textTotalCoins", &TotalCoinsText::_textTotalCoins).field("_coinsInfo", &TotalCoinsText::_coinsInfo);
  }
  static void Reflect(platform::TypeBuilder<TotalCoinsText>& b) { ReflectText(b); }
  void OnEnable() override;
  void OnDisable() override;

  platform::Ref<platform::Text> _textTotalCoins;
  platform::Ref<engine::coin::CoinsData> _coinsInfo;

 protected:
  virtual void OnUpdateCoins(engine::coin::ParametersUpdate data);

 private:
  void Changed(engine::coin::ParametersUpdate data) { OnUpdateCoins(data); }
};

// A coin label that counts earned coins up over about a second and plays "collect".
class TotalCoinsCountText : public TotalCoinsText {
 public:
  static void Reflect(platform::TypeBuilder<TotalCoinsCountText>& b) {
    ReflectText(b);
    b.field("_timeCounting", &TotalCoinsCountText::_timeCounting)
        .field("_smouth", &TotalCoinsCountText::_smouth)
        .field("_animator", &TotalCoinsCountText::_animator)
        .field("_popTarget", &TotalCoinsCountText::_popTarget);
  }
  TotalCoinsCountText() = default;
  // A copy counts with a counter of its own, made when it is enabled.
  TotalCoinsCountText(const TotalCoinsCountText& o)
      : TotalCoinsText(o), _timeCounting(o._timeCounting), _smouth(o._smouth), _animator(o._animator),
        _popTarget(o._popTarget) {}
  void OnEnable() override;
  void Start() override;
  // Editor limits of the two times.
  void Validate() override;
  engine::coin::CoinsCounter* counter() const { return m_Counter.get(); }
  int32_t collectParamID() const { return _collectParamID; }
  // "collect" plays this many times so far.
  int collects() const { return collects_; }

  float _timeCounting = 1;
  float _smouth = 0.1f;
  platform::Ref<platform::Animator> _animator;
  // What pops on "collect" (the coin icon), besides the animator's trigger.
  platform::Ref<platform::UIRect> _popTarget;

 protected:
  void OnUpdateCoins(engine::coin::ParametersUpdate data) override;

 private:
  int32_t _collectParamID = 0;
  std::unique_ptr<engine::coin::CoinsCounter> m_Counter;
  int collects_ = 0;
  UIPop pop_;
};

}  // namespace game::ui::coin
