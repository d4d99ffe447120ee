#pragma once
#include "platform/assets/registry.h"
#include "platform/render/sprite.h"
#include "platform/runtime/component.h"

namespace InspectorProgramming {

// Hides the system cursor or gives it another picture (desktop builds). Its operations
// "TurnCursor" and "SetTextureToCursor" are meant for buttons and authored events.
class CursorReplacement : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<CursorReplacement>& b) {
    b.field("_cursorTexture", &CursorReplacement::_cursorTexture)
        .field("_isHideCursor", &CursorReplacement::_isHideCursor);
  }
  CursorReplacement();
  CursorReplacement(const CursorReplacement& o);

  // Takes the CursorReplacement of its own object and switches it off until hiding is on.
  void Awake() override;
  void Update() override;

  // Flips hiding; the per-frame re-hiding runs exactly while hiding is on.
  void TurnCursor();
  // Hiding off first, then the picture, its hot spot at the corner.
  void SetTextureToCursor();

  platform::Ref<platform::Sprite> _cursorTexture;
  bool _isHideCursor = false;
  platform::Ref<CursorReplacement> _cursorReplacement;

 private:
  void RegisterOperations();
};

}  // namespace InspectorProgramming
