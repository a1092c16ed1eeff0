// Source points of the rotate-and-crop traversal. An output pixel at
// (halfW + dx, halfH + dy) maps to the source point (centerX + u,
// centerY + v) with u = dx cos + dy sin and v = dy cos - dx sin, every
// product taken from the step tables. For one step (row distance i,
// column distance j) the four symmetric points are
//
//   A (halfW + j, halfH + i)   u =  s(i) + c(j)   v =  c(i) - s(j)
//   B (halfW - j, halfH - i)   the centre minus A's offsets
//   C (halfW + j, halfH - i)   u =  c(j) - s(i)   v = -s(j) - c(i)
//   D (halfW - j, halfH + i)   the centre minus C's offsets
//
// The functions here work on one run of steps j = 0, 1, ... of a fixed
// row distance at a time, in plain loops over arrays so that the compiler
// can vectorise them; every value is rounded to double exactly as one
// point at a time would round it.
#pragma once

#include <stdint.h>

#include "analysis/card_geometry.h"
#include "rotatecrop/tenth_table.h"

namespace cardimage {

// What the outline test reads of CardGeometry.
struct CardOutline {
  int centerX;
  int centerY;
  int firstRow;
  int lastRow;
  const RowSpan* rowSpans;  // indexed by the absolute row number
};

// Points of one run, indexed by the step j. A point that fails the
// outline test has onCard 0 and x, y, phases 0, so that a sampler may read
// at it without harm and discard the value.
struct SourcePoints {
  int32_t* x;       // source column; for interpolation the truncated one
  int32_t* y;       // source row, likewise
  int32_t* phaseX;  // tenths of a pixel beyond x (interpolation only)
  int32_t* phaseY;
  int32_t* onCard;  // 1 when the point lies on the card
};

// The offsets of the A and C points of row distance i for j = 0 .. count - 1.
inline void StepOffsets(const double* cosSteps, const double* sinSteps, int i, int count,
                        double* uA, double* vA, double* uC, double* vC) {
  const double ci = cosSteps[i];
  const double si = sinSteps[i];
  for (int j = 0; j < count; ++j) {
    uA[j] = si + cosSteps[j];
    vA[j] = ci - sinSteps[j];
    uC[j] = cosSteps[j] - si;
    vC[j] = -sinSteps[j] - ci;
  }
}

// Row limits of the outline test: a row outside firstRow .. lastRow is
// read as its nearest card row (the point fails the test anyway), so that
// the span lookup never leaves the table.
inline int SpanRow(const CardOutline& card, int y) {
  return y < card.firstRow ? card.firstRow : (y > card.lastRow ? card.lastRow : y);
}

// Integer source points of the nearest-neighbour methods: x = centerX +
// T(u), y = centerY + T(v), T truncating toward zero; a mirrored point (B
// or D) subtracts the truncated offsets instead. No phases.
template <bool kMirrored>
void LocateWholePoints(const CardOutline& card, const double* u, const double* v, int count,
                       SourcePoints& points) {
  for (int j = 0; j < count; ++j) {
    const int du = static_cast<int>(u[j]);
    const int dv = static_cast<int>(v[j]);
    const int x = kMirrored ? card.centerX - du : card.centerX + du;
    const int y = kMirrored ? card.centerY - dv : card.centerY + dv;
    const RowSpan span = card.rowSpans[SpanRow(card, y)];
    const bool on = (x >= 0) & (y >= 0) & (y >= card.firstRow) & (y <= card.lastRow) &
                    (x >= span.left) & (x <= span.right);
    points.x[j] = on ? x : 0;
    points.y[j] = on ? y : 0;
    points.onCard[j] = on ? 1 : 0;
  }
}

// Real source points of the interpolating methods: X = centerX + u and Y =
// centerY + v in double (centre minus the offsets for a mirrored point),
// truncated to (xi, yi), with own phases T((X - xi) * 10) and T((Y - yi) *
// 10). The outline test: X >= 0 and Y >= 0, then firstRow <= yi <=
// lastRow and the span of row yi holds xi.
template <bool kMirrored>
void LocateRealPoints(const CardOutline& card, const double* u, const double* v, int count,
                      SourcePoints& points) {
  const double cx = card.centerX;
  const double cy = card.centerY;
  for (int j = 0; j < count; ++j) {
    const double X = kMirrored ? cx - u[j] : cx + u[j];
    const double Y = kMirrored ? cy - v[j] : cy + v[j];
    const int xi = static_cast<int>(X);
    const int yi = static_cast<int>(Y);
    const int phaseX = static_cast<int>((X - xi) * 10.0);
    const int phaseY = static_cast<int>((Y - yi) * 10.0);
    const RowSpan span = card.rowSpans[SpanRow(card, yi)];
    const bool on = (X >= 0.0) & (Y >= 0.0) & (yi >= card.firstRow) & (yi <= card.lastRow) &
                    (xi >= span.left) & (xi <= span.right);
    points.x[j] = on ? xi : 0;
    points.y[j] = on ? yi : 0;
    points.phaseX[j] = on ? phaseX : 0;
    points.phaseY[j] = on ? phaseY : 0;
    points.onCard[j] = on ? 1 : 0;
  }
}

// A point-symmetric partner (B after A, D after C, or the mirrored point
// of the last even row after its A-type point) samples with the
// complements of its partner's phases when the partner lay on the card.
inline void TakePartnerPhases(const SourcePoints& partner, int count, SourcePoints& points) {
  for (int j = 0; j < count; ++j) {
    if (partner.onCard[j] & points.onCard[j]) {
      points.phaseX[j] = kTenths - partner.phaseX[j];
      points.phaseY[j] = kTenths - partner.phaseY[j];
    }
  }
}

}  // namespace cardimage
