// The Carvell library's exports: the two entry points and the last-error
// query. Nothing else is exported, and nothing is thrown across them.
#include "Carvell.h"

#include "pipeline/carvell_failure.h"
#include "pipeline/carvell_pipeline.h"

VELMORA_API int VELMORA_CALL Carvell(unsigned char* pixels, int* pWidth, int* pHeight, int bitCount, int mode,
                                     int threshold) {
  try {
    cardimage::StoreCarvellThreshold(threshold);
    return cardimage::RunCarvell(pixels, pWidth, pHeight, bitCount, mode);
  } catch (...) {
    cardimage::NoteCarvellFailure(CARVELL_ERROR_INTERNAL, "an unexpected failure inside the library");
    return 0;
  }
}

VELMORA_API int VELMORA_CALL CarvellEx(unsigned char* pixels, int* pWidth, int* pHeight, int bitCount,
                                       int mode) {
  try {
    return cardimage::RunCarvell(pixels, pWidth, pHeight, bitCount, mode);
  } catch (...) {
    cardimage::NoteCarvellFailure(CARVELL_ERROR_INTERNAL, "an unexpected failure inside the library");
    return 0;
  }
}

VELMORA_API int VELMORA_CALL CarvellGetLastError(char* text, int size) {
  return cardimage::ReadCarvellFailure(text, size);
}
