// The rotate-and-crop stage: the last stage of the pipeline. Given the
// scanned picture and the card outline that the analysis left in
// CardGeometry, RotateCropPicture makes a new picture of the card alone,
// turned upright and cropped to its sides.
//
// It first copies the picture with an 8-pixel border (ExtendBorder), so
// that the samplers may read a few pixels beyond the card without bounds
// tests, then settles the output orientation (a quarter turn with the side
// lengths exchanged, or a half turn inside one band of card sizes), and
// runs one of seven methods chosen by depth and method number.
//
// Each method has a plain form (plain/: the traversal one point at a
// time, each sampler's arithmetic in scalar C++), which defines what it
// computes and which the portable build runs, and on x86 fast forms
// (simd/) that compute the same bytes; method_variants.h tells which runs.
#pragma once

#include <stdint.h>

#include "BitmapImage.h"

namespace cardimage {

// Method numbers of RotateCropPicture (1-bit pictures ignore them).
const int kMethodBicubic = 1;
const int kMethodBilinear = 2;
const int kMethodNearest = 3;

// Pixels of border that ExtendBorder adds on each of the four sides.
const int kBorderWidth = 8;
// Bytes of slack after the pixels of a border copy and of a result.
const int kPictureSlackBytes = 16;

// A quarter turn, radians: the double nearest 1.5707963, a rounded pi / 2
// (two of them make the system's half turn 3.1415926).
const double kQuarterTurn = 1.5707963;

// Card sizes (pixels, inclusive) that keep their orientation and are
// turned by a half turn instead of a quarter turn.
const int kBandSide1Min = 684;
const int kBandSide1Max = 840;
const int kBandSide2Min = 1020;
const int kBandSide2Max = 1176;

// Where a method may write its result instead of allocating a buffer: the
// caller's buffer of capacity bytes, free to be overwritten because a
// method reads only the border copy. A method takes it when its result's
// imageSize fits and it can no longer fail; result.pixels then equals
// pixels, and the buffer stays its owner's. Without a destination (null
// pixels), or when the result does not fit, the method allocates.
struct ResultDestination {
  unsigned char* pixels;
  int64_t capacity;  // bytes
};
const ResultDestination kNoDestination = {nullptr, 0};

// Makes result (zeroed by the caller) from source and CardGeometry:
// exchanges sideLength1 and sideLength2 in CardGeometry (unless the card
// lies in the band), and runs the method for source.bitCount and mode with
// the angle plus the orientation turn. fillColor: 3 bytes in pixel byte
// order; 8- and 1-bit pictures use the first. The method may write into
// destination (which may be source's own pixels); the caller owns
// result.pixels afterwards, also after a failure, unless they are
// destination.pixels.
//
// Returns 1 on success; 0 for an unsupported depth or mode, a border copy
// that could not be made, a card outline that does not lie inside source,
// a card side below 1 pixel, or a failed allocation.
int RotateCropPicture(const BitmapImage& source, BitmapImage& result, double angle, int mode,
                      const unsigned char* fillColor, ResultDestination destination);

// Fills bordered (zeroed by the caller) with a copy of source that has
// kBorderWidth pixels more on every side, each border pixel repeating the
// nearest edge pixel of its row, the corners the nearest corner pixel.
// Source pixel (x, y) becomes pixel (x + 8, y + 8). Allocates pixels
// (imageSize + kPictureSlackBytes bytes) and rows with malloc; the caller
// frees both, also after a failure.
//
// Returns 1 on success; 0 for a depth other than 24, 8 or 1, a picture
// without pixels (width or height below 1, stride too short), or a failed
// allocation.
int ExtendBorder(const BitmapImage& source, BitmapImage& bordered);

// The seven methods: method(bordered, result, theta, fillColor,
// destination) -> 1 or 0. Each makes a picture sideLength2 wide and
// sideLength1 tall of CardGeometry by turning the border copy by theta
// radians about the card's centre (plain/plain_traversal.h), in
// destination when it fits.
typedef int (*RotateCropMethod)(const BitmapImage& bordered, BitmapImage& result, double theta,
                                const unsigned char* fillColor, ResultDestination destination);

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
int RotateCrop1Bit(const BitmapImage& bordered, BitmapImage& result, double theta,
                   const unsigned char* fillColor, ResultDestination destination);

// The method for a depth and method number, or null when none applies.
RotateCropMethod ChooseRotateCropMethod(int bitCount, int mode);

}  // namespace cardimage
