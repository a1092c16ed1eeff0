/* BitmapImage: one picture in memory, as the kit's libraries pass it to
 * each other. The field order and widths are an interface: the device
 * library hands this record to the scaling library.
 *
 *   width, height   pixels a row, number of rows
 *   bitCount        24 (blue, green, red), 8 (grey) or 1 (first pixel in
 *                   the most significant bit)
 *   imageSize       stride * height
 *   stride          bytes a row, padding included, a multiple of 4
 *   rows            table of height row addresses, or null
 *   pixels          the pixel buffer, row 0 first
 */
#ifndef VELMORA_BITMAP_IMAGE_H
#define VELMORA_BITMAP_IMAGE_H

#include <stdint.h>

typedef struct BitmapImage {
  int32_t width;
  int32_t height;
  int32_t bitCount;
  int32_t imageSize;
  int32_t stride;
  unsigned char** rows;
  unsigned char* pixels;
} BitmapImage;

#endif
