#pragma once
#include <memory>
#include <vector>

#include "game/ui/ipanel.h"
#include "platform/core/object.h"
#include "platform/runtime/component.h"

namespace core::ui {

// A canvas that keeps its active panel and switches between panels.
class GameCanvas : public platform::Component {
 public:
  // The panel last switched to; null at first, or once that panel was destroyed.
  IPanel* activatePanel() const { return activatePanel_.get(); }
  // Hides the active panel (if any), then makes `switchToPanel` active and shows it.
  void SwitchPanel(IPanel* switchToPanel);
  // Shows the active panel again; nothing without one.
  void ShowLastPanel();
  // Every panel shown or hidden so far, duplicates included.
  size_t panelsCount() const { return _panels.size(); }

 protected:
  void ShowPanel(IPanel* panel);
  void HidePanel(IPanel* panel);
  // Hides every listed panel that still exists, then forgets them all; the active one stays.
  void ClearAllPanels();

 private:
  // A panel with the liveness of the object it is, when it is one.
  struct Entry {
    IPanel* panel = nullptr;
    std::shared_ptr<platform::detail::Life> life;
    IPanel* get() const { return panel && (!life || life->alive) ? panel : nullptr; }
  };
  static Entry EntryOf(IPanel* p);
  std::vector<Entry> _panels;
  Entry activatePanel_;
};

}  // namespace core::ui
