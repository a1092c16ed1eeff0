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
// The functions here locate one run of points of one kind, for a fixed
// row distance and j = 0, 1, ..., in plain loops over arrays that the
// compiler vectorises. Every value is rounded to double exactly as one
// point at a time would round it.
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

// Both kinds of point are located by one loop (the arrays are parameters
// so that the compiler knows they do not overlap and vectorises it,
// reading the column limits as a gather). For each j it forms the source
// point, applies the outline test, and stores whether the point lies on
// the card, its byte in the border copy (pixel (x + 8, y + 8) of a picture
// of kBitCount bits; for 1 bit the byte that holds the pixel), its column
// (for the 1-bit mask) and, for interpolation, its own phases. A point off
// the card gets column, phases and offset of source pixel (0, 0), which
// every sampler may read harmlessly.
template <bool kInterpolating, int kBitCount, PointKind kKind>
VELMORA_INLINE void LocateArrays(const double* __restrict c, const double* __restrict s, double si,
                                 double ci, int32_t centerX, int32_t centerY, int32_t firstRow,
                                 int32_t lastRow, const int32_t* __restrict spanLeft,
                                 const int32_t* __restrict spanRight, int32_t stride, int count,
                                 int32_t* __restrict xs, int32_t* __restrict px,
                                 int32_t* __restrict py, int32_t* __restrict onCard,
                                 int32_t* __restrict offset) {
  const double cx = centerX;
  const double cy = centerY;
  for (int j = 0; j < count; ++j) {
    double u, v;
    if (kKind == PointKind::kA || kKind == PointKind::kB) {
      u = si + c[j];
      v = ci - s[j];
    } else {
      u = c[j] - si;
      v = -s[j] - ci;
    }
    int32_t x, y, inRows, phaseX = 0, phaseY = 0;
    if (kInterpolating) {
      // X = centerX + u, Y = centerY + v in double (the centre minus the
      // offsets for a mirrored point), truncated; own phases in tenths.
      const double X = IsMirrored<kKind>() ? cx - u : cx + u;
      const double Y = IsMirrored<kKind>() ? cy - v : cy + v;
      x = static_cast<int32_t>(X);
      y = static_cast<int32_t>(Y);
      phaseX = static_cast<int32_t>((X - x) * 10.0);
      phaseY = static_cast<int32_t>((Y - y) * 10.0);
      inRows = (X >= 0.0) & (Y >= 0.0) & (y >= firstRow) & (y <= lastRow);
    } else {
      // x = centerX + T(u), y = centerY + T(v), T truncating toward zero;
      // a mirrored point subtracts the truncated offsets.
      const int32_t du = static_cast<int32_t>(u);
      const int32_t dv = static_cast<int32_t>(v);
      x = IsMirrored<kKind>() ? centerX - du : centerX + du;
      y = IsMirrored<kKind>() ? centerY - dv : centerY + dv;
      inRows = (x >= 0) & (y >= 0) & (y >= firstRow) & (y <= lastRow);
    }
    // Points outside the card's rows read a card row's limits and fail.
    int32_t row = y - firstRow;
    row = row < 0 ? 0 : row;
    row = row > lastRow - firstRow ? lastRow - firstRow : row;
    const int32_t on = inRows & (x >= spanLeft[row]) & (x <= spanRight[row]);
    const int32_t keep = -on;  // all bits set on the card, none off it
    x &= keep;
    y &= keep;
    xs[j] = x;
    onCard[j] = on;
    offset[j] = (y + kBorderWidth) * stride + ((x + kBorderWidth) * kBitCount) / 8;
    if (kInterpolating) {
      px[j] = phaseX & keep;
      py[j] = phaseY & keep;
    }
  }
}

// Locates the points j = 0 .. count - 1 of a kind at the row distance whose
// step table entries are si and ci: real points and phases for the
// interpolating methods, whole points for the others.
template <bool kInterpolating, int kBitCount, PointKind kKind>
VELMORA_INLINE void LocatePoints(const CardOutline& card, const StepTables& steps, double si,
                                 double ci, int count, SourcePoints& points) {
  LocateArrays<kInterpolating, kBitCount, kKind>(
      steps.c, steps.s, si, ci, card.centerX, card.centerY, card.firstRow,
      card.lastRow, card.spanLeft, card.spanRight, card.borderedStride, count, points.x,
      points.phaseX, points.phaseY, points.onCard, points.offset);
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
