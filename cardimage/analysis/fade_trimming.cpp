// Fade trimming. Near a corner of a turned card the scans can run along
// an edge where the card's bright area thins out to nothing; the walk
// finds where the bright area across the side's range fades below a
// tenth of its fullest, and drops the segments beyond that row or column.
#include "analysis/fade_trimming.h"

#include <stdint.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "analysis/gray_level.h"
#include "analysis/prefetch_rows.h"

namespace cardimage {
namespace {

const int kFadeDivisor = 10;  // a count below M / 10 ends the walk

// Whether a pixel's gray level lies above the threshold, one test a pixel
// format: the gray sampler's level compared.
template <class Sampler>
struct BrightTest {
  Sampler gray;
  int threshold;
  BrightTest(Sampler sampler, int limit) : gray(sampler), threshold(limit) {}
  bool operator()(const unsigned char* row, int x) const { return gray(row, x) > threshold; }
};

// 24-bit pixels: the luma tables rise with the level, so a pixel's gray
// level lies between those of its smallest and its largest channel taken
// as all three. Below `level`, the smallest level whose gray pixel is
// bright, a channel cannot make the pixel bright, and at or above it
// cannot leave it dark: the gray level is computed only for a pixel whose
// channels lie on both sides.
template <>
struct BrightTest<GraySampler24> {
  GraySampler24 gray;
  int threshold;
  int level;
  BrightTest(GraySampler24 sampler, int limit) : gray(sampler), threshold(limit), level(256) {
    for (int v = 255; v >= 0; --v) {
      const unsigned char pixel[3] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v),
                                      static_cast<unsigned char>(v)};
      if (gray(pixel, 0) > threshold) level = v;
    }
  }
  bool operator()(const unsigned char* row, int x) const {
    const unsigned char* p = row + 3 * x;
    const int low = p[0] < p[1] ? (p[0] < p[2] ? p[0] : p[2]) : (p[1] < p[2] ? p[1] : p[2]);
    const int high = p[0] > p[1] ? (p[0] > p[2] ? p[0] : p[2]) : (p[1] > p[2] ? p[1] : p[2]);
    if (high < level) return false;
    if (low >= level) return true;
    return gray(row, x) > threshold;
  }
};

// Calls visit(x, bits) for the pixels of row in columns from .. to (inside
// the row), a few at a time: bit 3 k of bits set when pixel x + k is
// bright. A single pixel's test gives bit 0.
template <class Bright, class Visit>
void VisitBright(const unsigned char* row, int from, int to, const Bright& bright, Visit visit) {
  for (int x = from; x <= to; ++x) visit(x, bright(row, x) ? 1u : 0u);
}

#if defined(__SSE2__)
// 24-bit pixels five at a time: the three loads from a pixel's first,
// second and third byte hold each of the five pixels' channels in the
// lanes 3 k, 3 k + 1 and 3 k + 2, so the lane-wise least and greatest of
// them are the pixels' smallest and largest channels in lanes 3 k. The
// loads reach two bytes past the fifth pixel, which the sixth one holds.
template <class Visit>
void VisitBright(const unsigned char* row, int from, int to, const BrightTest<GraySampler24>& bright,
                 Visit visit) {
  const unsigned kPixelLanes = 0x1249;  // lanes 0, 3, 6, 9 and 12
  if (bright.level > 255) {
    // Not even white is bright: no pixel is.
    for (int x = from; x <= to; ++x) visit(x, 0u);
    return;
  }
  const __m128i level = _mm_set1_epi8(static_cast<char>(bright.level));
  int x = from;
  for (; x + 5 <= to; x += 5) {
    const unsigned char* p = row + 3 * x;
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2));
    const __m128i low = _mm_min_epu8(a, _mm_min_epu8(b, c));
    const __m128i high = _mm_max_epu8(a, _mm_max_epu8(b, c));
    // v >= level exactly where max(v, level) == v (unsigned).
    const unsigned sure =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(low, level), low))) & kPixelLanes;
    unsigned open =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(high, level), high))) &
        kPixelLanes & ~sure;
    unsigned bits = sure;
    while (open != 0) {
      const int lane = __builtin_ctz(open);
      open &= open - 1;
      if (bright.gray(row, x + lane / 3) > bright.threshold) bits |= 1u << lane;
    }
    visit(x, bits);
  }
  for (; x <= to; ++x) visit(x, bright(row, x) ? 1u : 0u);
}
#endif

