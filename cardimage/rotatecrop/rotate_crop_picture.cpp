// RotateCropPicture: border copy, output orientation and method choice.
//
// Outside one band of card sizes the result is turned a quarter turn
// further than the skew and the side lengths are exchanged, so that the
// card's side nearer to vertical at its leftmost corner becomes the
// result's width; inside the band the card keeps its orientation and is
// turned a half turn. The exchange stays in CardGeometry: the methods read
// the output size from it.
#include <stdlib.h>

#include "analysis/analysis_state.h"
#include "rotatecrop/rotate_crop.h"

namespace cardimage {
namespace {

bool InOrientationBand(int side1, int side2) {
  return side1 >= kBandSide1Min && side1 <= kBandSide1Max && side2 >= kBandSide2Min && side2 <= kBandSide2Max;
}

}  // namespace

RotateCropMethod ChooseRotateCropMethod(int bitCount, int mode) {
  if (bitCount == 1) return RotateCrop1Bit;
  if (bitCount != 24 && bitCount != 8) return nullptr;
  const bool colour = bitCount == 24;
  switch (mode) {
    case kMethodBicubic:
      return colour ? RotateCropBicubic24 : RotateCropBicubic8;
    case kMethodBilinear:
      return colour ? RotateCropBilinear24 : RotateCropBilinear8;
    case kMethodNearest:
      return colour ? RotateCropNearest24 : RotateCropNearest8;
    default:
      return nullptr;
  }
}

int RotateCropPicture(const BitmapImage& source, BitmapImage& result, double angle, int mode,
                      const unsigned char* fillColor, ResultDestination destination) {
  BitmapImage bordered = {};
  const bool borderMade = ExtendBorder(source, bordered) != 0;

  double theta = angle + kQuarterTurn;
  CardGeometry& geometry = analysisState.geometry;
  const int side1 = geometry.sideLength1;
  const int side2 = geometry.sideLength2;
  geometry.sideLength1 = side2;
  geometry.sideLength2 = side1;
  if (InOrientationBand(side1, side2)) {
    geometry.sideLength1 = side1;
    geometry.sideLength2 = side2;
    theta = theta + kQuarterTurn;
  }

  const RotateCropMethod method = ChooseRotateCropMethod(source.bitCount, mode);
  int done = 0;
  // A method never runs on a copy that could not be made. It reads only
  // the border copy, so it may write its result over the source picture's
  // pixels when they are its destination.
  if (method != nullptr && borderMade) done = method(bordered, result, theta, fillColor, destination);

  free(bordered.rows);
  free(bordered.pixels);
  return done;
}

}  // namespace cardimage
