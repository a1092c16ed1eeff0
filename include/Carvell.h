/* Carvell: finds the card in a scanned picture, turns it upright and crops
 * it to its outline, in place in the caller's buffer.
 *
 * pixels    the picture, rows of BMP stride for its width and bitCount,
 *           row 0 first; overwritten with the result on success
 * pWidth    in: the picture's width; out (success only): the result's
 * pHeight   in: the picture's height; out (success only): the result's
 * bitCount  24, 8 or 1
 * mode      1 bicubic, 2 bilinear, 3 nearest neighbour (any for 1 bit)
 * threshold brightness threshold of the card (0 or less: 160); Carvell
 *           keeps it for later CarvellEx calls
 *
 * Each function returns 1 on success and 0 on failure; on failure the
 * buffer, *pWidth and *pHeight are unchanged. A result larger than the
 * input picture's byte size fails. One call at a time per process. */
#ifndef VELMORA_CARVELL_H
#define VELMORA_CARVELL_H

#include "VelmoraCall.h"

VELMORA_API int VELMORA_CALL Carvell(unsigned char* pixels, int* pWidth, int* pHeight, int bitCount, int mode,
                                     int threshold);
VELMORA_API int VELMORA_CALL CarvellEx(unsigned char* pixels, int* pWidth, int* pHeight, int bitCount,
                                       int mode);

typedef int(VELMORA_CALL* CarvellFunction)(unsigned char*, int*, int*, int, int, int);
typedef int(VELMORA_CALL* CarvellExFunction)(unsigned char*, int*, int*, int, int);

#endif
