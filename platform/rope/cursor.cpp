#include "platform/rope/cursor.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/rope/rope.h"
#include "platform/runtime/scene_object.h"

namespace platform {

int RopeCursor::CursorElement(const Rope& rope) const {
  const int n = static_cast<int>(rope.elements().size());
  const int e = static_cast<int>(std::floor(std::clamp(cursorMu, 0.f, 1.f) * static_cast<float>(n)));
  return std::clamp(e, 0, n - 1);
}

float RopeCursor::ChangeLength(float newLength) {
  Rope* rope = GetComponent<Rope>();
  if (!rope || !rope->isLoaded() || rope->elements().empty()) {
    Log::Warning("RopeCursor on " + sceneObject()->name() + ": there is no loaded rope to change.");
    return 0;
  }
  if (!std::isfinite(newLength)) throw ArgumentException("A rope length must be finite.");
  newLength = std::max(0.f, newLength);
  const float spacing = rope->particleSpacing();
  // Rest lengths are float sums: closer than this is there.
  const float eps = 1e-3f * spacing;
  float delta = newLength - rope->restLength();
  int e = CursorElement(*rope);
  // Growing: lengthen the cursor element up to the spacing, then the part-grown element nearest to it
  // (one left behind where the cursor was before the rope grew or shrank, or a short one of the
  // blueprint), and only then split the cursor element around a spare particle. So a split finds
  // every element full, and a rope of length L never holds more than L / spacing + 2 particles.
  auto partNearest = [&](int from) {
    const int n = static_cast<int>(rope->elements().size());
    auto part = [&](int i) { return i >= 0 && i < n && rope->elements()[static_cast<size_t>(i)].restLength < spacing - eps; };
    for (int d = 1; d < n; ++d) {
      if (part(from - d)) return from - d;
      if (part(from + d)) return from + d;
    }
    return -1;
  };
  while (delta > eps) {
    const float rest = rope->elements()[static_cast<size_t>(e)].restLength;
    const float grow = std::min(delta, std::max(0.f, spacing - rest));
    rope->SetRestLength(e, rest + grow);
    delta -= grow;
    if (delta <= eps) break;
    if (const int p = partNearest(e); p >= 0) {
      const float r = rope->elements()[static_cast<size_t>(p)].restLength;
      const float g = std::min(delta, spacing - r);
      rope->SetRestLength(p, r + g);
      delta -= g;
      continue;
    }
    if (!rope->SplitElement(e)) {
      if (!warnedDry_) {
        Log::Warning("RopeCursor on " + sceneObject()->name() + ": the rope's particle pool is empty; its length stops at " +
                     fmt::format("{:.3f}", rope->restLength()) + " of the " + fmt::format("{:.3f}", newLength) +
                     " asked.");
        warnedDry_ = true;
      }
      return rope->restLength();
    }
  }
  // Shrinking: shorten the cursor element, then give its far particle back to the pool.
  while (delta < -eps) {
    const float rest = rope->elements()[static_cast<size_t>(e)].restLength;
    const float cut = std::min(-delta, rest);
    rope->SetRestLength(e, rest - cut);
    delta += cut;
    if (delta >= -eps) break;
    if (rope->MergeElement(e)) continue;
    // At the rope's far end the element before takes the cut.
    if (e > 0 && rope->MergeElement(e - 1)) {
      --e;
      continue;
    }
    break;  // one element left, at zero length
  }
  // An emptied cursor element would only keep two particles on one spot.
  if (delta < eps && rope->elements().size() > 1 && rope->elements()[static_cast<size_t>(e)].restLength <= eps) {
    if (!rope->MergeElement(e) && e > 0) rope->MergeElement(e - 1);
  }
  warnedDry_ = false;
  return rope->restLength();
}

void RopeCursor::Reflect(TypeBuilder<RopeCursor>& b) { b.field("cursorMu", &RopeCursor::cursorMu); }

}  // namespace platform
