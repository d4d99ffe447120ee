/*
 * Hides the system cursor frame by frame while a flag is set, or swaps its picture for a sprite's
 * pixels. Both constructors register the two named operations, so a copy answers to them as well.
 * TurnCursor moves the flag and the enabled state together, and SetTextureToCursor goes through it
 * to end hiding before the picture changes.
 */
#include "game/actions/cursor_replacement.h"

#include <cstring>

#include "platform/input/input.h"

namespace InspectorProgramming {

CursorReplacement::CursorReplacement() { RegisterOperations(); }

CursorReplacement::CursorReplacement(const CursorReplacement& o)
    : Component(o), _cursorTexture(o._cursorTexture), _isHideCursor(o._isHideCursor) {
  RegisterOperations();
}

void CursorReplacement::RegisterOperations() {
  RegisterOperation("TurnCursor", &CursorReplacement::TurnCursor);
  RegisterOperation("SetTextureToCursor", &CursorReplacement::SetTextureToCursor);
}

void CursorReplacement::Awake() {
  _cursorReplacement = GetComponent<CursorReplacement>();
  _cursorReplacement->setEnabled(false);
}

void CursorReplacement::Update() {
  if (_isHideCursor) platform::Input::setCursorVisible(false);
}

void CursorReplacement::TurnCursor() {
  _isHideCursor = !_isHideCursor;
  _cursorReplacement->setEnabled(_isHideCursor);
}

void CursorReplacement::SetTextureToCursor() {
  if (_isHideCursor) TurnCursor();
  platform::Input::CursorImage image;
  if (const platform::Sprite* s = _cursorTexture.get()) {
    image.width = s->width();
    image.height = s->height();
    const auto& px = s->pixels();
    image.rgba.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    // The smaller byte count bounds the copy: a 2 by 2 image holds 4 pixels, so at most 16 bytes
    // are written.
    std::memcpy(image.rgba.data(), px.data(), std::min(px.size(), image.rgba.size() * 4));
  }
  image.hotX = 0;
  image.hotY = 0;
  platform::Input::SetCursorImage(std::move(image));
}

}  // namespace InspectorProgramming
