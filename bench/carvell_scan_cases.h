// The scans the Carvell benchmarks run on: 8-bit (and the other depths)
// pictures of two sizes with a card of a typical share of the scan, turned
// straight, a little clockwise and more the other way; the methods they
// run and the threshold they pass.
#pragma once

#include <stdio.h>

#include <string>

namespace bench {

struct ScanCase {
  int width, height, cardWidth, cardHeight;
};
const ScanCase kScans[] = {{1300, 900, 1100, 700}, {2600, 1800, 2200, 1400}};
const double kAngles[] = {0.0, 3.0, -7.0};  // degrees

struct Method {
  const char* name;
  int mode;  // Carvell's method number (a 1-bit picture has one method)
};
const Method kMethods[] = {{"bicubic", 1}, {"bilinear", 2}, {"nearest", 3}};

// The brightness level between the scans' background and card.
const int kThreshold = 160;

// "8bit/1300x900/+3deg": a benchmark's picture in its name.
inline std::string PictureName(const ScanCase& c, int bitCount, double angle) {
  char text[64];
  snprintf(text, sizeof text, "%dbit/%dx%d/%+gdeg", bitCount, c.width, c.height, angle);
  return text;
}

}  // namespace bench
