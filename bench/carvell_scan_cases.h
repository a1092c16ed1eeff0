// The scans both Carvell benchmarks run on: 8-bit (and the other depths)
// pictures of two sizes with a card of a typical share of the scan, turned
// straight, a little clockwise and more the other way.
#pragma once

namespace bench {

struct ScanCase {
  int width, height, cardWidth, cardHeight;
};
const ScanCase kScans[] = {{1300, 900, 1100, 700}, {2600, 1800, 2200, 1400}};
const double kAngles[] = {0.0, 3.0, -7.0};  // degrees

}  // namespace bench
