#include "platform/rope/solver_kernels.h"

#include <algorithm>
#include <cmath>

// On x86-64 the loops are also built for AVX2 and AVX-512 and the best one is picked when the program
// starts (at 100 particles a colour is a few 16-lane passes instead of seven 8-lane ones).
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__gnu_linux__)
#define ROPE_KERNEL __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define ROPE_KERNEL
#endif

namespace platform::ropekernels {

ROPE_KERNEL
void SolveLinks(float* __restrict ax, float* __restrict ay, float* __restrict az, float* __restrict bx,
                float* __restrict by, float* __restrict bz, const LinkTerms& terms) {
  const float* __restrict kA = terms.kA;
  const float* __restrict kB = terms.kB;
  const float* __restrict rest = terms.rest;
  const float* __restrict invRest = terms.invRest;
  const float keep = terms.keep, invKeep = keep > 0 ? 1.f / keep : 0.f;
  const size_t n = terms.count, padded = terms.padded;
  // Elements near their length (0.77 to 1.3 of it) find 1/len by three Newton steps from 1/t (no
  // root, no division; under 0.2 % of the correction off), in a loop without branches that runs in
  // vector lanes. The rest (far from their length, or without one) are left untouched and done after;
  // elements of one colour share no particle, so the order does not matter.
  int far = 0;
  for (size_t j = 0; j < padded; ++j) {
    const float dx = bx[j] - ax[j], dy = by[j] - ay[j], dz = bz[j] - az[j];
    const float len2 = dx * dx + dy * dy + dz * dz;
    const float r = rest[j], iR = invRest[j];
    const float r2 = r * r, fl2 = r2 * keep * keep;
    const bool shorter = len2 < r2;
    // Within the allowed compression an element gives way.
    const bool gives = shorter & (len2 >= fl2);
    const float t = shorter ? r * keep : r;
    const float invT = shorter ? iR * invKeep : iR;
    const float u = len2 * invT * invT - 1.f;
    const bool near = (invT > 0) & (u > -0.4f) & (u < 0.7f);
    far |= static_cast<int>(!near & !gives & (j < n));
    float y = invT;
    const float half = 0.5f * len2;
    y = y * (1.5f - half * y * y);
    y = y * (1.5f - half * y * y);
    y = y * (1.5f - half * y * y);
    const float f = (near & !gives) ? 1.f - t * y : 0.f;
    const float cx = dx * f, cy = dy * f, cz = dz * f;
    const float ka = kA[j], kb = kB[j];
    ax[j] += cx * ka;
    ay[j] += cy * ka;
    az[j] += cz * ka;
    bx[j] -= cx * kb;
    by[j] -= cy * kb;
    bz[j] -= cz * kb;
  }
  if (!far) return;
  // The elements left out: the whole expression in every lane, kept only where it is needed (the
  // others are near their length now and give nothing).
  for (size_t j = 0; j < n; ++j) {
    const float dx = bx[j] - ax[j], dy = by[j] - ay[j], dz = bz[j] - az[j];
    const float len2 = dx * dx + dy * dy + dz * dz;
    const float r = rest[j], iR = invRest[j];
    const float r2 = r * r, fl2 = r2 * keep * keep;
    const bool shorter = len2 < r2;
    const bool gives = shorter & (len2 >= fl2);
    const float invT = shorter ? iR * invKeep : iR;
    const float t = shorter ? r * keep : r;
    const float u = len2 * invT * invT - 1.f;
    const bool near = (invT > 0) & (u > -0.4f) & (u < 0.7f);
    const bool apart = len2 >= 1e-14f;
    const float f = 1.f - t / std::sqrt(std::max(len2, 1e-30f));
    const bool take = !near & !gives;
    // Two particles on one spot: part them along some fixed axis rather than never.
    const float spotY = r > 0 ? -t : 0.f;
    const float cx = (take & apart) ? dx * f : 0.f;
    const float cy = take ? (apart ? dy * f : spotY) : 0.f;
    const float cz = (take & apart) ? dz * f : 0.f;
    const float ka = kA[j], kb = kB[j];
    ax[j] += cx * ka;
    ay[j] += cy * ka;
    az[j] += cz * ka;
    bx[j] -= cx * kb;
    by[j] -= cy * kb;
    bz[j] -= cz * kb;
  }
}

namespace {
template <bool First>
inline void PredictLoop(float* __restrict x, float* __restrict y, float* __restrict z, float* __restrict px,
                        float* __restrict py, float* __restrict pz, const float* __restrict w, size_t n,
                        float h, float gx, float gy, float gz, float damp, float vmax) {
  const float invH = 1.f / h;
  const float vmax2 = vmax > 0 ? vmax * vmax : INFINITY;
  int fast = 0;
  for (size_t j = 0; j < n; ++j) {
    float vx = First ? px[j] : (x[j] - px[j]) * invH;
    float vy = First ? py[j] : (y[j] - py[j]) * invH;
    float vz = First ? pz[j] : (z[j] - pz[j]) * invH;
    px[j] = x[j];
    py[j] = y[j];
    pz[j] = z[j];
    vx = (vx + gx) * damp;
    vy = (vy + gy) * damp;
    vz = (vz + gz) * damp;
    fast |= static_cast<int>(vx * vx + vy * vy + vz * vz > vmax2);
    const float move = w[j] > 0 ? h : 0.f;
    x[j] += vx * move;
    y[j] += vy * move;
    z[j] += vz * move;
  }
  if (!fast) return;
  // Too fast: back along the step to the speed limit.
  for (size_t j = 0; j < n; ++j) {
    if (!(w[j] > 0)) continue;
    const float dx = x[j] - px[j], dy = y[j] - py[j], dz = z[j] - pz[j];
    const float sp2 = (dx * dx + dy * dy + dz * dz) * invH * invH;
    if (!(sp2 > vmax2)) continue;
    const float s = vmax / std::sqrt(sp2);
    x[j] = px[j] + dx * s;
    y[j] = py[j] + dy * s;
    z[j] = pz[j] + dz * s;
  }
}
}  // namespace

ROPE_KERNEL
void Predict(float* x, float* y, float* z, float* px, float* py, float* pz, const float* w, size_t n, float h,
             float ghx, float ghy, float ghz, float damp, float vmax, bool first) {
  if (first)
    PredictLoop<true>(x, y, z, px, py, pz, w, n, h, ghx, ghy, ghz, damp, vmax);
  else
    PredictLoop<false>(x, y, z, px, py, pz, w, n, h, ghx, ghy, ghz, damp, vmax);
}

}  // namespace platform::ropekernels
