// Recording stand-ins for the image libraries (see fake_image_libraries.h).
#include "fake_image_libraries.h"

#include <cstring>

namespace acquisition_test {

// Each fake that scripts a result copies its arguments into this record before it looks at that
// result, so a call told to fail is still counted and its input can be checked. The record is
// plain global state without a lock; a test assigns a fresh FakeImageLibraries and sets the
// answers before the call under test.
FakeImageLibraries fakeLibraries;

int VELMORA_CALL FakeScalioFileMode(BitmapImage* source, BitmapImage* destination, int mode) {
  FakeImageLibraries& f = fakeLibraries;
  ++f.scalioCalls;
  f.scalioMode = mode;
  f.scalioSource = *source;
  f.scalioDestination = *destination;
  f.scalioSourceBytes.assign(source->pixels, source->pixels + source->imageSize);
  if (f.scalioResult == 0) return 0;
  for (int y = 0; y < destination->height; ++y) {
    std::memset(destination->pixels + y * destination->stride, y, destination->stride);
  }
  return f.scalioResult;
}

int VELMORA_CALL FakeCarvell(unsigned char* pixels, int* pWidth, int* pHeight, int bitCount, int mode,
                             int threshold) {
  FakeImageLibraries& f = fakeLibraries;
  ++f.carvellCalls;
  f.carvellPixels = pixels;
  f.carvellWidth = *pWidth;
  f.carvellHeight = *pHeight;
  f.carvellBitCount = bitCount;
  f.carvellMode = mode;
  f.carvellThreshold = threshold;
  const int stride = (*pWidth + 3) & ~3;
  // Taken before the result overwrites the same buffer, with row padding included: a width of 30
  // gives a stride of 32, so 30 rows are 960 bytes.
  f.carvellPictures.emplace_back(pixels, pixels + std::size_t(stride) * *pHeight);
  if (f.carvellResult == 0 || f.carvellCalls == f.carvellFailsAtCall) return 0;
  if (f.carvellResultWidth != 0 || f.carvellResultHeight != 0) {
    *pWidth = f.carvellResultWidth;
    *pHeight = f.carvellResultHeight;
    // From here *pWidth and *pHeight hold the result's size; the size at entry survives in stride
    // and f.carvellHeight, which the bounds check needs.
    const int resultStride = (*pWidth + 3) & ~3;
    // Writes only results that fit the buffer; tests of oversized results
    // check that the caller refuses them.
    if (std::int64_t(resultStride) * *pHeight <= std::int64_t(stride) * f.carvellHeight) {
      for (int y = 0; y < *pHeight; ++y) {
        for (int x = 0; x < resultStride; ++x) pixels[y * resultStride + x] = FakeCardByte(x, y);
      }
    }
  }
  return f.carvellResult;
}

int VELMORA_CALL FakeCarvellEx(unsigned char*, int*, int*, int, int) { return 0; }

int VELMORA_CALL FakeCarvellGetLastError(char* text, int size) {
  if (text != nullptr && size > 0) {
    // strncpy adds no terminator when the text fills the space, hence the explicit zero after it.
    std::strncpy(text, fakeLibraries.carvellErrorText, static_cast<std::size_t>(size) - 1);
    text[size - 1] = '\0';
  }
  return fakeLibraries.carvellErrorCode;
}

}  // namespace acquisition_test