// Set bits of a byte, and of eight bytes (summed in parallel in the
// word's own bits, so that no instruction beyond the target's base set
// is needed).
int BitsSet(unsigned byte) {
  static const unsigned char kNibbleBits[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
  return kNibbleBits[byte & 0xF] + kNibbleBits[(byte >> 4) & 0xF];
}

int BitsSet64(uint64_t word) {
  word -= (word >> 1) & 0x5555555555555555ull;
  word = (word & 0x3333333333333333ull) + ((word >> 2) & 0x3333333333333333ull);
  word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int>((word * 0x0101010101010101ull) >> 56);
}

// Asks for the bytes of row y's columns from..to (clipped to the
// picture), if that row exists.
void PrefetchRow(const BitmapImage& picture, int y, int from, int to) {
  if (y < 0 || y >= picture.height) return;
  if (from < 0) from = 0;
  if (to > picture.width - 1) to = picture.width - 1;
  if (from > to) return;
  PrefetchBytes(picture.rows[y], PixelByte(picture.bitCount, from), PixelByte(picture.bitCount, to));
}

// Bright pixels of row y in columns from..to, clipped to the picture; an
// empty range (from > to) counts 0.
template <class Bright>
int CountRow(const BitmapImage& picture, int y, int from, int to, const Bright& bright) {
  if (y < 0 || y >= picture.height) return 0;
  if (from < 0) from = 0;
  if (to > picture.width - 1) to = picture.width - 1;
  int count = 0;
  // The bits lie three apart (0, 3, ... 12): one product adds them all up
  // in bits 12 .. 14, no sum carrying into its neighbour.
  VisitBright(picture.rows[y], from, to, bright,
              [&](int, unsigned bits) { count += static_cast<int>((bits * 0x1249u) >> 12) & 7; });
  return count;
}

// 1-bit rows: a set pixel's gray level is 255 and a clear one's 0, so
// for a threshold of 0 .. 254 the bright pixels are the set bits, counted
// a byte (and eight bytes) at a time; any other threshold makes all of
// them bright or none.
int CountRow(const BitmapImage& picture, int y, int from, int to, const BrightTest<GraySampler1>& bright) {
  if (y < 0 || y >= picture.height) return 0;
  if (from < 0) from = 0;
  if (to > picture.width - 1) to = picture.width - 1;
  if (from > to) return 0;
  if (bright.threshold < 0) return to - from + 1;
  if (bright.threshold >= 255) return 0;
  const unsigned char* row = picture.rows[y];
  const int firstByte = from >> 3;
  const int lastByte = to >> 3;
  // Pixel 0 of a byte is its most significant bit.
  const unsigned firstMask = 0xFFu >> (from & 7);
  const unsigned lastMask = (0xFFu << (7 - (to & 7))) & 0xFFu;
  if (firstByte == lastByte) return BitsSet(row[firstByte] & firstMask & lastMask);
  int count = BitsSet(row[firstByte] & firstMask) + BitsSet(row[lastByte] & lastMask);
  int k = firstByte + 1;
  for (; k + 8 <= lastByte; k += 8) {
    uint64_t word;
    memcpy(&word, row + k, sizeof word);
    count += BitsSet64(word);
  }
  for (; k < lastByte; ++k) count += BitsSet(row[k]);
  return count;
}

// Adds 1 to counts[c - first] for each bright pixel c of row in columns
// first .. end.
template <class Bright>
void AddBrightPixels(const unsigned char* row, int first, int end, const Bright& bright, int* counts) {
  for (int c = first; c <= end; ++c) counts[c - first] += bright(row, c) ? 1 : 0;
}

// 1-bit rows, for a threshold of 0 .. 254: a pixel's bit is its count.
void AddBrightPixels(const unsigned char* row, int first, int end, const BrightTest<GraySampler1>& bright,
                     int* counts) {
  if (bright.threshold < 0 || bright.threshold >= 255) {
    AddBrightPixels<BrightTest<GraySampler1>>(row, first, end, bright, counts);  // every pixel or none
    return;
  }
  for (int c = first; c <= end; ++c) counts[c - first] += (row[c >> 3] >> (7 - (c & 7))) & 1;
}

// Bright pixels of columns, counted a batch of neighbouring columns at a
// time in one pass over the rows: a row's pixels of the batch lie side by
// side, where one column alone reads one pixel a row. The walk asks for
// the columns one by one in its direction; a batch covers the next ones
// from the column asked, at most up to the walk's last, and grows from
// kFirstBatch to kMostBatch columns, so a walk that stops early counts
// few columns it does not use.
template <class Bright>
class ColumnCounts {
 public:
  ColumnCounts(const BitmapImage& picture, int from, int to, const Bright& bright, int last)
      : picture_(picture), bright_(bright), last_(last) {
    from_ = from < 0 ? 0 : from;
    to_ = to > picture.height - 1 ? picture.height - 1 : to;
  }

  // Bright pixels of column x (0 outside the picture) in rows from..to.
  int operator()(int x) {
    if (x < low_ || x > high_) CountBatch(x);
    return counts_[x - low_];
  }

 private:
  static const int kFirstBatch = 4;
  static const int kMostBatch = 64;
  static const int kPrefetchRows = 16;

  void CountBatch(int x) {
    // The batch runs from x toward the walk's last column.
    const int reach = (last_ >= x ? last_ - x : x - last_) + 1;
    const int columns = reach < batch_ ? reach : batch_;
    low_ = last_ >= x ? x : x - columns + 1;
    high_ = low_ + columns - 1;
    if (batch_ < kMostBatch) batch_ *= 2;
    for (int k = 0; k < columns; ++k) counts_[k] = 0;
    const int first = low_ < 0 ? 0 : low_;
    const int end = high_ > picture_.width - 1 ? picture_.width - 1 : high_;
    const int firstByte = PixelByte(picture_.bitCount, first);
    for (int y = from_; y <= to_; ++y) {
      const unsigned char* row = picture_.rows[y];
      // The batch's bytes of a row well ahead (prefetch_rows.h).
      if (y + kPrefetchRows <= to_) __builtin_prefetch(picture_.rows[y + kPrefetchRows] + firstByte);
      if (picture_.bitCount == 24) {
        int* counts = counts_;
        const int low = low_;
        VisitBright(row, first, end, bright_, [counts, low](int x, unsigned bits) {
          for (; bits != 0; bits &= bits - 1) ++counts[x - low + __builtin_ctz(bits) / 3];
        });
      } else {
        AddBrightPixels(row, first, end, bright_, counts_ + (first - low_));
      }
    }
  }

  const BitmapImage& picture_;
  int from_, to_;
  const Bright& bright_;
  int last_;
  int batch_ = kFirstBatch;
  int low_ = 1, high_ = 0;  // the counted columns, none at first
  int counts_[kMostBatch];
};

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
void Trim(const BitmapImage& picture, int threshold, FadeWalk walk, SegmentList& side, Sampler gray) {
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
  const BrightTest<Sampler> bright(gray, threshold);
  if (byRow) {
    int rangeFrom = last.meanX;
    int rangeTo = first.meanX;
    // The walk reads its rows one after another, each a new stretch of
    // memory: ask for the next one's bytes while this one is counted.
    const int step = fromHigh ? -1 : 1;
    auto count = [&](int y) {
      PrefetchRow(picture, y + step, rangeFrom, rangeTo);
      return CountRow(picture, y, rangeFrom, rangeTo, bright);
    };
    stopped = fromHigh ? WalkUntilFade(high, low, count, &stop) : WalkUntilFade(low, high, count, &stop);
  } else {
    int rangeFrom = first.meanY;
    int rangeTo = last.meanY;
    ColumnCounts<BrightTest<Sampler>> counts(picture, rangeFrom, rangeTo, bright, fromHigh ? low : high);
    auto count = [&](int x) { return counts(x); };
    stopped = fromHigh ? WalkUntilFade(high, low, count, &stop) : WalkUntilFade(low, high, count, &stop);
  }
  if (stopped) KeepSegments(side, byRow, fromHigh, stop);
}

}  // namespace

void TrimFadedSegments(const BitmapImage& picture, int threshold, FadeWalk walk, SegmentList& side) {
  WithGraySampler(picture.bitCount, 0, [&](auto gray) {
    Trim(picture, threshold, walk, side, gray);
    return 0;
  });
}

}  // namespace cardimage
