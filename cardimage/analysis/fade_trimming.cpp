// Fade trimming. Near a corner of a turned card the scans can run along
// an edge where the card's bright area thins out to nothing; the walk
// finds where the bright area across the side's range fades below a
// tenth of its fullest, and drops the segments beyond that row or column.
#include "analysis/fade_trimming.h"

#include "analysis/gray_level.h"

namespace cardimage {
namespace {

const int kFadeDivisor = 10;  // a count below M / 10 ends the walk

// Bright pixels (gray level above threshold) of row y in columns from..to,
// clipped to the picture; an empty range (from > to) counts 0.
template <class Sampler>
int CountRow(const BitmapImage& picture, int y, int from, int to, int threshold, Sampler gray) {
  if (y < 0 || y >= picture.height) return 0;
  if (from < 0) from = 0;
  if (to > picture.width - 1) to = picture.width - 1;
  const unsigned char* row = picture.rows[y];
  int count = 0;
  for (int x = from; x <= to; ++x) count += gray(row, x) > threshold ? 1 : 0;
  return count;
}

template <class Sampler>
int CountColumn(const BitmapImage& picture, int x, int from, int to, int threshold,
                Sampler gray) {
  if (x < 0 || x >= picture.width) return 0;
  if (from < 0) from = 0;
  if (to > picture.height - 1) to = picture.height - 1;
  int count = 0;
  for (int y = from; y <= to; ++y) count += gray(picture.rows[y], x) > threshold ? 1 : 0;
  return count;
}

// Walks from `from` to `to` (either direction), counting with count(v).
// Returns true with *stop set when the walk stopped.
template <class Count>
bool WalkUntilFade(int from, int to, Count count, int* stop) {
  int step = from <= to ? 1 : -1;
  int most = count(from);
  for (int v = from; v != to;) {
    v += step;
    int c = count(v);
    if (c < most / kFadeDivisor) {
      *stop = v;
      return true;
    }
    if (c > most) most = c;
  }
  return false;
}

// Keeps the segments whose coordinate (meanY or meanX) lies on the kept
// side of stop: at or above it when keepAbove, else at or below.
void KeepSegments(SegmentList& side, bool byRow, bool keepAbove, int stop) {
  int kept = 0;
  for (int i = 0; i < side.count; ++i) {
    int v = byRow ? side.items[i].meanY : side.items[i].meanX;
    if (keepAbove ? v >= stop : v <= stop) side.items[kept++] = side.items[i];
  }
  side.count = kept;
}

template <class Sampler>
void Trim(const BitmapImage& picture, int threshold, FadeWalk walk, SegmentList& side,
          Sampler gray) {
  if (side.count == 0) return;
  const EdgeSegment& first = side.items[0];
  const EdgeSegment& last = side.items[side.count - 1];
  bool byRow = walk == kWalkRowsUpward || walk == kWalkRowsDownward;
  int low = byRow ? first.meanY : first.meanX;
  int high = low;
  for (int i = 1; i < side.count; ++i) {
    int v = byRow ? side.items[i].meanY : side.items[i].meanX;
    if (v < low) low = v;
    if (v > high) high = v;
  }
  // Walks from the largest coordinate keep what lies at or above the stop.
  bool fromHigh = walk == kWalkRowsUpward || walk == kWalkColumnsLeftward;
  int stop = 0;
  bool stopped;
  if (byRow) {
    int rangeFrom = last.meanX;
    int rangeTo = first.meanX;
    auto count = [&](int y) { return CountRow(picture, y, rangeFrom, rangeTo, threshold, gray); };
    stopped = fromHigh ? WalkUntilFade(high, low, count, &stop)
                       : WalkUntilFade(low, high, count, &stop);
  } else {
    int rangeFrom = first.meanY;
    int rangeTo = last.meanY;
    auto count = [&](int x) {
      return CountColumn(picture, x, rangeFrom, rangeTo, threshold, gray);
    };
    stopped = fromHigh ? WalkUntilFade(high, low, count, &stop)
                       : WalkUntilFade(low, high, count, &stop);
  }
  if (stopped) KeepSegments(side, byRow, fromHigh, stop);
}

}  // namespace

void TrimFadedSegments(const BitmapImage& picture, int threshold, FadeWalk walk,
                       SegmentList& side) {
  WithGraySampler(picture.bitCount, 0, [&](auto gray) {
    Trim(picture, threshold, walk, side, gray);
    return 0;
  });
}

}  // namespace cardimage
