// velmora-synthscan: writes one synthetic scan as a BMP file and prints
// where the card's corners truly are.
//
//   velmora-synthscan OUT.bmp [--size W H] [--card W H] [--angle DEG]
//                     [--center X Y] [--bits 8|24|1] [--seed N] [--plain]
//   velmora-synthscan --help | --version
#include <errno.h>
#include <limits.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "image/write_bitmap_file.h"
#include "synthetic_scan.h"
#include "velmora_version.h"

namespace {

int Usage(FILE* to, int status) {
  fprintf(to,
          "usage: velmora-synthscan OUT.bmp [--size W H] [--card W H] [--angle DEG]\n"
          "                         [--center X Y] [--bits 8|24|1] [--seed N] [--plain]\n"
          "       velmora-synthscan --help | --version\n");
  return status;
}

// A whole decimal number that fills the text and fits an int.
bool ParseInt(const char* text, int* value) {
  char* end = nullptr;
  errno = 0;
  const long parsed = strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || parsed < INT_MIN || parsed > INT_MAX) return false;
  *value = static_cast<int>(parsed);
  return true;
}

// A whole number from 0 to 2^32 - 1 that fills the text.
bool ParseSeed(const char* text, uint32_t* value) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long parsed = strtoull(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || text[0] == '-' || parsed > UINT32_MAX) return false;
  *value = static_cast<uint32_t>(parsed);
  return true;
}

// A finite number that fills the text.
bool ParseNumber(const char* text, double* value) {
  char* end = nullptr;
  errno = 0;
  const double parsed = strtod(text, &end);
  if (end == text || *end != '\0' || errno != 0 || !isfinite(parsed)) return false;
  *value = parsed;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage(stderr, 2);
  if (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0) return Usage(stdout, 0);
  if (strcmp(argv[1], "--version") == 0) {
    printf("velmora-synthscan %s\n", VELMORA_VERSION);
    return 0;
  }
  // An option where the file name belongs is a mistake, not a file name.
  if (argv[1][0] == '-') return Usage(stderr, 2);
  const char* out = argv[1];
  synthscan::SyntheticScanRecipe recipe;
  bool centred = true;
  for (int i = 2; i < argc; ++i) {
    const char* a = argv[i];
    bool two = i + 2 < argc;
    bool one = i + 1 < argc;
    bool parsed = true;
    if (strcmp(a, "--size") == 0 && two) {
      parsed = ParseInt(argv[i + 1], &recipe.width) && ParseInt(argv[i + 2], &recipe.height);
      i += 2;
    } else if (strcmp(a, "--card") == 0 && two) {
      parsed = ParseNumber(argv[i + 1], &recipe.cardWidth) && ParseNumber(argv[i + 2], &recipe.cardHeight);
      i += 2;
    } else if (strcmp(a, "--center") == 0 && two) {
      parsed = ParseNumber(argv[i + 1], &recipe.centerX) && ParseNumber(argv[i + 2], &recipe.centerY);
      i += 2;
      centred = false;
    } else if (strcmp(a, "--angle") == 0 && one) {
      parsed = ParseNumber(argv[++i], &recipe.angleDegrees);
    } else if (strcmp(a, "--bits") == 0 && one) {
      parsed = ParseInt(argv[++i], &recipe.bitCount);
    } else if (strcmp(a, "--seed") == 0 && one) {
      parsed = ParseSeed(argv[++i], &recipe.seed);
    } else if (strcmp(a, "--plain") == 0) {
      recipe.withPrint = false;
      recipe.cardTexture = 0;
    } else {
      return Usage(stderr, 2);
    }
    if (!parsed) {
      fprintf(stderr, "velmora-synthscan: bad number after %s\n", a);
      return 2;
    }
  }
  if (centred) {
    recipe.centerX = (recipe.width - 1) / 2.0;
    recipe.centerY = (recipe.height - 1) / 2.0;
  }
  synthscan::SyntheticScan scan = synthscan::MakeSyntheticScan(recipe);
  if (scan.pixels.empty()) {
    fprintf(stderr, "velmora-synthscan: nothing to draw (size or depth)\n");
    return 1;
  }
  BitmapImage image = synthscan::ImageOf(scan);
  if (cardimage::WriteBitmapFile(image, out) != 1) {
    fprintf(stderr, "velmora-synthscan: cannot write %s\n", out);
    return 1;
  }
  const char* names[4] = {"top-left", "top-right", "bottom-right", "bottom-left"};
  for (int k = 0; k < 4; ++k) {
    printf("%s %.3f %.3f\n", names[k], scan.truth.corners[k].x, scan.truth.corners[k].y);
  }
  printf("skew %.6f\n", scan.truth.skewDegrees);
  return 0;
}
