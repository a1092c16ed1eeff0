// TenthTable's entries computed instead of looked up, for the bilinear
// sampler's fast form: one entry at a time (TenthShare) for loops that the
// compiler vectorises, and whole blends of two levels, [10 - p][a] +
// [p][b], sixteen lanes at once (BlendTenths). A test checks both against
// the table for every entry and every pair of levels.
#pragma once

#include <stdint.h>

#include "rotatecrop/simd/lanes.h"
#include "rotatecrop/simd/vector_variant.h"
#include "rotatecrop/tenth_table.h"

namespace cardimage {
VELMORA_BEGIN_VARIANT

// TenthTable.share[p][v]: the share of the level v + 1 (255 for v = 255,
// which gives the three exceptions of that column), never more than v,
// plus one in the band 222..229 of row 10.
inline int16_t TenthShare(int16_t p, int16_t v) {
  // Signed 16-bit throughout (every value is at most 2550), which every
  // vector unit multiplies, divides by 10 and compares in one lane width.
  const int16_t next = static_cast<int16_t>(v < 255 ? v + 1 : 255);
  int16_t share = static_cast<int16_t>(static_cast<int16_t>(next * p) / 10);
  share = share < v ? share : v;
  const bool band = (p == kTenths) & (v >= 222) & (v <= 229);
  return static_cast<int16_t>(share + (band ? 1 : 0));
}

// The blend of two levels a and b (0 .. 255) by a phase p of 0 .. 10
// tenths, [10 - p][a] + [p][b], lane by lane for lanes::TwoBlockWords
// (unsigned 16-bit lanes, which hold every product, at most 2550). The
// phase's weights are made once and serve every blend of a lane:
//   p = 0:      [10][a] + [0][b] = a, plus one in the band 222 .. 229;
//   p = 10:     the same of b;
//   otherwise:  both rows are below 10, where [q][v] = (v + 1) * q / 10
//               rounded down (255 * q / 10 for v = 255), never more than v.
// The shares' weights are zero at p = 0 and 10, where the whole level
// counts instead, and the whole level is zero elsewhere, so that the two
// parts add up with no choice between them. A share is one high multiply:
// x * q / 10 rounded down is (x * (q * kTenthScale)) >> 16 for every x up
// to 256 and q up to 9 (the excess, x * q / 163840, stays below 0.015,
// and x * q / 10 lies at least 0.1 below the next whole number).
const uint16_t kTenthScale = 6554;  // 65536 / 10, rounded up

struct TenthWeights {
  lanes::TwoBlockWords onA;   // all bits set where p is 0: the level is a
  lanes::TwoBlockWords onB;   // all bits set where p is 10: the level is b
  lanes::TwoBlockWords near;  // (10 - p) * kTenthScale, the share of a (0 at p = 0 and 10)
  lanes::TwoBlockWords far;   // p * kTenthScale, the share of b (0 at p = 0 and 10)
};

VELMORA_INLINE TenthWeights MakeTenthWeights(lanes::TwoBlockWords p) {
  using lanes::TwoBlockWords;
  const TwoBlockWords onA = lanes::Equal(p, TwoBlockWords{});
  const TwoBlockWords onB = lanes::Equal(p, TwoBlockWords{} + kTenths);
  const TwoBlockWords between = ~(onA | onB);
  return TenthWeights{onA, onB, ((kTenths - p) & between) * kTenthScale, (p & between) * kTenthScale};
}

// True when some lane's phase is 0 or 10: where none is, every blend by
// these weights is its two shares alone (BlendTenths<false>).
VELMORA_INLINE bool HasWholeLevels(const TenthWeights& weights) {
  return lanes::AnySet(weights.onA | weights.onB);
}

// The whole-level part of a blend: a (plus one in the band 222 .. 229)
// where p is 0, b (the same) where p is 10, 0 elsewhere.
VELMORA_INLINE lanes::TwoBlockWords WholeLevels(const TenthWeights& weights, lanes::TwoBlockWords a,
                                                lanes::TwoBlockWords b) {
  const lanes::TwoBlockWords level = lanes::Select(weights.onB, b, a & weights.onA);
  // The band 222 .. 229; below 222 the difference wraps round.
  const lanes::TwoBlockWords band = lanes::Below(level - 222, 8);
  return level - band;  // a set band lane is 0xFFFF: plus one
}

template <bool kWholeLevels = true>
VELMORA_INLINE lanes::TwoBlockWords BlendTenths(const TenthWeights& weights, lanes::TwoBlockWords a,
                                                lanes::TwoBlockWords b) {
  using lanes::TwoBlockWords;
  const TwoBlockWords top = TwoBlockWords{} + 255;
  const TwoBlockWords shares = lanes::MultiplyHigh(lanes::Min(a + 1, top), weights.near) +
                               lanes::MultiplyHigh(lanes::Min(b + 1, top), weights.far);
  if constexpr (!kWholeLevels) return shares;
  return shares + WholeLevels(weights, a, b);
}

// BlendTenths of the two levels of each lane's pair a | b << 8. At the
// AVX2 level the shares take min(v + 1, 255) of both levels in one
// saturating addition; with SSE2 alone the levels are split first and
// blended by BlendTenths.
template <bool kWholeLevels = true>
VELMORA_INLINE lanes::TwoBlockWords BlendTenthPairs(const TenthWeights& weights, lanes::TwoBlockWords pairs) {
#if VELMORA_SSE2_LANES
  return BlendTenths<kWholeLevels>(weights, pairs & 0xFF, pairs >> 8);
#else
  const lanes::TwoBlockWords next = lanes::NextLevels(pairs);
  const lanes::TwoBlockWords shares =
      lanes::MultiplyHigh(next & 0xFF, weights.near) + lanes::MultiplyHigh(next >> 8, weights.far);
  if constexpr (!kWholeLevels) return shares;
  return shares + WholeLevels(weights, pairs & 0xFF, pairs >> 8);
#endif
}

VELMORA_END_VARIANT
}  // namespace cardimage
