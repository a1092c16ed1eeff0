// Synthetic scans: pictures that look like what the card unit delivers (a
// dark, noisy scanner background and a brighter card with some print and
// texture on it, its edges antialiased), with the card turned by a known
// angle about a known centre. Tests, benchmarks and the simulated unit use
// them, and compare what the analysis finds with the truth returned here.
//
// The generator is deterministic: one SyntheticScanRecipe gives the same
// bytes on every target. It uses its own random generator and its own sine
// and cosine (basic double operations only, each rounded to double), never
// the platform's.
//
// Coordinates are those of the card image library: x is the column, y the
// row number, row 0 first in the buffer. A pixel (x, y) covers the square
// from x - 0.5 to x + 0.5 and from y - 0.5 to y + 0.5.
//
// Card sizes and corners are measured between the centres of the card's
// outermost pixels, as the analysis measures them: an upright card 600
// wide centred on column 350 covers columns 50 to 650 whole (its outline
// runs from 49.5 to 650.5), and its corners lie at columns 50 and 650.
#pragma once

#include <stdint.h>

#include <vector>

#include "BitmapImage.h"

namespace synthscan {

struct SyntheticScanRecipe {
  int width = 1300;           // pixels
  int height = 900;           // rows
  int bitCount = 8;           // 8 (grey), 24 (blue, green, red) or 1 (set = bright)
  double cardWidth = 1100.0;  // pixels, the card's side along x when upright
  double cardHeight = 700.0;  // pixels, the side along y when upright
                              // (between outermost pixel centres)
  // The card's turn in degrees. A positive angle moves the card's bottom
  // edge to the right of its top edge (left edge leaning like "\" in
  // buffer coordinates): the turn that the analysis reports as a skew of
  // +angle (an angle of -3 is reported as 357 degrees).
  double angleDegrees = 0.0;
  double centerX = 649.5;  // the card's centre, pixel coordinates
  double centerY = 449.5;
  uint32_t seed = 1;
  int backgroundLevel = 40;  // grey level of the scanner background
  int backgroundNoise = 12;  // the background varies by +- this much
  int cardLevel = 215;       // grey level of the card's blank surface
  int cardTexture = 18;      // the surface varies by +- this much
  bool withPrint = true;     // a photo block and text lines on the card
  int printLevel = 70;       // grey level of the print
};

struct ScanPoint {
  double x;
  double y;
};

// Where the card really is.
struct ScanTruth {
  // The card's corners (centres of its corner pixels when upright), in the
  // order top-left, top-right, bottom-right, bottom-left of the upright
  // card, after turning.
  ScanPoint corners[4];
  ScanPoint center;
  double cardWidth;
  double cardHeight;
  double angleDegrees;
  // The turn as the analysis reports it: angleDegrees brought into
  // [0, 360) degrees. Meaningful for turns below 45 degrees either way.
  double skewDegrees;
};

struct SyntheticScan {
  int width = 0;
  int height = 0;
  int bitCount = 0;
  int stride = 0;                        // bytes a row, a multiple of 4 (BMP row size)
  std::vector<uint8_t> pixels;           // stride * height bytes, row 0 first
  std::vector<unsigned char*> rowTable;  // filled by ImageOf
  ScanTruth truth{};
};

// Bytes a row for width pixels of bitCount bits, padded to 4 bytes; 0 for
// an unsupported bitCount.
int ScanStride(int width, int bitCount);

// Draws the scan that the SyntheticScanRecipe describes. An unsupported
// bitCount, or a size of 0 or less, gives a scan with no pixels (width and
// height 0).
SyntheticScan MakeSyntheticScan(const SyntheticScanRecipe& recipe);

// A SyntheticScanRecipe for a card of the given size centred in a picture
// of the given size, turned by angleDegrees.
SyntheticScanRecipe CenteredCardRecipe(int width, int height, int bitCount, double cardWidth,
                                       double cardHeight, double angleDegrees, uint32_t seed = 1);

// A BitmapImage over the scan's pixels, with its row table (kept in
// scan.rowTable, so valid while scan lives and is not changed).
BitmapImage ImageOf(SyntheticScan& scan);

// Sine and cosine of an angle in degrees, computed with basic double
// operations only, so that they are the same on every target.
void SineCosineDegrees(double degrees, double* sine, double* cosine);

}  // namespace synthscan
