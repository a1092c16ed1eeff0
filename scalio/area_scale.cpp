// The general area-averaging scaler (see area_scale.h).
//
// Separable and exact: for each destination row the source rows under it
// are summed column by column with their vertical weights, then each
// destination pixel sums those column sums with its horizontal weights.
// The total is divided by the product of the two axes' destination pixel
// lengths (the sum of all weights under one pixel) and rounded.
#include "area_scale.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

#include "area_axis.h"

namespace scalio {
namespace {

// The source pixels under each destination pixel of a row, with their
// horizontal weights, computed once a picture.
struct HorizontalSpans {
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> count;
  std::vector<std::size_t> weightOffset;
  std::vector<std::uint32_t> weights;
};

void BuildHorizontalSpans(const AxisCoverage& axis, std::uint32_t destinationWidth, HorizontalSpans* spans) {
  spans->first.resize(destinationWidth);
  spans->count.resize(destinationWidth);
  spans->weightOffset.resize(destinationWidth);
  for (std::uint32_t x = 0; x < destinationWidth; ++x) {
    SourceSpan(axis, x, &spans->first[x], &spans->count[x]);
    spans->weightOffset[x] = spans->weights.size();
    for (std::uint32_t k = 0; k < spans->count[x]; ++k) {
      spans->weights.push_back(CoverageWeight(axis, x, spans->first[x] + k));
    }
  }
}

// (total + divisor / 2) / divisor without a hardware division a pixel:
// a double reciprocal gives the quotient within one, an integer check
// makes it exact. Totals stay below 2^40, exact in a double.
struct RoundedDivider {
  std::uint64_t divisor;
  std::uint64_t half;
  double inverse;

  explicit RoundedDivider(std::uint64_t d) : divisor(d), half(d / 2), inverse(1.0 / static_cast<double>(d)) {}

  unsigned char operator()(std::uint64_t total) const {
    const std::uint64_t x = total + half;
    std::uint64_t q = static_cast<std::uint64_t>(static_cast<double>(x) * inverse);
    if (q * divisor > x) {
      --q;
    } else if ((q + 1) * divisor <= x) {
      ++q;
    }
    return static_cast<unsigned char>(q);
  }
};

// Sum holds a column sum and a pixel total: 32 bits when the largest
// total (all weights times 255) fits, else 64.
template <typename Sum, int kChannels>
void ScaleRows(const PictureLayout& source, const PictureLayout& destination, const AxisCoverage& vertical,
               const HorizontalSpans& spans, const RoundedDivider& divide, Sum* columnSums) {
  for (std::uint32_t y = 0; y < static_cast<std::uint32_t>(destination.height); ++y) {
    std::uint32_t firstRow = 0;
    std::uint32_t rowCount = 0;
    SourceSpan(vertical, y, &firstRow, &rowCount);
    std::memset(columnSums, 0, source.rowBytes * sizeof(Sum));
    for (std::uint32_t k = 0; k < rowCount; ++k) {
      const Sum weight = CoverageWeight(vertical, y, firstRow + k);
      const unsigned char* row = source.pixels + std::size_t{firstRow + k} * source.stride;
      for (std::size_t x = 0; x < source.rowBytes; ++x) {
        columnSums[x] += weight * row[x];
      }
    }

    unsigned char* out = destination.pixels + std::size_t{y} * destination.stride;
    for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(destination.width); ++x) {
      const std::uint32_t* weights = &spans.weights[spans.weightOffset[x]];
      const Sum* sums = columnSums + std::size_t{spans.first[x]} * kChannels;
      const std::uint32_t count = spans.count[x];
      for (int c = 0; c < kChannels; ++c) {
        Sum total = 0;
        for (std::uint32_t k = 0; k < count; ++k) {
          total += Sum{weights[k]} * sums[std::size_t{k} * kChannels + c];
        }
        out[std::size_t{x} * kChannels + c] = divide(total);
      }
    }
  }
}

template <typename Sum>
void ScaleWithSums(const PictureLayout& source, const PictureLayout& destination,
                   const AxisCoverage& vertical, const HorizontalSpans& spans, const RoundedDivider& divide,
                   std::vector<Sum>* columnSums) {
  columnSums->resize(source.rowBytes);
  if (source.channels == 1) {
    ScaleRows<Sum, 1>(source, destination, vertical, spans, divide, columnSums->data());
  } else {
    ScaleRows<Sum, 3>(source, destination, vertical, spans, divide, columnSums->data());
  }
}

}  // namespace

bool ScaleByArea(const PictureLayout& source, const PictureLayout& destination) {
  const AxisCoverage horizontal = CoverAxis(source.width, destination.width);
  const AxisCoverage vertical = CoverAxis(source.height, destination.height);
  // Both lengths are at most the source's width and height, whose product
  // is bounded by the record's 32-bit imageSize: the divisor is below 2^31.
  const std::uint64_t divisor = horizontal.destinationUnits * vertical.destinationUnits;
  const RoundedDivider divide(divisor);
  try {
    HorizontalSpans spans;
    BuildHorizontalSpans(horizontal, destination.width, &spans);
    if (divisor * 255 + divisor / 2 <= std::numeric_limits<std::uint32_t>::max()) {
      std::vector<std::uint32_t> columnSums;
      ScaleWithSums(source, destination, vertical, spans, divide, &columnSums);
    } else {
      std::vector<std::uint64_t> columnSums;
      ScaleWithSums(source, destination, vertical, spans, divide, &columnSums);
    }
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

bool ScalePictureByArea(const PictureLayout& source, const PictureLayout& destination) {
  if (IsThreeHalves(source, destination)) return ScaleByAreaThreeHalves(source, destination);
  return ScaleByArea(source, destination);
}

}  // namespace scalio
