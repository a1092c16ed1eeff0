// Source points of the rotate-and-crop traversal, located in runs: the
// points A, B, C and D and their test against the card outline as the
// plain traversal defines them (plain/plain_traversal.h), for one kind of
// point, or a kind and its mirror partner together, at a fixed row
// distance and j = 0, 1, ..., eight points at a time in lane vectors
// (lanes.h) and the last few one by one. Every value is rounded to double
// exactly as one point at a time would round it, and the off-card test
// and the partner phases give the plain form's. Unlike the plain form,
// which skips a point off the card, a run keeps every point, with onCard
// telling.
#pragma once

#include <stdint.h>

#include "rotatecrop/method_frame.h"
#include "rotatecrop/rotate_crop.h"
#include "rotatecrop/simd/lanes.h"
#include "rotatecrop/simd/traversal_records.h"
#include "rotatecrop/simd/vector_variant.h"
#include "rotatecrop/tenth_table.h"

namespace cardimage {

VELMORA_BEGIN_VARIANT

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
VELMORA_INLINE void StorePoint(const LocatedPoint& point, int j, int32_t* xs, int32_t* px, int32_t* py,
                               int32_t* onCard, int32_t* offset) {
  xs[j] = point.x;
  onCard[j] = point.onCard;
  offset[j] = point.offset;
  if (kInterpolating) {
    px[j] = point.phaseX;
    py[j] = point.phaseY;
  }
}

// Eight points of one kind, located: the lane-wise LocatedPoint, with
// onCard all bits set on the card and none off it. A window block (see
// LocateWholeBlock) lies on the card as a whole, in the source rows
// yMin and, when twoRows, yMin + 1, with every column at least xMin; its
// offsets are not computed.
struct PointBlock {
  lanes::Ints x, y, phaseX, phaseY, onCard, offset;
  int32_t xMin, yMin;
  bool window, twoRows;
};

// The column limits of the card rows that the lanes' rows y fall in, each
// row clamped to the card's rows. The source points of consecutive steps
// lie less than a pixel apart, so a block's rows are mostly one or two:
// when every lane's row is the first or the last lane's, the two rows'
// limits are read once and spread over the lanes; otherwise each lane
// reads its own.

VELMORA_INLINE void BlockLimits(lanes::Ints y, const RowLimits& limits, const int32_t* spanLeft,
                                const int32_t* spanRight, lanes::Ints& left, lanes::Ints& right) {
  using namespace lanes;
  const Ints row = Clamp(y - SplatInt(limits.firstRow), limits.lastRow - limits.firstRow);
  const int32_t first = row[0];
  const int32_t last = row[kLanes - 1];
  const Ints isFirst = Equal(row, SplatInt(first));
  if (__builtin_expect(AllSet(isFirst | Equal(row, SplatInt(last))), 1)) {
    left = Select(isFirst, SplatInt(spanLeft[first]), SplatInt(spanLeft[last]));
    right = Select(isFirst, SplatInt(spanRight[first]), SplatInt(spanRight[last]));
    return;
  }
  int32_t rows[kLanes], lefts[kLanes], rights[kLanes];
  StoreInts(rows, row);
  LaneLimits(rows, spanLeft, spanRight, lefts, rights);
  left = LoadInts(lefts);
  right = LoadInts(rights);
}

// The lanes' source coordinates for offsets (u, v) from the centre (or
// the centre minus them): real ones X, Y and their truncations x, y for
// interpolation; for whole points x, y only (X and Y unset).
template <bool kInterpolating, bool kMirrored>
VELMORA_INLINE void BlockCoordinates(lanes::Doubles u, lanes::Doubles v, int32_t centerX, int32_t centerY,
                                     lanes::Doubles& X, lanes::Doubles& Y, lanes::Ints& x, lanes::Ints& y) {
  using namespace lanes;
  if (kInterpolating) {
    const Doubles cx = SplatDouble(centerX);
    const Doubles cy = SplatDouble(centerY);
    X = kMirrored ? cx - u : cx + u;
    Y = kMirrored ? cy - v : cy + v;
    x = Truncate(X);
    y = Truncate(Y);
  } else {
    const Ints du = Truncate(u);
    const Ints dv = Truncate(v);
    x = kMirrored ? SplatInt(centerX) - du : SplatInt(centerX) + du;
    y = kMirrored ? SplatInt(centerY) - dv : SplatInt(centerY) + dv;
  }
}

// The phases in tenths of real coordinates beyond their truncations.
VELMORA_INLINE lanes::Ints BlockPhases(lanes::Doubles real) {
  return lanes::Truncate((real - lanes::WholeParts(real)) * lanes::SplatDouble(10.0));
}

// The byte of pixel (x + 8, y + 8) in the border copy (x + 8 is never
// negative, so the shift divides by 8).
template <int kBitCount>
VELMORA_INLINE lanes::Ints BlockBytes(lanes::Ints x, lanes::Ints y, int32_t stride) {
  using namespace lanes;
  const Ints border = SplatInt(kBorderWidth);
  const Ints byte = kBitCount == 1 ? (x + border) >> 3 : (x + border) * SplatInt(kBitCount / 8);
  return (y + border) * SplatInt(stride) + byte;
}

// LocatePoint for eight offsets at once.
template <bool kInterpolating, int kBitCount, bool kMirrored>
VELMORA_INLINE PointBlock LocateBlock(lanes::Doubles u, lanes::Doubles v, int32_t centerX, int32_t centerY,
                                      const RowLimits& limits, const int32_t* spanLeft,
                                      const int32_t* spanRight) {
  using namespace lanes;
  Doubles X, Y;
  Ints x, y, inRows;
  Ints phaseX = SplatInt(0), phaseY = SplatInt(0);
  const Ints firstRow = SplatInt(limits.firstRow);
  const Ints lastRow = SplatInt(limits.lastRow);
  BlockCoordinates<kInterpolating, kMirrored>(u, v, centerX, centerY, X, Y, x, y);
  if (kInterpolating) {
    phaseX = BlockPhases(X);
    phaseY = BlockPhases(Y);
    inRows = BothNotNegative(X, Y) & Within(y, firstRow, lastRow);
  } else {
    const Ints zero = SplatInt(0);
    inRows = GreaterEqual(x, zero) & GreaterEqual(y, zero) & Within(y, firstRow, lastRow);
  }
  Ints left, right;
  BlockLimits(y, limits, spanLeft, spanRight, left, right);
  const Ints on = inRows & Within(x, left, right);
  x &= on;
  y &= on;
  PointBlock block;
  block.window = false;
  block.twoRows = false;
  block.xMin = 0;
  block.yMin = 0;
  block.x = x;
  block.y = y;
  block.onCard = on;
  block.offset = BlockBytes<kBitCount>(x, y, limits.stride);
  block.phaseX = phaseX & on;
  block.phaseY = phaseY & on;
  return block;
}

// The common block, located cheaply: every point on the card. The
// source points of consecutive steps are monotone in both coordinates
// (each coordinate is the same chain of rounded additions and
// truncations, every one of them monotone, applied to a monotone step
// table), so lanes 0 and 7 bound every lane, and the block lies on the
// card when those bounds do: inside the card's rows, and inside the
// column limits of every row between them (the limits of the two rows,
// or the bounds over kBlockRows rows). A block within two source rows and
// maxColumnSpan + 1 columns becomes a window block; any other gets its
// offsets. Gives false, and leaves the block to LocateBlock, when some
// point may be off the card. Phases are computed only when kPhases.
template <bool kInterpolating, int kBitCount, bool kMirrored, bool kPhases>
VELMORA_INLINE bool LocateWholeBlock(lanes::Doubles u, lanes::Doubles v, const CardOutline& card,
                                     int32_t maxColumnSpan, PointBlock& block) {
  using namespace lanes;
  Ints x, y;
  Doubles X, Y;
  BlockCoordinates<kInterpolating, kMirrored>(u, v, card.centerX, card.centerY, X, Y, x, y);
  const int32_t x0 = x[0];
  const int32_t x7 = x[kLanes - 1];
  const int32_t y0 = y[0];
  const int32_t y7 = y[kLanes - 1];
  const int32_t xLow = x0 < x7 ? x0 : x7;
  const int32_t xHigh = x0 < x7 ? x7 : x0;
  const int32_t yLow = y0 < y7 ? y0 : y7;
  const int32_t yHigh = y0 < y7 ? y7 : y0;
  // Whole coordinates of at least 1 come from real ones of at least 1, so
  // the real points' own tests (X >= 0, Y >= 0) hold; the column limits
  // and the first row are never negative, which covers the whole points'.
  if (kInterpolating && (xLow < 1 || yLow < 1)) return false;
  if (yLow < card.firstRow || yHigh > card.lastRow || yHigh - yLow >= kBlockRows) return false;
  const int32_t firstRow = yLow - card.firstRow;
  const int32_t lastRow = yHigh - card.firstRow;
  int32_t left, right;
  if (yHigh - yLow <= 1) {
    const int32_t leftA = card.spanLeft[firstRow];
    const int32_t leftB = card.spanLeft[lastRow];
    const int32_t rightA = card.spanRight[firstRow];
    const int32_t rightB = card.spanRight[lastRow];
    left = leftA > leftB ? leftA : leftB;
    right = rightA < rightB ? rightA : rightB;
  } else {
    left = card.blockLeft[firstRow];
    right = card.blockRight[firstRow];
  }
  if (xLow < left || xHigh > right) return false;
  block.x = x;
  block.y = y;
  block.onCard = SplatInt(-1);
  block.xMin = xLow;
  block.yMin = yLow;
  block.window = yHigh - yLow <= 1 && xHigh - xLow <= maxColumnSpan;
  block.twoRows = yHigh != yLow;
  // A window block's samplers read its rows instead of its offsets.
  block.offset = block.window ? SplatInt(0) : BlockBytes<kBitCount>(x, y, card.borderedStride);
  if (kInterpolating && kPhases) {
    block.phaseX = BlockPhases(X);
    block.phaseY = BlockPhases(Y);
  } else {
    block.phaseX = SplatInt(0);  // not needed: every partner takes its point's
    block.phaseY = SplatInt(0);
  }
  return true;
}

// A block of points, located as a whole where it can be (LocateWholeBlock,
// when the card carries its bounds over rows), lane by lane otherwise.
// True when located as a whole.
template <bool kInterpolating, int kBitCount, bool kMirrored, bool kPhases>
VELMORA_INLINE bool LocateBlockOf(lanes::Doubles u, lanes::Doubles v, const CardOutline& card,
                                  const RowLimits& limits, int32_t windowColumns, PointBlock& block) {
  if (card.blockLeft != nullptr &&
      LocateWholeBlock<kInterpolating, kBitCount, kMirrored, kPhases>(u, v, card, windowColumns, block)) {
    return true;
  }
  block = LocateBlock<kInterpolating, kBitCount, kMirrored>(u, v, card.centerX, card.centerY, limits,
                                                            card.spanLeft, card.spanRight);
  return false;
}

// A block of points and its block of point-symmetric partners, which take
// the complements of the points' phases where both lie on the card. When
// the points form a whole block every point is on the card, so the
// partners' own phases are never needed.
template <bool kInterpolating, int kBitCount>
VELMORA_INLINE void LocateBlockPair(lanes::Doubles u, lanes::Doubles v, const CardOutline& card,
                                    const RowLimits& limits, int32_t windowColumns, PointBlock& point,
                                    PointBlock& mirror) {
  if (LocateBlockOf<kInterpolating, kBitCount, false, true>(u, v, card, limits, windowColumns, point)) {
    LocateBlockOf<kInterpolating, kBitCount, true, false>(u, v, card, limits, windowColumns, mirror);
  } else {
    LocateBlockOf<kInterpolating, kBitCount, true, true>(u, v, card, limits, windowColumns, mirror);
  }
  if (kInterpolating) {
    const lanes::Ints both = point.onCard & mirror.onCard;
    const lanes::Ints tenths = lanes::SplatInt(kTenths);
    mirror.phaseX = lanes::Select(both, tenths - point.phaseX, mirror.phaseX);
    mirror.phaseY = lanes::Select(both, tenths - point.phaseY, mirror.phaseY);
  }
}

template <bool kInterpolating>
VELMORA_INLINE void StoreBlock(const PointBlock& block, int j, int32_t* xs, int32_t* px, int32_t* py,
                               int32_t* onCard, int32_t* offset) {
  lanes::StoreInts(xs + j, block.x);
  lanes::StoreInts(onCard + j, block.onCard & lanes::SplatInt(1));
  lanes::StoreInts(offset + j, block.offset);
  if (kInterpolating) {
    lanes::StoreInts(px + j, block.phaseX);
    lanes::StoreInts(py + j, block.phaseY);
  }
}

// The offsets (u, v) of the steps j .. j + 7 of a point of kind A (and B)
// or C (and D): A: u = s(i) + c(j), v = c(i) - s(j); C: u = c(j) - s(i),
// v = -s(j) - c(i).
template <bool kKindA>
VELMORA_INLINE void BlockOffsets(const double* c, const double* s, double si, double ci, int j,
                                 lanes::Doubles& u, lanes::Doubles& v) {
  using namespace lanes;
  const Doubles cj = LoadDoubles(c + j);
  const Doubles sj = LoadDoubles(s + j);
  u = kKindA ? SplatDouble(si) + cj : cj - SplatDouble(si);
  v = kKindA ? SplatDouble(ci) - sj : -sj - SplatDouble(ci);
}

// The points of one kind for j = 0 .. count - 1. (The arrays are
// restrict parameters of the loop's own function so that the compiler
// knows they do not overlap; the helpers it calls take plain pointers.)
template <bool kInterpolating, int kBitCount, PointKind kKind>
VELMORA_INLINE void LocateArrays(const CardOutline* card, const double* __restrict c,
                                 const double* __restrict s, double si, double ci, int32_t centerX,
                                 int32_t centerY, RowLimits limits, const int32_t* __restrict spanLeft,
                                 const int32_t* __restrict spanRight, int count, int32_t* __restrict xs,
                                 int32_t* __restrict px, int32_t* __restrict py, int32_t* __restrict onCard,
                                 int32_t* __restrict offset) {
  const bool kindA = kKind == PointKind::kA || kKind == PointKind::kB;
  int j = 0;
  for (; j + lanes::kLanes <= count; j += lanes::kLanes) {
    lanes::Doubles u, v;
    BlockOffsets<kindA>(c, s, si, ci, j, u, v);
    PointBlock block;
    LocateBlockOf<kInterpolating, kBitCount, IsMirrored<kKind>(), true>(u, v, *card, limits, kNoWindow,
                                                                        block);
    StoreBlock<kInterpolating>(block, j, xs, px, py, onCard, offset);
  }
  for (; j < count; ++j) {
    const double u = kindA ? si + c[j] : c[j] - si;
    const double v = kindA ? ci - s[j] : -s[j] - ci;
    const LocatedPoint point = LocatePoint<kInterpolating, kBitCount, IsMirrored<kKind>()>(
        u, v, centerX, centerY, limits, spanLeft, spanRight);
    StorePoint<kInterpolating>(point, j, xs, px, py, onCard, offset);
  }
}

// A point of kind A or C and its point-symmetric partner (B or D) for j =
// 0 .. count - 1, sharing the offsets; the partner takes the complements
// of the point's phases where both lie on the card.
template <bool kInterpolating, int kBitCount, PointKind kKind>
VELMORA_INLINE void LocatePairArrays(const CardOutline* card, const double* __restrict c,
                                     const double* __restrict s, double si, double ci, int32_t centerX,
                                     int32_t centerY, RowLimits limits, const int32_t* __restrict spanLeft,
                                     const int32_t* __restrict spanRight, int count, int32_t* __restrict xs,
                                     int32_t* __restrict px, int32_t* __restrict py,
                                     int32_t* __restrict onCard, int32_t* __restrict offset,
                                     int32_t* __restrict mirrorXs, int32_t* __restrict mirrorPx,
                                     int32_t* __restrict mirrorPy, int32_t* __restrict mirrorOnCard,
                                     int32_t* __restrict mirrorOffset) {
  const bool kindA = kKind == PointKind::kA;
  int j = 0;
  for (; j + lanes::kLanes <= count; j += lanes::kLanes) {
    lanes::Doubles u, v;
    BlockOffsets<kindA>(c, s, si, ci, j, u, v);
    PointBlock point, mirror;
    LocateBlockPair<kInterpolating, kBitCount>(u, v, *card, limits, kNoWindow, point, mirror);
    StoreBlock<kInterpolating>(point, j, xs, px, py, onCard, offset);
    StoreBlock<kInterpolating>(mirror, j, mirrorXs, mirrorPx, mirrorPy, mirrorOnCard, mirrorOffset);
  }
  for (; j < count; ++j) {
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
VELMORA_INLINE void LocatePoints(const CardOutline& card, const StepTables& steps, double si, double ci,
                                 int count, SourcePoints& points) {
  LocateArrays<kInterpolating, kBitCount, kKind>(
      &card, steps.c, steps.s, si, ci, card.centerX, card.centerY, LimitsOf(card), card.spanLeft,
      card.spanRight, count, points.x, points.phaseX, points.phaseY, points.onCard, points.offset);
}

// Locates a point of kind A or C and its partner B or D for j = 0 .. count
// - 1; the partner takes the complements of the point's phases.
template <bool kInterpolating, int kBitCount, PointKind kKind>
VELMORA_INLINE void LocatePointPairs(const CardOutline& card, const StepTables& steps, double si, double ci,
                                     int count, SourcePoints& points, SourcePoints& partners) {
  LocatePairArrays<kInterpolating, kBitCount, kKind>(
      &card, steps.c, steps.s, si, ci, card.centerX, card.centerY, LimitsOf(card), card.spanLeft,
      card.spanRight, count, points.x, points.phaseX, points.phaseY, points.onCard, points.offset, partners.x,
      partners.phaseX, partners.phaseY, partners.onCard, partners.offset);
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

VELMORA_END_VARIANT
}  // namespace cardimage
