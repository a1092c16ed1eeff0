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
 * input picture's byte size fails. One call at a time per process.
 * CarvellGetLastError tells why the last call failed. */
#ifndef VELMORA_CARVELL_H
#define VELMORA_CARVELL_H

#include "VelmoraCall.h"

/* Why the last Carvell or CarvellEx call failed. The values are fixed: a
 * released value keeps its meaning and is never reused. The stage codes
 * (4 to 8) mean that no card was found; the text names the threshold in
 * force. */
typedef enum CarvellError {
  CARVELL_OK = 0,                        /* the last call succeeded (or none was made) */
  CARVELL_ERROR_BAD_ARGUMENT = 1,        /* a null pointer, or a width or height that no
                                            picture has: which one */
  CARVELL_ERROR_BIT_COUNT = 2,           /* bitCount is not 24, 8 or 1: the value */
  CARVELL_ERROR_OUT_OF_MEMORY = 3,       /* a buffer or list could not be allocated */
  CARVELL_ERROR_NO_SIDE_EDGES = 4,       /* no left and right card edges: nothing in the
                                            picture is brighter than the threshold, or
                                            the card touches the picture's sides */
  CARVELL_ERROR_NO_TOP_BOTTOM_EDGES = 5, /* no top and bottom card edges */
  CARVELL_ERROR_SIDE_SELECTION = 6,      /* the edges found make no four sides of a card */
  CARVELL_ERROR_GEOMETRY = 7,            /* the card's sides do not fit together (corners,
                                            side lengths, skew) */
  CARVELL_ERROR_ROTATE_CROP = 8,         /* the card could not be turned and cropped */
  CARVELL_ERROR_BAD_MODE = 9,            /* mode is not 1, 2 or 3 (24- and 8-bit pictures) */
  CARVELL_ERROR_RESULT_TOO_LARGE = 10,   /* the card picture would be larger than the input
                                            picture's bytes: its size */
  CARVELL_ERROR_INTERNAL = 11            /* an unexpected failure inside the library */
} CarvellError;

VELMORA_API int VELMORA_CALL Carvell(unsigned char* pixels, int* pWidth, int* pHeight, int bitCount, int mode,
                                     int threshold);
VELMORA_API int VELMORA_CALL CarvellEx(unsigned char* pixels, int* pWidth, int* pHeight, int bitCount,
                                       int mode);

/* Returns the CarvellError of the last Carvell or CarvellEx call in this
 * process (CARVELL_OK after a success) and writes its text into text:
 * zero-terminated UTF-8 English, at most size bytes with the zero, cut
 * before a character that does not fit. Nothing is written when text is
 * null or size is 0 or less. Like the library, one call at a time. */
VELMORA_API int VELMORA_CALL CarvellGetLastError(char* text, int size);

typedef int(VELMORA_CALL* CarvellFunction)(unsigned char*, int*, int*, int, int, int);
typedef int(VELMORA_CALL* CarvellExFunction)(unsigned char*, int*, int*, int, int);
typedef int(VELMORA_CALL* CarvellGetLastErrorFunction)(char*, int);

#endif
