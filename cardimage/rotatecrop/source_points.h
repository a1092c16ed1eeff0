// Source points of the rotate-and-crop traversal. An output pixel at
// (halfW + dx, halfH + dy) maps to the source point (centerX + u,
// centerY + v) with u = dx cos + dy sin and v = dy cos - dx sin, every
// product taken from the step tables c(k) = k cos and s(k) = k sin. For
// one step (row distance i, column distance j) the four symmetric points
// are
//
//   A (halfW + j, halfH + i)   u =  s(i) + c(j)   v =  c(i) - s(j)
//   B (halfW - j, halfH - i)   the centre minus A's offsets
//   C (halfW + j, halfH - i)   u =  c(j) - s(i)   v = -s(j) - c(i)
//   D (halfW - j, halfH + i)   the centre minus C's offsets
//
// The functions here locate one run of points of one kind, or of a kind
// and its mirror partner together, for a fixed row distance and j = 0, 1,
// ..., in plain loops over arrays that the compiler vectorises. Every
// value is rounded to double exactly as one point at a time would round
// it.
#pragma once

#include <stdint.h>

#include "rotatecrop/rotate_crop.h"
#include "rotatecrop/tenth_table.h"
#include "rotatecrop/vector_clones.h"

namespace cardimage {

enum class PointKind { kA, kB, kC, kD };

// What the traversal reads of CardGeometry (the centre, the card's rows,
// and each card row's inclusive column limits, spanLeft[y - firstRow] and
// spanRight[y - firstRow]) and the stride of the border copy it samples.
struct CardOutline {
  int centerX;
  int centerY;
  int firstRow;
  int lastRow;
  const int32_t* spanLeft;
  const int32_t* spanRight;
  int32_t borderedStride;
};

// The step tables of one method call: entry k = entry k - 1 + cos (sin).
struct StepTables {
  const double* c;
  const double* s;
};

// Points of one run, indexed by the step j. A point that fails the
// outline test has onCard 0 and x, y and phases 0, so that a sampler may
// read at it without harm and discard the value.
struct SourcePoints {
  int32_t* x;       // source column; for interpolation the truncated one
  int32_t* phaseX;  // tenths of a pixel beyond x (interpolation only)
  int32_t* phaseY;
  int32_t* onCard;  // 1 when the point lies on the card
  int32_t* offset;  // byte of the source pixel in the border copy
};

template <PointKind kKind>
constexpr bool IsMirrored() {
  return kKind == PointKind::kB || kKind == PointKind::kD;
}

// One source point, located: whether it lies on the card, its byte in the
// border copy (pixel (x + 8, y + 8) of a picture of kBitCount bits; for 1
// bit the byte that holds the pixel), its column (for the 1-bit mask) and,
// for interpolation, its own phases. A point off the card gets column,
// phases and offset of source pixel (0, 0), which every sampler may read
// harmlessly.
struct LocatedPoint {
  int32_t x, phaseX, phaseY, onCard, offset;
};

// The outline test's rows and the border copy's stride (the column
// limits travel as separate parameters, which lets the compiler see that
// they do not overlap the arrays the loops write).
struct RowLimits {
  int32_t firstRow, lastRow;
  int32_t stride;  // of the border copy
};

// The point at offsets (u, v) from the centre, or the centre minus them
// (mirrored). Interpolating: X = centerX + u, Y = centerY + v in double,
// truncated, with phases T((X - xi) * 10) and T((Y - yi) * 10); on the card
// when X >= 0, Y >= 0, firstRow <= yi <= lastRow and the limits of row yi
// hold xi. Whole points: x = centerX + T(u), y = centerY + T(v) (the
// truncated offsets subtracted when mirrored), on the card when x >= 0,
// y >= 0 and row y holds x.
template <bool kInterpolating, int kBitCount, bool kMirrored>
VELMORA_INLINE LocatedPoint LocatePoint(double u, double v, int32_t centerX, int32_t centerY,
                                        const RowLimits& limits, const int32_t* spanLeft,
                                        const int32_t* spanRight) {
  int32_t x, y, inRows, phaseX = 0, phaseY = 0;
  if (kInterpolating) {
    const double cx = centerX;
    const double cy = centerY;
    const double X = kMirrored ? cx - u : cx + u;
    const double Y = kMirrored ? cy - v : cy + v;
    x = static_cast<int32_t>(X);
    y = static_cast<int32_t>(Y);
    phaseX = static_cast<int32_t>((X - x) * 10.0);
    phaseY = static_cast<int32_t>((Y - y) * 10.0);
    inRows = (X >= 0.0) & (Y >= 0.0) & (y >= limits.firstRow) & (y <= limits.lastRow);
  } else {
    const int32_t du = static_cast<int32_t>(u);
    const int32_t dv = static_cast<int32_t>(v);
    x = kMirrored ? centerX - du : centerX + du;
    y = kMirrored ? centerY - dv : centerY + dv;
    inRows = (x >= 0) & (y >= 0) & (y >= limits.firstRow) & (y <= limits.lastRow);
  }
  // Points outside the card's rows read a card row's limits and fail.
  int32_t row = y - limits.firstRow;
  row = row < 0 ? 0 : row;
  row = row > limits.lastRow - limits.firstRow ? limits.lastRow - limits.firstRow : row;
  const int32_t on = inRows & (x >= spanLeft[row]) & (x <= spanRight[row]);
  const int32_t keep = -on;  // all bits set on the card, none off it
  x &= keep;
  y &= keep;
  LocatedPoint point;
  point.x = x;
  point.onCard = on;
  point.offset = (y + kBorderWidth) * limits.stride + ((x + kBorderWidth) * kBitCount) / 8;
  point.phaseX = phaseX & keep;
  point.phaseY = phaseY & keep;
  return point;
}

template <bool kInterpolating>
VELMORA_INLINE void StorePoint(const LocatedPoint& point, int j, int32_t* xs, int32_t* px,
                               int32_t* py, int32_t* onCard, int32_t* offset) {
  xs[j] = point.x;
  onCard[j] = point.onCard;
  offset[j] = point.offset;
  if (kInterpolating) {
    px[j] = point.phaseX;
    py[j] = point.phaseY;
  }
}

// The points of one kind for j = 0 .. count - 1. (The arrays are
// restrict parameters of the loop's own function so that the compiler
// knows they do not overlap and vectorises the loop, reading the column
// limits as a gather; the helpers it calls take plain pointers.)
template <bool kInterpolating, int kBitCount, PointKind kKind>
VELMORA_INLINE void LocateArrays(const double* __restrict c, const double* __restrict s, double si,
                                 double ci, int32_t centerX, int32_t centerY, RowLimits limits,
                                 const int32_t* __restrict spanLeft,
                                 const int32_t* __restrict spanRight, int count,
                                 int32_t* __restrict xs, int32_t* __restrict px,
                                 int32_t* __restrict py, int32_t* __restrict onCard,
                                 int32_t* __restrict offset) {
  const bool kindA = kKind == PointKind::kA || kKind == PointKind::kB;
  for (int j = 0; j < count; ++j) {
    // A (and B): u = s(i) + c(j), v = c(i) - s(j); C (and D): u = c(j) -
    // s(i), v = -s(j) - c(i).
    const double u = kindA ? si + c[j] : c[j] - si;
    const double v = kindA ? ci - s[j] : -s[j] - ci;
    const LocatedPoint point =
        LocatePoint<kInterpolating, kBitCount, IsMirrored<kKind>()>(u, v, centerX, centerY, limits,
                                                                    spanLeft, spanRight);
    StorePoint<kInterpolating>(point, j, xs, px, py, onCard, offset);
  }
}

// A point of kind A or C and its point-symmetric partner (B or D) for j =
// 0 .. count - 1, sharing the offsets; the partner takes the complements
// of the point's phases where both lie on the card.
template <bool kInterpolating, int kBitCount, PointKind kKind>
VELMORA_INLINE void LocatePairArrays(const double* __restrict c, const double* __restrict s,
                                     double si, double ci, int32_t centerX, int32_t centerY,
                                     RowLimits limits, const int32_t* __restrict spanLeft,
                                     const int32_t* __restrict spanRight, int count,
                                     int32_t* __restrict xs,
                                     int32_t* __restrict px, int32_t* __restrict py,
                                     int32_t* __restrict onCard, int32_t* __restrict offset,
                                     int32_t* __restrict mirrorXs, int32_t* __restrict mirrorPx,
                                     int32_t* __restrict mirrorPy, int32_t* __restrict mirrorOnCard,
                                     int32_t* __restrict mirrorOffset) {
  const bool kindA = kKind == PointKind::kA;
  for (int j = 0; j < count; ++j) {
    const double u = kindA ? si + c[j] : c[j] - si;
    const double v = kindA ? ci - s[j] : -s[j] - ci;
    const LocatedPoint point =
        LocatePoint<kInterpolating, kBitCount, false>(u, v, centerX, centerY, limits, spanLeft, spanRight);
    LocatedPoint mirror =
        LocatePoint<kInterpolating, kBitCount, true>(u, v, centerX, centerY, limits, spanLeft, spanRight);
    if (kInterpolating) {
      const int32_t complement = -(point.onCard & mirror.onCard);  // all bits set or none
      mirror.phaseX = (mirror.phaseX & ~complement) | ((kTenths - point.phaseX) & complement);
      mirror.phaseY = (mirror.phaseY & ~complement) | ((kTenths - point.phaseY) & complement);
    }
    StorePoint<kInterpolating>(point, j, xs, px, py, onCard, offset);
    StorePoint<kInterpolating>(mirror, j, mirrorXs, mirrorPx, mirrorPy, mirrorOnCard, mirrorOffset);
  }
}

inline RowLimits LimitsOf(const CardOutline& card) {
  return RowLimits{card.firstRow, card.lastRow, card.borderedStride};
}

// Locates the points j = 0 .. count - 1 of a kind at the row distance whose
// step table entries are si and ci: real points and phases for the
// interpolating methods, whole points for the others.
template <bool kInterpolating, int kBitCount, PointKind kKind>
VELMORA_INLINE void LocatePoints(const CardOutline& card, const StepTables& steps, double si,
                                 double ci, int count, SourcePoints& points) {
  LocateArrays<kInterpolating, kBitCount, kKind>(steps.c, steps.s, si, ci, card.centerX,
                                                 card.centerY, LimitsOf(card), card.spanLeft,
                                                 card.spanRight, count, points.x,
                                                 points.phaseX, points.phaseY, points.onCard,
                                                 points.offset);
}

// Locates a point of kind A or C and its partner B or D for j = 0 .. count
// - 1; the partner takes the complements of the point's phases.
template <bool kInterpolating, int kBitCount, PointKind kKind>
VELMORA_INLINE void LocatePointPairs(const CardOutline& card, const StepTables& steps, double si,
                                     double ci, int count, SourcePoints& points,
                                     SourcePoints& partners) {
  LocatePairArrays<kInterpolating, kBitCount, kKind>(
      steps.c, steps.s, si, ci, card.centerX, card.centerY, LimitsOf(card), card.spanLeft,
      card.spanRight, count, points.x,
      points.phaseX, points.phaseY, points.onCard, points.offset, partners.x, partners.phaseX,
      partners.phaseY, partners.onCard, partners.offset);
}

// A point-symmetric partner (B after A, D after C, or the mirrored point
// of the last even row after its A-type point) samples with the
// complements of its partner's phases when the partner lay on the card.
VELMORA_INLINE void TakePartnerPhases(const SourcePoints& partner, int count, SourcePoints& points) {
  const int32_t* __restrict partnerOn = partner.onCard;
  const int32_t* __restrict partnerX = partner.phaseX;
  const int32_t* __restrict partnerY = partner.phaseY;
  const int32_t* __restrict onCard = points.onCard;
  int32_t* __restrict px = points.phaseX;
  int32_t* __restrict py = points.phaseY;
  for (int j = 0; j < count; ++j) {
    const int32_t complement = -(partnerOn[j] & onCard[j]);  // all bits set or none
    px[j] = (px[j] & ~complement) | ((kTenths - partnerX[j]) & complement);
    py[j] = (py[j] & ~complement) | ((kTenths - partnerY[j]) & complement);
  }
}

}  // namespace cardimage
