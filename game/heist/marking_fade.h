#pragma once
#include <memory>

#include "game/flow/coroutine_template.h"
#include "platform/render/renderer.h"
#include "platform/runtime/scene_object.h"
#include "platform/ui/ui.h"

namespace game::heist {

// Fades a ground marking (its sprite and its caption) to transparent over `seconds`, then switches
// the owner's object off. `handle` is the owner's running fade, stopped first.
inline void FadeOutMarking(platform::Component* owner, platform::Ref<platform::SpriteRenderer> sprite,
                           platform::Ref<platform::Text> text, const platform::Color& fallback, float seconds,
                           std::shared_ptr<CoroutineItem>& handle) {
  using platform::Color;
  const Color spriteFrom = sprite ? sprite->color() : fallback;
  const Color textFrom = text ? text->color() : fallback;
  Color spriteTo = spriteFrom, textTo = textFrom;
  spriteTo.a = 0;
  textTo.a = 0;
  if (handle) handle->Stop();
  handle = CoroutineTemplate::LerpCoroutine(
      owner, seconds, 0.f, 1.f,
      [sprite, text, spriteFrom, spriteTo, textFrom, textTo](float v) {
        if (sprite) sprite->setColor(Color::Lerp(spriteFrom, spriteTo, v));
        if (text) text->setColor(Color::Lerp(textFrom, textTo, v));
      },
      [owner] { owner->sceneObject()->SetActive(false); });
}

}  // namespace game::heist
