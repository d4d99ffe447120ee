/*
 * Fills a star: the animator and the picture are both optional, and an empty sound name keeps it
 * silent.
 */
#include "game/ui/star.h"

#include "game/senser/game_sounds.h"
#include "platform/runtime/scene_object.h"

void Star::Fill() {
  // Looked up before the trigger fires, as the field starts at 0.
  _fillParamID = platform::Animator::ParameterId("fill");
  if (auto* a = _animator.get()) a->FireTrigger(_fillParamID);
  filled_ = true;
  if (auto* img = _fillImage.get()) {
    img->sceneObject()->SetActive(true);
    img->setEnabled(true);
    pop_.Play(*this, img->GetComponent<platform::UIRect>(), 0.35f, 1.35f, true);
  }
  if (!_sound.empty()) game::senser::GameSounds::Play(_sound);
}
