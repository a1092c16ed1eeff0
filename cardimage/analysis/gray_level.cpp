/*
 * Builds the luma tables once, on first use, and reads single pixels through the sampler for the
 * picture's depth.
 */
#include "analysis/gray_level.h"

namespace cardimage {
namespace {

const double kRedWeight = 0.299;
const double kGreenWeight = 0.587;
const double kBlueWeight = 0.114;
const double kFixedPointOne = 1024.0;  // weights in units of 1/1024

LumaTables BuildLumaTables() {
  LumaTables tables;
  for (int i = 0; i < 256; ++i) {
    // Adding 0.5 rounds to nearest; white sums to 78075 + 153277 + 29768 = 261120, exactly 255
    // after the sampler's shift by 10.
    tables.red[i] = static_cast<int>(i * kRedWeight * kFixedPointOne + 0.5);
    tables.green[i] = static_cast<int>(i * kGreenWeight * kFixedPointOne + 0.5);
    tables.blue[i] = static_cast<int>(i * kBlueWeight * kFixedPointOne + 0.5);
  }
  return tables;
}

}  // namespace

const LumaTables& GetLumaTables() {
  // Static, because 24-bit samplers keep a pointer to the tables.
  static const LumaTables tables = BuildLumaTables();
  return tables;
}

int GrayLevel(const BitmapImage& picture, int x, int y) {
  const unsigned char* row = picture.rows[y];
  return WithGraySampler(picture.bitCount, 0, [&](auto sampler) { return sampler(row, x); });
}

}  // namespace cardimage
