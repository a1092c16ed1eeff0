// Quick scans (see quick_scan.h). A card-local point (p, q) of the pixel
// (x, y) is p = dx cos a - dy sin a, q = dx sin a + dy cos a, with dx, dy
// its offset from the card's centre; along a row both change linearly
// with x, so each box of the card (the card itself, the photo block, the
// text lines) covers one interval of the row. The card's edges are
// antialiased from three sub-rows; the print is not.
#include "common/quick_scan.h"

#include <math.h>
#include <string.h>

#include <vector>

namespace fuzzing {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSubRows[3] = {-1.0 / 3.0, 0.0, 1.0 / 3.0};

struct Interval {
  double low;
  double high;  // empty when high < low
};

// Where along the row, as an offset from the centre's column, the line
// through the row at dy meets the box p0..p1 x q0..q1 of card-local
// coordinates.
Interval BoxOnRow(double dy, double c, double s, double p0, double p1, double q0, double q1) {
  Interval in{-1e18, 1e18};
  auto clip = [&in](double slope, double offset, double low, double high) {
    if (fabs(slope) < 1e-12) {
      if (offset < low || offset > high) in.high = in.low - 1.0;
      return;
    }
    double a = (low - offset) / slope, b = (high - offset) / slope;
    if (a > b) {
      const double t = a;
      a = b;
      b = t;
    }
    if (a > in.low) in.low = a;
    if (b < in.high) in.high = b;
  };
  clip(c, -dy * s, p0, p1);  // p = dx c - dy s
  clip(s, dy * c, q0, q1);   // q = dx s + dy c
  return in;
}

double Overlap(const Interval& in, double from, double to) {
  const double low = in.low > from ? in.low : from;
  const double high = in.high < to ? in.high : to;
  return high > low ? high - low : 0.0;
}

struct Noise {
  uint32_t state;
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  // -amplitude .. +amplitude, from the top bits (a multiply, no division).
  int Value(int amplitude) {
    const uint32_t r = Next() >> 16;
    return static_cast<int>((r * static_cast<uint32_t>(2 * amplitude + 1)) >> 16) - amplitude;
  }
};

// A triangle wave of period 1 in -1 .. 1 along the row, as a 32-bit
// phase (a period is 2^32) that steps by a fixed amount a column: one
// addition and one absolute value a pixel.
struct Wave {
  uint32_t phase;
  uint32_t step;
  Wave(double start, double stepPerColumn) {
    phase = static_cast<uint32_t>(static_cast<int64_t>(floor((start - floor(start)) * 4294967296.0)));
    step = static_cast<uint32_t>(static_cast<int64_t>(floor(stepPerColumn * 4294967296.0)));
  }
  // 0 .. 2^31: twice the distance of the phase from a whole period.
  uint32_t Next() {
    const int32_t signedPhase = static_cast<int32_t>(phase);
    phase += step;
    return signedPhase < 0 ? 0u - static_cast<uint32_t>(signedPhase) : static_cast<uint32_t>(signedPhase);
  }
};

uint8_t ToByte(double v) { return v <= 0.0 ? 0 : v >= 255.0 ? 255 : static_cast<uint8_t>(v + 0.5); }

void Store(const synthscan::SyntheticScanRecipe& recipe, uint8_t* row, int x, uint8_t level) {
  switch (recipe.bitCount) {
    case 8:
      row[x] = level;
      break;
    case 24:
      row[3 * x + 0] = level > 10 ? static_cast<uint8_t>(level - 10) : 0;
      row[3 * x + 1] = level;
      row[3 * x + 2] = level < 249 ? static_cast<uint8_t>(level + 6) : 255;
      break;
    default:
      if (level >= 128) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      break;
  }
}

// The print's columns on one row: 1 where the row's centre line is ink.
void MarkPrint(const synthscan::SyntheticScanRecipe& r, double dy, double c, double s,
               std::vector<uint8_t>* ink) {
  const double w = r.cardWidth, h = r.cardHeight;
  Interval boxes[6] = {BoxOnRow(dy, c, s, -0.40 * w, -0.12 * w, -0.28 * h, 0.30 * h)};
  for (int line = 0; line < 5; ++line) {
    const double q0 = -0.25 * h + line * 0.12 * h;
    boxes[1 + line] = BoxOnRow(dy, c, s, 0.0, (0.38 - line * 0.04) * w, q0, q0 + 0.05 * h);
  }
  memset(ink->data(), 0, ink->size());
  const int width = static_cast<int>(ink->size());
  for (const Interval& box : boxes) {
    const double first = ceil(r.centerX + box.low), last = floor(r.centerX + box.high);
    const int from = first < 0 ? 0 : first > width ? width : static_cast<int>(first);
    const int to = last > width - 1 ? width - 1 : last < -1 ? -1 : static_cast<int>(last);
    if (to >= from) memset(ink->data() + from, 1, static_cast<size_t>(to - from + 1));
  }
}

}  // namespace

