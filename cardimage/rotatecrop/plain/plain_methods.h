// The seven rotate-and-crop methods of rotate_crop.h in the plain form
// (plain_traversal.h), by the same names in namespace plain.
#pragma once

#include "BitmapImage.h"
#include "rotatecrop/rotate_crop.h"

namespace cardimage {
namespace plain {

// Declares plain entry points that turn a border copy by theta and crop it to the card, split by
// depth and sampling. They share the parameter list of RotateCropMethod, so a pointer of that type
// can hold any of them. The card is not a parameter: the plain traversal reads it from
// analysisState.geometry, which must be set before the call.
int RotateCropBicubic24(const BitmapImage& bordered, BitmapImage& result, double theta,
                        const unsigned char* fillColor, ResultDestination destination);
int RotateCropBicubic8(const BitmapImage& bordered, BitmapImage& result, double theta,
                       const unsigned char* fillColor, ResultDestination destination);
int RotateCropBilinear24(const BitmapImage& bordered, BitmapImage& result, double theta,
                         const unsigned char* fillColor, ResultDestination destination);
int RotateCropBilinear8(const BitmapImage& bordered, BitmapImage& result, double theta,
                        const unsigned char* fillColor, ResultDestination destination);
int RotateCropNearest24(const BitmapImage& bordered, BitmapImage& result, double theta,
                        const unsigned char* fillColor, ResultDestination destination);
int RotateCropNearest8(const BitmapImage& bordered, BitmapImage& result, double theta,
                       const unsigned char* fillColor, ResultDestination destination);
// Mode numbers do not apply at this depth. fillColor[0] covers eight pixels at a time, so 0xF0
// gives stripes and not one flat colour.
int RotateCrop1Bit(const BitmapImage& bordered, BitmapImage& result, double theta,
                   const unsigned char* fillColor, ResultDestination destination);

}  // namespace plain
}  // namespace cardimage
