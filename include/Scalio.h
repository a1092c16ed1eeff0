/* Scalio: scales a picture to the size of a destination record.
 *
 * source       a filled record (8 or 24 bit, stride a multiple of 4,
 *              imageSize = stride * height, pixels set)
 * destination  width, height, bitCount, stride, imageSize and an allocated
 *              pixels buffer of at least imageSize bytes, set by the caller
 * mode         1: area averaging (each destination pixel is the
 *              coverage-weighted mean of the source pixels under it)
 *
 * Returns 1 when the destination pixels hold the scaled picture, 0 for any
 * other mode or a record that does not describe a valid picture. Reads and
 * writes only inside the two records' buffers; changes no record field. */
#ifndef VELMORA_SCALIO_H
#define VELMORA_SCALIO_H

#include "BitmapImage.h"
#include "VelmoraCall.h"

VELMORA_API int VELMORA_CALL ScalioFileMode(BitmapImage* source, BitmapImage* destination, int mode);

typedef int(VELMORA_CALL* ScalioFileModeFunction)(BitmapImage*, BitmapImage*, int);

#endif
