/*
 * Stores the GUI calls of the current frame for inspection and answers Button from a list of
 * queued captions. Record discards the older calls when the frame number changes.
 */
#include "platform/gui/recording_backend.h"

#include <algorithm>

#include "platform/core/time.h"

namespace platform::gui {

void RecordingBackend::Record(Kind kind, const Rect& rect, const std::string& caption, const GUIStyle& style) {
  if (Time::frameCount() != frame_) {
    frame_ = Time::frameCount();
    calls_.clear();
  }
  calls_.push_back({kind, rect, caption, style});
}

void RecordingBackend::Box(const Rect& rect, const std::string& caption, const GUIStyle& style) {
  Record(Kind::Box, rect, caption, style);
}

bool RecordingBackend::Button(const Rect& rect, const std::string& caption, const GUIStyle& style) {
  Record(Kind::Button, rect, caption, style);
  // Each queued press serves one draw: if two buttons share the caption, the first drawn takes it.
  auto it = std::find(presses_.begin(), presses_.end(), caption);
  if (it == presses_.end()) return false;
  presses_.erase(it);
  return true;
}

void RecordingBackend::Label(const Rect& rect, const std::string& text, const GUIStyle& style) {
  Record(Kind::Label, rect, text, style);
}

const std::vector<RecordingBackend::DrawCall>& RecordingBackend::calls() const {
  static const std::vector<DrawCall> none;
  // Old calls linger until the next Record, so the frame check hides them in a frame that drew
  // nothing.
  return frame_ == Time::frameCount() ? calls_ : none;
}

std::vector<RecordingBackend::DrawCall> RecordingBackend::Find(Kind kind, const std::string& caption) const {
  // Returns copies in draw order, which later recording doesn't affect.
  std::vector<DrawCall> out;
  for (auto& c : calls())
    if (c.kind == kind && c.caption == caption) out.push_back(c);
  return out;
}

}  // namespace platform::gui
