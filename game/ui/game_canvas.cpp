/*
 * Switches panels and lists each one shown or hidden. Entries carry the panel object's liveness,
 * so a destroyed panel reads as null instead of being called.
 */
#include "game/ui/game_canvas.h"

#include "platform/core/exceptions.h"

namespace core::ui {

GameCanvas::Entry GameCanvas::EntryOf(IPanel* p) {
  Entry e{p, {}};
  // A panel that is no platform object has no liveness and counts as existing.
  if (auto* o = dynamic_cast<platform::Object*>(p)) e.life = o->life();
  return e;
}

void GameCanvas::ShowPanel(IPanel* panel) {
  if (!panel) throw platform::NullReferenceException("");
  panel->Show();
  _panels.push_back(EntryOf(panel));
}

void GameCanvas::HidePanel(IPanel* panel) {
  if (!panel) throw platform::NullReferenceException("");
  panel->Hide();
  _panels.push_back(EntryOf(panel));
}

void GameCanvas::SwitchPanel(IPanel* switchToPanel) {
  if (!switchToPanel) throw platform::NullReferenceException("");
  if (IPanel* active = activatePanel()) HidePanel(active);
  // Set before showing, so code run by Show already finds this panel active.
  activatePanel_ = EntryOf(switchToPanel);
  ShowPanel(switchToPanel);
}

void GameCanvas::ShowLastPanel() {
  if (IPanel* active = activatePanel()) ShowPanel(active);
}

void GameCanvas::ClearAllPanels() {
  // Iterates a copy because Hide may lead to changes in _panels.
  const std::vector<Entry> panels = _panels;
  for (const Entry& e : panels)
    if (IPanel* p = e.get()) p->Hide();
  _panels.clear();
}

}  // namespace core::ui
