// See point_floor.h.
#include "point_floor.h"

#include <math.h>

#include <vector>

namespace bench {
namespace {

// The points of one kind at the row distance whose step table entries are
// si and ci, for j = 0 .. count - 1 (A: u = s(i) + c(j), v = c(i) - s(j);
// C: u = c(j) - s(i), v = -s(j) - c(i); mirrored, the centre minus them),
// counted where they lie in the picture: with kReal the real points'
// truncations and tenths, else the whole points centre + T(offset).
template <bool kReal, bool kKindA, bool kMirrored>
uint32_t LocateRun(const double* __restrict c, const double* __restrict s, double si, double ci, int count,
                   int32_t centerX, int32_t centerY, int32_t width, int32_t height) {
  const double cx = centerX, cy = centerY;
  uint32_t sum = 0;
  for (int j = 0; j < count; ++j) {
    const double u = kKindA ? si + c[j] : c[j] - si;
    const double v = kKindA ? ci - s[j] : -s[j] - ci;
    int32_t x, y, phases = 0;
    if (kReal) {
      const double X = kMirrored ? cx - u : cx + u;
      const double Y = kMirrored ? cy - v : cy + v;
      x = static_cast<int32_t>(X);
      y = static_cast<int32_t>(Y);
      phases = static_cast<int32_t>((X - x) * 10.0) + static_cast<int32_t>((Y - y) * 10.0);
    } else {
      x = kMirrored ? centerX - static_cast<int32_t>(u) : centerX + static_cast<int32_t>(u);
      y = kMirrored ? centerY - static_cast<int32_t>(v) : centerY + static_cast<int32_t>(v);
    }
    const int32_t on = -static_cast<int32_t>((x >= 0) & (y >= 0) & (x < width) & (y < height));
    sum += static_cast<uint32_t>((x + y + phases) & on);
  }
  return sum;
}

template <bool kReal>
uint32_t LocateRow(const double* c, const double* s, double si, double ci, int count, int32_t centerX,
                   int32_t centerY, int32_t width, int32_t height) {
  return LocateRun<kReal, true, false>(c, s, si, ci, count, centerX, centerY, width, height) +
         LocateRun<kReal, true, true>(c, s, si, ci, count, centerX, centerY, width, height) +
         LocateRun<kReal, false, false>(c, s, si, ci, count, centerX, centerY, width, height) +
         LocateRun<kReal, false, true>(c, s, si, ci, count, centerX, centerY, width, height);
}

}  // namespace

uint32_t LocateEveryPoint(bool real, int width, int height, double theta, int centerX, int centerY,
                          int sourceWidth, int sourceHeight) {
  const int halfW = (width - 1) >> 1, halfH = (height - 1) >> 1;
  const int steps = (halfW > halfH ? halfW : halfH) + 2;
  std::vector<double> c(steps + 1), s(steps + 1);
  const double cosTheta = cos(theta), sinTheta = sin(theta);
  for (int k = 1; k <= steps; ++k) {
    c[k] = c[k - 1] + cosTheta;
    s[k] = s[k - 1] + sinTheta;
  }
  uint32_t sum = 0;
  for (int i = 0; i <= halfH; ++i) {
    sum += real ? LocateRow<true>(c.data(), s.data(), s[i], c[i], halfW + 1, centerX, centerY, sourceWidth,
                                  sourceHeight)
                : LocateRow<false>(c.data(), s.data(), s[i], c[i], halfW + 1, centerX, centerY, sourceWidth,
                                   sourceHeight);
  }
  return sum;
}

}  // namespace bench