synthscan::SyntheticScan DrawQuickScan(const synthscan::SyntheticScanRecipe& r) {
  synthscan::SyntheticScan scan;
  const int stride = synthscan::ScanStride(r.width, r.bitCount);
  if (stride == 0 || r.width <= 0 || r.height <= 0) return scan;
  scan.width = r.width;
  scan.height = r.height;
  scan.bitCount = r.bitCount;
  scan.stride = stride;
  scan.pixels.assign(static_cast<size_t>(stride) * static_cast<size_t>(r.height), 0);

  const double radians = r.angleDegrees * kPi / 180.0;
  const double c = cos(radians), s = sin(radians);
  const double halfP = r.cardWidth / 2.0 + 0.5, halfQ = r.cardHeight / 2.0 + 0.5;
  Noise noise{r.seed * 2654435761u + 0x6D2B79F5u};
  std::vector<uint8_t> ink(static_cast<size_t>(r.width));
  for (int y = 0; y < r.height; ++y) {
    uint8_t* row = scan.pixels.data() + static_cast<size_t>(y) * stride;
    const double dy = y - r.centerY;
    Interval card[3];
    for (int k = 0; k < 3; ++k) card[k] = BoxOnRow(dy + kSubRows[k], c, s, -halfP, halfP, -halfQ, halfQ);
    if (r.withPrint) MarkPrint(r, dy, c, s, &ink);
    // Columns that no sub-row's card reaches are background alone.
    double low = card[0].low, high = card[0].high;
    for (const Interval& in : card) {
      if (in.high < in.low) continue;
      low = in.low < low || card[0].high < card[0].low ? in.low : low;
      high = in.high > high || card[0].high < card[0].low ? in.high : high;
    }
    const double firstCard = ceil(r.centerX + low - 0.5), lastCard = floor(r.centerX + high + 0.5);
    const int from = firstCard < 0 ? 0 : firstCard > r.width ? r.width : static_cast<int>(firstCard);
    const int to = lastCard > r.width - 1 ? r.width - 1 : lastCard < -1 ? -1 : static_cast<int>(lastCard);
    // Columns every sub-row's card covers whole need no coverage.
    double innerLow = card[0].low, innerHigh = card[0].high;
    for (const Interval& in : card) {
      innerLow = in.low > innerLow ? in.low : innerLow;
      innerHigh = in.high < innerHigh ? in.high : innerHigh;
    }
    const double textureScale = r.cardTexture / 2147483648.0;
    Wave waveP((from - r.centerX) * c / 41.0 - dy * s / 41.0, c / 41.0);
    Wave waveQ((from - r.centerX) * s / 29.0 + dy * c / 29.0, s / 29.0);
    for (int x = 0; x < r.width; ++x) {
      const int background = r.backgroundLevel + noise.Value(r.backgroundNoise);
      if (x < from || x > to) {
        Store(r, row, x, ToByte(background));
        continue;
      }
      const double dx = x - r.centerX;
      const bool whole = dx - 0.5 >= innerLow && dx + 0.5 <= innerHigh;
      const double cover =
          whole ? 1.0
                : (Overlap(card[0], dx - 0.5, dx + 0.5) + Overlap(card[1], dx - 0.5, dx + 0.5) +
                   Overlap(card[2], dx - 0.5, dx + 0.5)) /
                      3.0;
      // (triangle p + triangle q) / 2 = (twice both distances) / 2^31 - 1.
      const double texture = (double(waveP.Next()) + double(waveQ.Next())) * textureScale - r.cardTexture;
      double grey = background;
      if (cover > 0.0) {
        double surface = r.cardLevel + texture + noise.Value(3);
        if (r.withPrint && ink[static_cast<size_t>(x)] != 0) surface = r.printLevel;
        grey = background + cover * (surface - background);
      }
      Store(r, row, x, ToByte(grey));
    }
  }
  return scan;
}

}  // namespace fuzzing
