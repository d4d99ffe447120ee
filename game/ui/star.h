#pragma once
#include <cstdint>
#include <string>

#include "game/ui/ui_pop.h"
#include "platform/anim/animator.h"
#include "platform/assets/registry.h"
#include "platform/runtime/component.h"
#include "platform/ui/ui.h"

// One star of the play and win panels. Filling fires the animation trigger "fill" on its
// animator, when it has one, and shows its filled picture with a pop and a sound.
class Star : public platform::Component {
 public:
  template <class T>
  static void ReflectStar(platform::TypeBuilder<T>& b) {
    b.field("_animator", &Star::_animator)
        .field("_index", &Star::_index)
        .field("_fillImage", &Star::_fillImage)
        .field("_sound", &Star::_sound);
  }
  static void Reflect(platform::TypeBuilder<Star>& b) { ReflectStar(b); }

  void Init(int32_t starIndex) { _index = starIndex; }
  virtual void Fill();
  int32_t index() const { return _index; }
  int32_t fillParamID() const { return _fillParamID; }
  // The filled picture shows.
  bool isFilled() const { return filled_; }

  platform::Ref<platform::Animator> _animator;
  int32_t _fillParamID = 0;
  int32_t _index = 0;
  // The look of a filled star, hidden until it fills.
  platform::Ref<platform::Image> _fillImage;
  std::string _sound = "star";

 private:
  bool filled_ = false;
  game::ui::UIPop pop_;
};
