// Exact pixel coverage along one axis (see area_axis.h).
#include "area_axis.h"

#include <algorithm>

namespace scalio {
namespace {

// Euclid's algorithm: 1050 and 700 leave 350, then 700 and 350 leave 0, so the result is 350.
std::uint32_t GreatestCommonDivisor(std::uint32_t a, std::uint32_t b) {
  while (b != 0) {
    const std::uint32_t r = a % b;
    a = b;
    b = r;
  }
  return a;
}

}  // namespace

AxisCoverage CoverAxis(std::uint32_t sourceSize, std::uint32_t destinationSize) {
  const std::uint32_t g = GreatestCommonDivisor(sourceSize, destinationSize);
  return AxisCoverage{destinationSize / g, sourceSize / g};
}

void SourceSpan(const AxisCoverage& axis, std::uint32_t j, std::uint32_t* first, std::uint32_t* count) {
  // Widened to 64 bits before multiplying. With units 2 and 3, j = 1 spans 3 to 6, so first is 1
  // and count is 2.
  const std::uint64_t begin = std::uint64_t{j} * axis.destinationUnits;
  const std::uint64_t end = begin + axis.destinationUnits;
  const std::uint64_t firstSource = begin / axis.sourceUnits;
  // end is exclusive; without the - 1, 6 / 2 would add source pixel 3, which only touches the
  // edge.
  const std::uint64_t lastSource = (end - 1) / axis.sourceUnits;
  *first = static_cast<std::uint32_t>(firstSource);
  *count = static_cast<std::uint32_t>(lastSource - firstSource + 1);
}

std::uint32_t CoverageWeight(const AxisCoverage& axis, std::uint32_t j, std::uint32_t i) {
  const std::uint64_t begin =
      std::max(std::uint64_t{j} * axis.destinationUnits, std::uint64_t{i} * axis.sourceUnits);
  const std::uint64_t end =
      std::min((std::uint64_t{j} + 1) * axis.destinationUnits, (std::uint64_t{i} + 1) * axis.sourceUnits);
  // Without the comparison, pixels that do not overlap would wrap around to a huge unsigned
  // weight.
  return end > begin ? static_cast<std::uint32_t>(end - begin) : 0;
}

}  // namespace scalio
