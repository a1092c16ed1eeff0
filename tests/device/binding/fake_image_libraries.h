// Stand-ins for ScalioFileMode and Carvell that record how they were
// called and answer as a test tells them. The scaler fills the destination
// with its row numbers; Carvell writes a card of the size it is told, each
// byte (x + 3 y) mod 256, or leaves the picture as it is.
#pragma once

#include <vector>

#include "BitmapImage.h"
#include "Carvell.h"
#include "Scalio.h"
#include "picture/prepare_picture.h"

namespace acquisition_test {

struct FakeImageLibraries {
  // What the scaler answers, and what it saw.
  int scalioResult = 1;
  int scalioCalls = 0;
  int scalioMode = 0;
  BitmapImage scalioSource{};
  BitmapImage scalioDestination{};
  std::vector<unsigned char> scalioSourceBytes;  // the source's imageSize bytes

  // What Carvell answers (result size 0 x 0: the picture stays as it is),
  // and what it saw.
  int carvellResult = 1;
  int carvellFailsAtCall = 0;  // this call (1 = the first) returns 0 whatever carvellResult says
  int carvellResultWidth = 0;
  int carvellResultHeight = 0;
  int carvellCalls = 0;
  unsigned char* carvellPixels = nullptr;
  int carvellWidth = 0;
  int carvellHeight = 0;
  int carvellBitCount = 0;
  int carvellMode = 0;
  int carvellThreshold = 0;
  std::vector<std::vector<unsigned char>> carvellPictures;  // what each call was given, 8-bit rows

  // What CarvellGetLastError answers.
  int carvellErrorCode = 0;
  const char* carvellErrorText = "";
};

// The one instance the fake functions report to; reset by each test.
extern FakeImageLibraries fakeLibraries;

int VELMORA_CALL FakeScalioFileMode(BitmapImage* source, BitmapImage* destination, int mode);
int VELMORA_CALL FakeCarvell(unsigned char* pixels, int* pWidth, int* pHeight, int bitCount, int mode,
                             int threshold);
int VELMORA_CALL FakeCarvellEx(unsigned char* pixels, int* pWidth, int* pHeight, int bitCount, int mode);
int VELMORA_CALL FakeCarvellGetLastError(char* text, int size);

inline device::ImageLibraryCalls FakeImageLibraryCalls() {
  return device::ImageLibraryCalls{FakeScalioFileMode, FakeCarvell};
}

// The byte FakeCarvell puts at (x, y) of its result.
inline unsigned char FakeCardByte(int x, int y) { return static_cast<unsigned char>(x + 3 * y); }

}  // namespace acquisition_test
