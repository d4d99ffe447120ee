#pragma once
#include <cstddef>

// The rope solver's particle loops over plain arrays, apart so they compile to vector code.
namespace platform::ropekernels {

// The fixed terms of n elements: the share of the correction each end takes (w / (wa + wb + alpha)),
// the rest length and its inverse (0 for 0); an element may shorten to `keep` of its rest length
// without pushing back.
struct LinkTerms {
  const float* kA;
  const float* kB;
  const float* rest;
  const float* invRest;
  float keep;
  size_t count;
  // `count` rounded up: the loops run this far, over terms of zero past `count` (the arrays and the
  // particles they index have room for them).
  size_t padded;
};

// One colour of elements, independent of each other: element j joins particle a[j] to particle b[j].
void SolveLinks(float* ax, float* ay, float* az, float* bx, float* by, float* bz, const LinkTerms& terms);

// Velocities from the last substep (or, on the first, the velocities held in px/py/pz), gravity
// `g*h`, damping and the speed limit (none when vmax <= 0), then the next positions; particles of
// inverse mass 0 stay. The previous positions take the positions.
void Predict(float* x, float* y, float* z, float* px, float* py, float* pz, const float* w, size_t n, float h,
             float ghx, float ghy, float ghz, float damp, float vmax, bool first);

}  // namespace platform::ropekernels
