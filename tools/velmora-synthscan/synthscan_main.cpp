// velmora-synthscan: writes one synthetic scan as a BMP file and prints
// where the card's corners truly are.
//
//   velmora-synthscan OUT.bmp [--size W H] [--card W H] [--angle DEG]
//                     [--center X Y] [--bits 8|24|1] [--seed N] [--plain]
//   velmora-synthscan --help | --version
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
    if (strcmp(a, "--size") == 0 && two) {
      recipe.width = atoi(argv[++i]);
      recipe.height = atoi(argv[++i]);
    } else if (strcmp(a, "--card") == 0 && two) {
      recipe.cardWidth = atof(argv[++i]);
      recipe.cardHeight = atof(argv[++i]);
    } else if (strcmp(a, "--center") == 0 && two) {
      recipe.centerX = atof(argv[++i]);
      recipe.centerY = atof(argv[++i]);
      centred = false;
    } else if (strcmp(a, "--angle") == 0 && one) {
      recipe.angleDegrees = atof(argv[++i]);
    } else if (strcmp(a, "--bits") == 0 && one) {
      recipe.bitCount = atoi(argv[++i]);
    } else if (strcmp(a, "--seed") == 0 && one) {
      recipe.seed = static_cast<uint32_t>(strtoul(argv[++i], nullptr, 10));
    } else if (strcmp(a, "--plain") == 0) {
      recipe.withPrint = false;
      recipe.cardTexture = 0;
    } else {
      return Usage(stderr, 2);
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
