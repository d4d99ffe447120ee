/*
 * Answers UI raycasts from a hand-filled list of rectangles, appending the objects hit in list
 * order and counting the calls.
 */
#pragma once
#include <vector>

#include "platform/runtime/component.h"
#include "platform/ui/raycaster.h"

namespace controlstest {

// A UI raycaster over screen rectangles, listed top-most first.
class RectRaycaster : public platform::Component, public platform::UIRaycaster {
 public:
  struct Entry {
    float x0, y0, x1, y1;
    platform::SceneObject* object;
  };
  void Raycast(const platform::Vec2& p, std::vector<platform::UIRaycastResult>& out) override {
    ++calls;
    // x1 and y1 are exclusive, so a point on a shared edge hits just one neighbour.
    for (auto& e : entries)
      if (p.x >= e.x0 && p.x < e.x1 && p.y >= e.y0 && p.y < e.y1) out.push_back({e.object, 0});
  }
  std::vector<Entry> entries;
  int calls = 0;
};

}  // namespace controlstest
