// How the pixels of one axis (a row or a column) cover each other when a
// picture of sourceSize pixels is scaled to destinationSize pixels.
//
// Both pictures span the same length. Measured in units of 1/(source x
// destination / g) of that length, with g their greatest common divisor,
// a source pixel is destinationSize / g units long and a destination pixel
// sourceSize / g units long, so every overlap is a whole number of units:
// the weights below are exact integers, and the weights under one
// destination pixel add up to its length, sourceSize / g. For two thirds
// (sourceSize 3k, destinationSize 2k) a source pixel is 2 units and a
// destination pixel 3: the weights are 2, 1 and 1, 2.
#pragma once

#include <cstdint>

namespace scalio {

struct AxisCoverage {
  std::uint64_t sourceUnits;       // length of a source pixel
  std::uint64_t destinationUnits;  // length of a destination pixel = sum of its weights
};

// Both sizes must be positive.
AxisCoverage CoverAxis(std::uint32_t sourceSize, std::uint32_t destinationSize);

// The source pixels under destination pixel j: first and count.
void SourceSpan(const AxisCoverage& axis, std::uint32_t j, std::uint32_t* first, std::uint32_t* count);

// The length of source pixel i that lies under destination pixel j (0 when
// they do not overlap).
std::uint32_t CoverageWeight(const AxisCoverage& axis, std::uint32_t j, std::uint32_t i);

}  // namespace scalio
