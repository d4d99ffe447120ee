#pragma once

// A screen part the canvas switches: the panels, the store window, the settings window.
class IPanel {
 public:
  virtual ~IPanel() = default;
  virtual void Show() = 0;
  virtual void Hide() = 0;
};
